// script_check [--boss] [--keyword NAME] FILE...
//
// Reads each description file, compiles its code blocks (keyword "PROG"
// unless told otherwise) and binds them against the names of the enemy host
// and THIS tables (the boss tables with --boss), then prints every compile
// error as: FILE: In line N, "statement" -> message
// Exit status: 0 clean, 1 errors found, 2 a file could not be read or the
// command line is wrong.
#include "script/description_file.h"
#include "script/script_errors.h"
#include "script/script_program.h"

#include "platform/win32/win_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Names only: the checker never runs a script, so every host variable shares
// one dummy and every host function returns 0.
int32_t g_dummy_int = 0;
float g_dummy_float = 0.0f;

int32_t host_nothing(ScriptVariable*)
{
    return 0;
}

#define FLOAT_VARIABLE(name) {HOST_FLOAT_VARIABLE, name, nullptr, &g_dummy_float, nullptr, nullptr}
#define INT_VARIABLE(name) {HOST_INT_VARIABLE, name, &g_dummy_int, nullptr, nullptr, nullptr}
#define FUNCTION(prototype) {HOST_FUNCTION, prototype, nullptr, nullptr, host_nothing, nullptr}
#define END_ROW {HOST_END, nullptr, nullptr, nullptr, nullptr, nullptr}

const HostBinding ENEMY_HOST[] = {
    FLOAT_VARIABLE("DELTA_T"), FLOAT_VARIABLE("RAQUETTE.x"), FLOAT_VARIABLE("RAQUETTE.y"),
    INT_VARIABLE("COLLISION_HAUT_ECRAN"), END_ROW,
    FUNCTION("int COLLISION()"), FUNCTION("int DESTINATION()"), FUNCTION("int SUIVANTE()"),
    FUNCTION("int NEWTARGET()"), FUNCTION("int ORIENTATIONDESTINATION()"), FUNCTION("int ORIENTATIONRAQUETTE()"),
    FUNCTION("int DESTINATIONRAQUETTE()"), FUNCTION("int DESTINATIONBALLE()"), END_ROW,
};

const HostBinding BOSS_HOST[] = {
    FLOAT_VARIABLE("DELTA_T"), FLOAT_VARIABLE("RAQUETTE.x"), FLOAT_VARIABLE("RAQUETTE.y"), INT_VARIABLE("WALK"),
    INT_VARIABLE("FIRE"), INT_VARIABLE("LEFT"), INT_VARIABLE("RIGHT"), END_ROW,
    FUNCTION("int DOANIM(int n)"), FUNCTION("int ENDANIM()"), FUNCTION("int ANIM()"),
    FUNCTION("int GOTORANDOM(float x,float y)"), FUNCTION("int ORIENTATIONDEST()"), FUNCTION("int ORIENTATION()"),
    FUNCTION("int LOOKAT(float x,float y)"), FUNCTION("int LOOKATRANDOM()"), FUNCTION("int LOOKAT90(float x,float y)"),
    END_ROW,
};

// THIS tables built from their field lists: names in record order.
struct FieldList {
    std::vector<std::string> names;
    std::vector<ThisField> rows;

    void add(const std::string& name, int kind)
    {
        names.push_back("THIS." + name);
        rows.push_back(ThisField{kind, nullptr});
    }
    void add_shots()
    {
        for (int i = 1; i <= 8; i++)
            for (const char* part : {"x", "y", "size", "decal"})
                add("tir" + std::to_string(i) + "." + part, THIS_FLOAT);
    }
    void add_numbered(const char* prefix, int kind)
    {
        for (int i = 1; i <= 5; i++)
            add(prefix + std::to_string(i), kind);
    }
    const ThisField* finish()
    {
        for (size_t i = 0; i < rows.size(); i++)
            rows[i].name = names[i].c_str();
        rows.push_back(ThisField{THIS_END, nullptr});
        return rows.data();
    }
};

void enemy_fields(FieldList* f)
{
    for (const char* name : {"x", "y", "vx", "vy", "rx", "ry", "rz"})
        f->add(name, THIS_FLOAT);
    f->add("status", THIS_INT);
    for (const char* name : {"xdest", "ydest", "xsrc", "ysrc", "t"})
        f->add(name, THIS_FLOAT);
    f->add("indexliste", THIS_INT);
    f->add("Tir", THIS_INT);
    f->add("zoom", THIS_FLOAT);
    f->add_shots();
    f->add("tir_active", THIS_INT);
    f->add_numbered("entier", THIS_INT);
    f->add_numbered("flottant", THIS_FLOAT);
    f->add("pointsdevie", THIS_INT);
}

void boss_fields(FieldList* f)
{
    for (const char* name : {"x", "y", "rx", "ry", "rz", "irx", "iry", "irz"})
        f->add(name, THIS_FLOAT);
    f->add("status", THIS_INT);
    for (const char* name : {"xdest", "ydest", "xsrc", "ysrc", "t"})
        f->add(name, THIS_FLOAT);
    f->add("indexliste", THIS_INT);
    for (const char* name : {"SAT1.x", "SAT1.y", "SAT2.x", "SAT2.y", "SAT1.w", "SAT2.w", "zoom"})
        f->add(name, THIS_FLOAT);
    f->add("Tir", THIS_INT);
    f->add_shots();
    f->add("tir_active", THIS_INT);
    f->add_numbered("entier", THIS_INT);
    f->add_numbered("flottant", THIS_FLOAT);
    for (const char* name : {"NBSATS", "NRJ", "NRJSAT1", "NRJSAT2"})
        f->add(name, THIS_INT);
}

int usage()
{
    std::fprintf(stderr, "usage: script_check [--boss] [--keyword NAME] FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bool boss = false;
    std::string keyword = "PROG";
    std::vector<const char*> files;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--boss") == 0)
            boss = true;
        else if (std::strcmp(argv[i], "--keyword") == 0 && i + 1 < argc)
            keyword = argv[++i];
        else if (argv[i][0] == '-')
            return usage();
        else
            files.push_back(argv[i]);
    }
    if (files.empty())
        return usage();

    FieldList fields;
    if (boss)
        boss_fields(&fields);
    else
        enemy_fields(&fields);
    const ThisField* this_table = fields.finish();
    const SchemaEntry schema[] = {
        {SchemaKind::Code, keyword.c_str(), nullptr, nullptr, nullptr, nullptr, 0},
        {SchemaKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    };

    int status = 0;
    script_set_report_mode(SCRIPT_REPORT_MESSAGES, nullptr);
    for (const char* file : files) {
        if (!win_path_exists(file)) {
            std::fprintf(stderr, "%s: cannot be read\n", file);
            status = 2;
            continue;
        }
        script_messages_init();
        ScriptProgram program;
        g_script_program = &program;
        script_file_read(schema, file);
        g_script_program = nullptr;
        bool bound = program.bind_host(boss ? BOSS_HOST : ENEMY_HOST, this_table);
        for (const std::string& message : script_messages())
            std::printf("%s: %s\n", file, message.c_str());
        if (!bound)
            std::printf("%s: no LOOP function\n", file);
        if ((!script_messages().empty() || !bound) && status == 0)
            status = 1;
    }
    script_scratch_free();
    return status;
}
