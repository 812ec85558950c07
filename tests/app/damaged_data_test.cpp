// The program on scratch copies of the generated data set, one kind of damage
// at a time: it either refuses to start naming the file and why, or says what
// it falls back on and still plays. Then the same program in a private X
// server: a level of the most hits a brick may take, termination signals, and
// no display at all.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/atomic_file.h"
#include "game/game_picture.h"
#include "game/high_scores.h"
#include "game/level_file.h"
#include "media/png_crc.h"
#include "tests/app/file_events.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/odd_entries.h"
#include "tests/platform/window/x_display_held.h"
#include "tests/platform/window/xvfb_session.h"
#include "tests/sanitizer_options.h"
#include "tools/writers/level_writer.h"
#include "tools/writers/png_writer.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Random bytes over 64 bytes in the middle of the file.
void damage_middle(const std::string& path)
{
    std::string bytes = file_bytes(path);
    std::mt19937 random(28);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); i++)
        bytes[i] = char(random() & 0xff);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void write_file(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The file's Latin-1 text as UTF-16, with its byte order mark.
void to_utf16(const std::string& path)
{
    std::string text = "\xff\xfe";
    for (char c : file_bytes(path)) text += std::string(1, c) + '\0';
    write_file(path, text);
}

// A folder in the file's place.
void make_folder(const std::string& path)
{
    fs::remove(path);
    fs::create_directory(path);
}

// A FIFO no one writes to in the file's place: opening it for reading in the
// usual way waits for ever.
void make_fifo(const std::string& path)
{
    fs::remove(path);
    mkfifo(path.c_str(), 0600);
}

// The file's bytes followed by zeros up to 10 GB that take no room on the disk.
void make_sparse(const std::string& path) { fs::resize_file(path, uintmax_t(10) << 30); }

void make_socket_here(const std::string& path) { ASSERT_TRUE(make_socket(path)) << path; }

void make_loop_here(const std::string& path) { ASSERT_TRUE(make_link_loop(path)) << path; }

void link_to_zero(const std::string& path) { ASSERT_TRUE(make_device_link(path, "/dev/zero")) << path; }

// An RGB picture of 8 x 8 pixels: a whole PNG without alpha.
void make_rgb_picture(const std::string& path)
{
    const std::vector<uint8_t> pixels(8 * 8 * 3, 200);
    PngWriteOptions rgb;
    rgb.colour_type = 2;
    const std::vector<uint8_t> file = png_write_memory(8, 8, pixels.data(), rgb);
    write_file(path, std::string(file.begin(), file.end()));
}

void replace_in_file(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = file_bytes(path);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path;
    write_file(path, text.replace(at, from.size(), to));
}

// One run of the program on its own copy of the data set.
class ProgramRun {
public:
    explicit ProgramRun(const std::string& folder) : game_(folder)
    {
        fs::create_directories(game_);
        fs::copy(std::string(GAME_DATA_SET_DIR) + "/data", game_ + "/data", fs::copy_options::recursive);
        write_file(game_ + "/repertoire.ini", "[Path]\r\nGamePath=Games\\\r\n");
    }
    ~ProgramRun()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    std::string path(const std::string& relative) const { return game_ + "/" + relative; }
    std::string saves() const { return game_ + "/Games/Saves/"; }
    std::string errors() const { return file_bytes(game_ + "/stderr.txt"); }

    // Starts the program from the temporary folder (the build's: $TMPDIR is
    // passed on) with the environment given (and the sanitizer settings of
    // this test program).
    void start(std::vector<std::string> environment)
    {
        for (const char* setting : {"GAME_NO_BROWSER=1", "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1"})
            environment.push_back(setting);
        environment.push_back("XDG_DATA_HOME=" + game_ + "/xdg");
        for (const char* name : {"PATH", "HOME", "TMPDIR"})
            if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
        environment.push_back(std::string("LSAN_OPTIONS=") + __lsan_default_options());
        environment.push_back(std::string("ASAN_OPTIONS=") + __asan_default_options());
        std::string program = GAME_PROGRAM_PATH, flag = "--data-dir";
        std::vector<char*> argv = {program.data(), flag.data(), game_.data(), nullptr};
        std::vector<char*> envp;
        for (std::string& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string errors = game_ + "/stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, fs::temp_directory_path().c_str());
        ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit code, or -1 when the program did not end in time.
    int wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(120))
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // Starts the program as start() does, watching for the end of its
    // start-up: the phong map, the last file the start reads, is opened once
    // the intros have ended, as the screen loop begins.
    void start_watching_start_up(std::vector<std::string> environment)
    {
        start_up_ended_ = std::make_unique<FileEvents>(path("data/gfx/divers/phong.png"), IN_OPEN);
        start(std::move(environment));
    }

    // Waits until the start-up is over, then ends the program with SIGTERM:
    // all the start says has been said. The exit code, or -1 when the program
    // ended by itself before (waited for at once) or never got there (the
    // bound only catches that: starts side by side on a loaded machine take
    // minutes) or did not end.
    int end_after_start_up()
    {
        if (pid_ <= 0) return -1;
        for (const auto end = Clock::now() + std::chrono::minutes(5); Clock::now() < end;) {
            if (start_up_ended_->next("", std::chrono::seconds(1))) {
                int code = 0;
                terminate(&code);
                return code;
            }
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return -1;
            }
        }
        return -1;
    }

    // Whether standard error holds the text, read at once.
    bool said(const std::string& text) const { return errors().find(text) != std::string::npos; }

    void signal(int number) const { kill(pid_, number); }

    // Sends SIGTERM; the time the program then took to end, or -1 ms.
    std::chrono::milliseconds terminate(int* code)
    {
        const auto sent = Clock::now();
        kill(pid_, SIGTERM);
        *code = wait_exit();
        return *code < 0 ? std::chrono::milliseconds(-1)
                         : std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    }

private:
    std::string game_;
    pid_t pid_ = -1;
    std::unique_ptr<FileEvents> start_up_ended_;
};

struct RefusedCase {
    const char* name;
    const char* file;
    void (*damage)(const std::string& path);
    const char* said;
};

// Files without which the front end cannot work: the program refuses to
// start, exit 2, naming the file and why.
TEST(DamagedData, FrontEndFilesRefuseTheStartNamingFileAndWhy)
{
    const RefusedCase cases[] = {
        {"menu font with random bytes", "data/gfx/fontes/fontemenu0.png", damage_middle, "fails its CRC"},
        {"empty text table", "data/Textes0.txt", [](const std::string& p) { write_file(p, ""); },
         "no \"END\" entry"},
        {"empty main description", "data/scripts/SCRIPTPRINCIPAL.TXT", [](const std::string& p) { write_file(p, ""); },
         "names no level folder"},
        {"text table in UTF-16, named as the file system spells it", "data/TEXTES0.TXT",
         [](const std::string& p) {
             fs::rename(fs::path(p).parent_path() / "Textes0.txt", p);
             to_utf16(p);
         },
         "UTF-16 text: the game reads its texts as 8-bit"},
        {"text table with 5,000 extra entries", "data/Textes0.txt",
         [](const std::string& p) {
             std::string extra;
             for (int i = 0; i < 5000; i++) extra += "\"extra\" ";
             const std::string table = file_bytes(p);
             write_file(p, extra + table);
         },
         "more than 256 entries before \"END\""},
        {"text table holding only its end", "data/Textes0.txt", [](const std::string& p) { write_file(p, "\"END\"\r\n"); },
         "only 0 texts before \"END\"; the menus need"},
        {"help in UTF-16", "data/Aide0.txt", to_utf16, "no help line: UTF-16 text"},
        {"text table as a folder", "data/Textes0.txt", make_folder, "a folder, not a file"},
        {"text table as a FIFO", "data/Textes0.txt", make_fifo, "not a regular file (a FIFO or a device)"},
        {"text table of 10 GB", "data/Textes0.txt", make_sparse, "larger than 64 MB"},
        {"menu font as a socket", "data/gfx/fontes/fontemenu0.png", make_socket_here, "a socket, not a file"},
        {"empty menu font", "data/gfx/fontes/FONTE.PNG", [](const std::string& p) { write_file(p, ""); }, "empty"},
        {"menu font without alpha", "data/gfx/fontes/fontemenu1.png", make_rgb_picture,
         "a picture without alpha, whose glyphs cannot be told apart"},
        {"first level as a socket", "data/niveaux/niveau1.niv", make_socket_here, "a socket, not a file"},
        {"first level as a link loop", "data/niveaux/niveau1.niv", make_loop_here,
         "a link that leads round in a loop, not a file"},
        {"first level as a link to a device", "data/niveaux/niveau1.niv", link_to_zero,
         "not a regular file (a FIFO or a device)"},
        {"main description whose level folders start at DOSSIER2", "data/scripts/SCRIPTPRINCIPAL.TXT",
         [](const std::string& p) { replace_in_file(p, "DOSSIER1=\"niveaux\"", ""); },
         "names no level folder (DOSSIER1 of DOSSIERS)"},
        {"main description whose DOSSIER1 is empty", "data/scripts/SCRIPTPRINCIPAL.TXT",
         [](const std::string& p) { replace_in_file(p, "DOSSIER1=\"niveaux\"", "DOSSIER1=\"\""); },
         "names no level folder (DOSSIER1 of DOSSIERS)"},
        {"level folder that does not exist", "data/scripts/SCRIPTPRINCIPAL.TXT",
         [](const std::string& p) { replace_in_file(p, "DOSSIER1=\"niveaux\"", "DOSSIER1=\"nothere\""); },
         "data/nothere (DOSSIER1 of DOSSIERS) does not exist"},
        {"level folder without its first level", "data/scripts/SCRIPTPRINCIPAL.TXT",
         [](const std::string& p) { fs::remove(fs::path(p).parent_path().parent_path() / "niveaux/niveau1.niv"); },
         "data/niveaux (DOSSIER1 of DOSSIERS) holds no first level (niveau1.niv or level1.niv)"},
    };
    ScratchFolder scratch;
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (const RefusedCase& c : cases) {
        runs.push_back(std::make_unique<ProgramRun>(scratch.path() + "/" + std::to_string(runs.size())));
        c.damage(runs.back()->path(c.file));
        runs.back()->start({"SDL_VIDEODRIVER=offscreen"});
    }
    for (size_t i = 0; i < runs.size(); i++) {
        EXPECT_EQ(runs[i]->wait_exit(), 2) << cases[i].name;
        const std::string line = runs[i]->path(cases[i].file) + ": ";
        const std::string errors = runs[i]->errors();
        EXPECT_NE(errors.find(line), std::string::npos) << cases[i].name << "\n" << errors;
        EXPECT_NE(errors.find(cases[i].said, errors.find(line)), std::string::npos) << cases[i].name << "\n" << errors;
    }
}

// Damaged files the program can do without, all in one run: each is said
// once on stderr, naming the file; the player's own files are kept beside as
// ".damaged" and replaced by good ones at exit.
TEST(DamagedData, FallbacksAreSaidAndThePlayerFilesKeptAside)
{
    ScratchFolder scratch;
    ProgramRun run(scratch.path() + "/game");
    std::mt19937 random(6);
    std::string scores(HIGH_SCORE_FILE_BYTES, '\0');
    for (char& c : scores) c = char(random() & 0xff);
    write_file(run.saves() + "highscores.dat", scores);
    write_file(run.saves() + "config.txt", "RESOLUTION 1\r\nCARTESON \x01\x02\x03\r\n");
    const std::string paddle = run.path("data/3d/raquette/raquette.3d");
    write_file(paddle, file_bytes(paddle).substr(0, 40));
    write_file(run.path("data/scripts/buibuis/buibui1.txt"), "BUIBUIDEF\r\n{\r\nVIE=2\r\n}\r\nPROG\r\n{\r\nvoid LOOP()\r\n{\r\n"
                                                              "x = = 3;\r\n}\r\n}\r\n");
    std::string noise(7100, '\0');
    for (char& c : noise) c = char(random() & 0xff);
    write_file(run.path("data/sound/Brique1.SND"), noise);
    const std::string explosion = file_bytes(run.path("data/sound/BIGEXPLOSION.SND"));
    write_file(run.path("data/sound/BIGEXPLOSION.SND"), explosion.substr(0, explosion.size() - 10) + "damaged!!!");
    write_file(run.path("data/music/MENU.ZIK"), "");
    std::string texts = file_bytes(run.path("data/Textes0.txt"));
    texts.insert(texts.rfind("\"END\""), "\"" + std::string(100000, 'y') + "\"\r\n");
    write_file(run.path("data/Textes0.txt"), texts);
    std::string mesh = file_bytes(run.path("data/3d/buibuis/buibui0_0.3d"));
    mesh.replace(10, 8, 8, '\xff');
    write_file(run.path("data/3d/buibuis/buibui0_0.3d"), mesh);
    for (const char* file : {"data/presentation/pavage.jp2", "data/presentation/titre.ttf"})
        write_file(run.path(file), file_bytes(run.path(file)).substr(0, 900));
    std::string intro = file_bytes(run.path("data/presentation/intro1.png"));
    intro.replace(16, 8, std::string("\0\0\xea\x60\0\0\xea\x60", 8));  // 60000 x 60000
    const uint32_t crc = png_chunk_crc(reinterpret_cast<const uint8_t*>(&intro[12]),
                                       reinterpret_cast<const uint8_t*>(&intro[16]), 13);
    for (int i = 0; i < 4; i++) intro[29 + i] = char(crc >> (8 * (3 - i)));
    write_file(run.path("data/presentation/intro1.png"), intro);
    struct Said {
        std::string text;
        const char* what;
    };
    const Said lines[] = {
        {run.path("data/sound/Brique1.SND: neither Ogg Vorbis nor WAVE data: that effect stays silent"),
         "effect of random bytes"},
        {run.path("data/sound/BIGEXPLOSION.SND: an Ogg page at byte "), "effect whose last Ogg page fails its CRC"},
        {run.path("data/music/MENU.ZIK: empty: that song stays silent"), "empty song"},
        {run.path("data/Textes0.txt: entry 107 holds 100000 characters: shown cut to 511"), "text of 100,000 characters"},
        {run.path("data/3d/buibuis/buibui0_0.3d: a vertex count of -1 and a face count of -1"), "mesh of counts -1"},
        {run.path("data/presentation/pavage.jp2: a JPEG 2000 codestream that does not decode"), "JPEG 2000 cut short"},
        {run.path("data/presentation/titre.ttf: not a font file FreeType knows"), "font cut short"},
        {run.path("data/presentation/intro1.png: a header that gives 60000 x 60000 pixels"), "picture of 60000 x 60000"},
        {run.saves() + "highscores.dat is damaged (table ", "high scores of random bytes"},
        {run.saves() + "config.txt is damaged (a byte that is not text)", "settings with control bytes"},
        {"data/3d/raquette/raquette.3d: not all of the model's parts can be read from it", "truncated paddle model"},
        {"data/scripts/buibuis/buibui1.txt: In line ", "enemy script with a syntax error"},
    };
    run.start_watching_start_up({"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(run.end_after_start_up(), 0) << run.errors();
    for (const Said& line : lines) EXPECT_TRUE(run.said(line.text)) << line.what << "\n" << run.errors();
    const std::string errors = run.errors();
    EXPECT_EQ(errors.find("buibui1.txt: In line "), errors.rfind("buibui1.txt: In line ")) << "said once: " << errors;
    // Nothing is said of what works: the help file, the dummy sound device.
    for (const char* fine : {"Aide0.txt", "No sound device"})
        EXPECT_EQ(errors.find(fine), std::string::npos) << fine << ": " << errors;
    EXPECT_EQ(file_bytes(run.saves() + "highscores.dat.damaged"), scores);
    EXPECT_NE(file_bytes(run.saves() + "config.txt.damaged").find("CARTESON \x01"), std::string::npos);
    const std::string saved = file_bytes(run.saves() + "highscores.dat");
    ASSERT_EQ(saved.size(), HIGH_SCORE_FILE_BYTES);
    EXPECT_EQ(highscores_fault(reinterpret_cast<const uint8_t*>(saved.data())), "");
    EXPECT_EQ(saved.substr(4, 7), std::string("Q.E.V.\0", 7));
    EXPECT_EQ(file_bytes(run.saves() + "config.txt").rfind("RESOLUTION 1\r\nCARTESON 1\r\n", 0), 0u);
}

// Each kind of damage a data file the start loads can meet, a few files to a
// run: the program says the true cause once, naming the file, with what it
// does instead, and plays on.
TEST(DamagedData, EachDamageIsSaidWithItsTrueCause)
{
    const auto empty = [](const std::string& p) { write_file(p, ""); };
    const auto one_byte = [](const std::string& p) { write_file(p, "\x01"); };
    struct Row {
        int run;
        const char* file;
        void (*damage)(const std::string& path);
        const char* said;
    };
    const Row rows[] = {
        {0, "data/gfx/logo/titlemap.png", make_socket_here, "a socket, not a file: not drawn"},
        {0, "data/presentation/pavage.jp2", one_byte, "too short to be a JPEG 2000 picture (1 byte)"},
        {0, "data/3d/raquette/raquette.3d", empty, "empty: the paddle is drawn without the parts it lacks"},
        {0, "repertoire.ini", make_socket_here,
         "a socket, not a file: the game folder is the default one, c:\\QEV Games\\"},
        {1, "data/gfx/logo/titlemap.png", make_loop_here, "a link that leads round in a loop, not a file: not drawn"},
        {1, "data/presentation/pavage.jp2", empty, "empty"},
        {1, "data/3d/raquette/raquette.3d", make_sparse, "larger than 64 MB: the paddle is drawn"},
        {1, "repertoire.ini", empty, "empty: the game folder is the default one"},
        {2, "data/gfx/logo/titlemap.png", link_to_zero, "not a regular file (a FIFO or a device): not drawn"},
        {2, "data/3d/raquette/raquette.3d", one_byte, "too short to be a model (1 byte)"},
        {2, "repertoire.ini", [](const std::string& p) { write_file(p, "[Path]\r\nSubDir2=Keep\r\n"); },
         "holds no GamePath in a [Path] section: the game folder is the default one"},
        {3, "data/gfx/logo/titlemap.png", empty, "empty: not drawn"},
        {3, "data/presentation/pavage.jp2", make_socket_here, "a socket, not a file"},
        {3, "data/presentation/ecran2.txt", make_socket_here,
         "a socket, not a file: that presentation screen is left out"},
        {4, "data/gfx/logo/titlemap.png", one_byte, "too short to be a PNG (1 byte): not drawn"},
        {0, "data/gfx/fontes/fonte_fichier.png", make_loop_here,
         "a link that leads round in a loop, not a file: the editor's dialogs draw no file names and no typed name"},
        {1, "data/gfx/fontes/fonte_jeu.png", empty, "empty: the play screen draws no labels and no game over line"},
        {2, "data/gfx/fontes/bigfonte.png", make_folder,
         "a folder, not a file: the play screen draws no level banner, no level code and no final score"},
        {3, "data/gfx/fontes/fonte_jeu.png", make_rgb_picture,
         "a picture without alpha, whose glyphs cannot be told apart: the play screen draws no labels"},
    };
    ScratchFolder scratch;
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (const Row& row : rows) {
        if (row.run == int(runs.size()))
            runs.push_back(std::make_unique<ProgramRun>(scratch.path() + "/" + std::to_string(row.run)));
        row.damage(runs[row.run]->path(row.file));
    }
    for (auto& run : runs) run->start_watching_start_up({"SDL_VIDEODRIVER=offscreen"});
    for (auto& run : runs) EXPECT_EQ(run->end_after_start_up(), 0) << run->errors();
    for (const Row& row : rows) {
        const std::string line = runs[row.run]->path(row.file) + ": " + row.said;
        EXPECT_TRUE(runs[row.run]->said(line)) << line << "\n" << runs[row.run]->errors();
    }
    for (const Row& row : rows) {
        const std::string errors = runs[row.run]->errors(), line = runs[row.run]->path(row.file) + ": ";
        EXPECT_EQ(errors.find(line), errors.rfind(line)) << "said once: " << errors;
    }
    // Nothing is said of a font that is whole.
    for (size_t run = 0; run < runs.size(); run++)
        for (const auto& entry : fs::directory_iterator(runs[run]->path("data/gfx/fontes"))) {
            const std::string file = "data/gfx/fontes/" + entry.path().filename().string();
            const bool damaged = std::any_of(std::begin(rows), std::end(rows), [&](const Row& row) {
                return row.run == int(run) && row.file == file;
            });
            if (!damaged) {
                EXPECT_FALSE(runs[run]->said(runs[run]->path(file) + ":")) << "whole, yet named: " << file;
            }
        }
}

// Folders and a FIFO in place of data files the start loads, and the three
// keys of gamename.ini 5,000 characters long, all in one run: the program
// neither aborts nor waits for ever, the files are read as missing ones, each
// long key is cut to its room with a line, and the start goes on past the 3D
// title, the enemy models, the paddle model, the compositions and the menu
// song. The 3D title of 511 + 511 characters is built within the start-up's bound
// (a build whose cost grew with the square of the text took minutes).
TEST(DamagedData, NotAFileInADataFilesPlaceAndLongTitleKeysStillStart)
{
    ScratchFolder scratch;
    ProgramRun run(scratch.path() + "/game");
    for (const char* folder : {"data/presentation/pavage.jp2", "data/3d/buibuis/buibui0_0.3d", "data/3d/raquette/raquette.3d"})
        make_folder(run.path(folder));
    make_fifo(run.path("data/music/MENU.ZIK"));
    const std::string name(5000, 'O');
    write_file(run.path("data/gamename.ini"),
               "[Name]\r\nWindowName=" + name + "\r\nGameName=" + name + "\r\nSubTitle=" + name + "\r\n");
    const char* const lines[] = {
        "data/gamename.ini: WindowName is longer than 1023 characters: only its first 1023 are used",
        "data/gamename.ini: GameName is longer than 511 characters: only its first 511 are used",
        "data/gamename.ini: SubTitle is longer than 511 characters: only its first 511 are used",
        "data/presentation/pavage.jp2: a folder, not a file",
        "data/3d/buibuis/buibui0_0.3d: a folder, not a file",
        "data/3d/raquette/raquette.3d: a folder, not a file",
        "data/music/MENU.ZIK: not a regular file (a FIFO or a device)",
    };
    run.start_watching_start_up({"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(run.end_after_start_up(), 0) << run.errors();
    for (const char* line : lines) EXPECT_TRUE(run.said(line)) << line << "\n" << run.errors();
    EXPECT_EQ(run.errors().find("Sanitizer"), std::string::npos) << run.errors();
}

// A picture with random bytes is drawn in part and said once, however often
// the levels load it.
TEST(DamagedData, DamagedPictureIsSaidOnceAndStillDrawn)
{
    ScratchFolder scratch;
    const std::string picture = scratch.path() + "/briques3d1_0.png";
    fs::copy_file(std::string(GAME_DATA_SET_DIR) + "/data/gfx/briques/briques1_0.png", picture);
    damage_middle(picture);
    Image image;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(game_picture_load(picture.c_str(), 0, image));
    EXPECT_TRUE(game_picture_load(picture.c_str(), 0, image));
    const std::string errors = testing::internal::GetCapturedStderr();
    image_free(image);
    EXPECT_EQ(errors.find(picture + ": chunk IDAT at byte "), 0u) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

// The temporary files stopped saves left beside the player's files.
std::vector<std::string> temporaries(const std::string& saves)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(saves)) {
        const std::string name = entry.path().filename().string();
        if (!atomic_file_temporary_of(name).empty()) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Waits until `done` holds, for at most a minute (only a hang takes that long).
template <class Condition>
bool eventually(Condition done)
{
    for (int waited = 0; waited < 6000; waited++) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The program opens its paddle model once its video device exists, and only
// from then does a way out save.
constexpr const char* PADDLE_MODEL = "data/3d/raquette/raquette.3d";

// SIGTERM during the start-up's loading, once the video device exists (from
// then the way out saves the player's files), then SIGKILL, each time on a
// fresh start: every other time at a random moment around the save, the
// other times once the settings are seen saved. The saves happen, the files
// are the old or the new version whole, and every start removes what a
// killed save left. (That a kill at any moment of a save leaves a whole file
// is proven by the file layer's own tests; the kills here come at the
// moments a player's would.)
TEST(DamagedData, KillsAroundTheExitSaveLeaveWholeFilesAndNoTemporaries)
{
    constexpr int KILLS = 32;
    const std::string old_config = "R 1 C 1 S 1 M 1 V 4 L 0 A 1 C 0 Z 1";
    const std::string new_config = "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 4\r\nLANGUE 0\r\n"
                                   "AFFICHAGE3D 1\r\nCOLLISION 0\r\nZAVRO_MANIAC 1\r\n";
    highscores_reset();
    std::string new_scores(HIGH_SCORE_FILE_BYTES, '\0');
    highscores_to_bytes(g_high_scores, reinterpret_cast<uint8_t*>(new_scores.data()));
    std::string old_scores = new_scores;
    old_scores[4 + 100] = 'x';  // after the name's end: the save clears it

    // Four game folders side by side, each killed in turn.
    constexpr int LANES = 4;
    ScratchFolder scratch;
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (int lane = 0; lane < LANES; lane++)
        runs.push_back(std::make_unique<ProgramRun>(scratch.path() + "/" + std::to_string(lane)));
    std::atomic<int> saved = 0, left_temporaries = 0;
    const auto kill_in_turn = [&](ProgramRun& run, int lane) {
        std::mt19937 random(lane);
        FileEvents paddle_model(run.path(PADDLE_MODEL), IN_OPEN);
        for (int kill_round = 0; kill_round < KILLS / LANES; kill_round++) {
            const std::string round = std::to_string(lane) + " " + std::to_string(kill_round);
            write_file(run.saves() + "config.txt", old_config);
            write_file(run.saves() + "highscores.dat", old_scores);
            fs::remove_all(run.path("Games/Captures"));
            paddle_model.clear();
            run.start({"SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"});
            // The player's folders made, and what the last kill left removed.
            if (!eventually([&] { return fs::exists(run.path("Games/Captures")); })) {
                ADD_FAILURE() << round << ": the player's folders were never made\n" << run.errors();
                return;
            }
            if (!eventually([&] { return temporaries(run.saves()).empty(); })) {
                ADD_FAILURE() << round << ": left " << testing::PrintToString(temporaries(run.saves()));
                return;
            }
            if (!paddle_model.next()) {
                ADD_FAILURE() << round << ": the video device was never made\n" << run.errors();
                return;
            }
            run.signal(SIGTERM);
            if (kill_round % 2 == 0) {
                // The save comes once the loading has kept the request
                // waiting for the grace time: before, during or after.
                std::this_thread::sleep_for(std::chrono::milliseconds(250 + random() % 350));
            } else if (!eventually([&] { return file_bytes(run.saves() + "config.txt") == new_config; })) {
                ADD_FAILURE() << round << ": the settings were never saved\n" << run.errors() << "[" << file_bytes(run.saves() + "config.txt") << "]";
                return;
            }
            run.signal(SIGKILL);
            run.wait_exit();
            const std::string config = file_bytes(run.saves() + "config.txt");
            const std::string scores = file_bytes(run.saves() + "highscores.dat");
            EXPECT_TRUE(config == old_config || config == new_config) << round << ": " << config;
            EXPECT_TRUE(scores == old_scores || scores == new_scores) << round;
            saved += config == new_config;
            left_temporaries += !temporaries(run.saves()).empty();
        }
    };
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < LANES; lane++) lanes.emplace_back(kill_in_turn, std::ref(*runs[lane]), lane);
    for (std::thread& lane : lanes) lane.join();
    std::printf("%d kills: %d after the settings were saved, %d leaving temporary files\n", KILLS, saved.load(),
                left_temporaries.load());
    EXPECT_GE(saved.load(), KILLS / 3) << "kills after a save";

    // A normal start and end beside one more stopped save's file and files
    // of other names that only look alike (an earlier release's temporaries
    // among them), which stay.
    ProgramRun& run = *runs[0];
    const std::string stopped = ".highscores.dat.tmp-Ab12Cd";
    write_file(run.saves() + stopped, "torn");
    const std::vector<std::string> alike = {"highscores.dat.Ab12Cd", ".config.txt.tmp-Ab12C", "config.txt.Ab12C",
                                            "config.txt.notmine"};
    for (const std::string& name : alike) write_file(run.saves() + name, "kept");
    fs::remove_all(run.path("Games/Captures"));
    FileEvents paddle_model(run.path(PADDLE_MODEL), IN_OPEN);
    run.start({"SDL_VIDEODRIVER=offscreen"});
    EXPECT_TRUE(eventually([&] { return fs::exists(run.path("Games/Captures")); })) << run.errors();
    EXPECT_TRUE(eventually([&] { return !fs::exists(run.saves() + stopped); })) << "the stopped save's file stayed";
    EXPECT_TRUE(paddle_model.next()) << run.errors();
    int code = 0;
    run.terminate(&code);
    EXPECT_EQ(code, 0) << run.errors();
    EXPECT_EQ(temporaries(run.saves()), std::vector<std::string>{});
    for (const std::string& name : alike) EXPECT_EQ(file_bytes(run.saves() + name), "kept") << name;
    EXPECT_EQ(file_bytes(run.saves() + "config.txt"), new_config);
}

// Programs in a private X server.
class DamagedDataInX : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!on_path("Xvfb") || !on_path("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        server_ = xvfb_start(&display_);
        if (server_ <= 0) GTEST_SKIP() << "Xvfb is installed but did not start here";
        setenv("DISPLAY", display_.c_str(), 1);
        // The server ends with its last client: this one keeps it up between programs.
        held_.reset(XOpenDisplay(display_.c_str()));
    }
    void TearDown() override
    {
        held_.reset();  // while its server runs
        if (server_ > 0) {
            kill(server_, SIGTERM);
            waitpid(server_, nullptr, 0);
        }
    }
    std::vector<std::string> in_x() const
    {
        return {"SDL_VIDEODRIVER=x11", "DISPLAY=" + display_, "ASAN_OPTIONS=detect_leaks=0"};
    }
    static bool window_shown()
    {
        for (int waited = 0; waited < 600; waited++) {
            if (run_xdotool({"search", "--name", "^3D Orvinax$"}) == 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    ScratchFolder scratch_;
    std::string display_;
    pid_t server_ = -1;
    XDisplayHeld held_;
};

// Every cell of the first level a brick of 5000 hits, in the tilted look:
// the game starts it and draws its stacks, each standing from the field to
// past the camera, and keeps drawing (F9 captures frames); a termination
// signal ends it. Then signals sent at once after the start, during the
// loading, end it too. (How fast they do is the termination watcher's to
// keep; here only a hang fails.)
TEST_F(DamagedDataInX, TheMostHitsLevelDrawsItsStacksAndSigtermEndsIt)
{
    ProgramRun run(scratch_.path() + "/game");
    LevelWriter level;
    std::string error;
    ASSERT_TRUE(level.parse_layout("brick a 0 5000\nrows 0-119 " + std::string(GRID_COLUMNS, 'a') + "\n", error))
        << error;
    ASSERT_TRUE(level.write(run.path("data/niveaux/niveau1.niv")));
    // The phong map is opened last, once the intros have ended: the screen
    // loop, which takes F9, runs from then.
    FileEvents phong_map(run.path("data/gfx/divers/phong.png"), IN_OPEN);
    run.start(in_x());
    ASSERT_TRUE(window_shown()) << run.errors();
    // Without a window manager the keyboard follows the pointer.
    run_xdotool({"mousemove", "512", "100"});
    ASSERT_TRUE(phong_map.next()) << run.errors();
    // New game and Start, both on the first menu line (the 800 x 600 picture
    // shown on the 1024 x 768 screen), clicked while a capture shows a menu.
    const int first_line = int((300 + 0.5 * 20 * 800 / 1024) * 1024 / 800);
    const std::string captures = run.path("Games/Captures/");
    // A capture is written whole when it is put in place under its name.
    FileEvents written(captures, IN_MOVED_TO);
    // Captures are 800 x 600 TGA files. The top of the view, where the
    // stacks' sides stand between the walls:
    // its mean colour and the share of its pixels lit in the bricks' colours
    // (not dark, not the menu backdrop's blue). An empty field is dark there.
    struct Top {
        double red = 0, green = 0, blue = 0, bricks = 0;
    };
    const auto top_of = [&](const std::string& shot) {
        const std::string tga = file_bytes(captures + shot);
        Top top;
        if (tga.size() != 18u + 800 * 600 * 3) return top;
        int pixels = 0;
        for (int y = 20; y < 250; y++)
            for (int x = 100; x < 700; x++, pixels++) {
                const size_t at = 18 + (size_t(y) * 800 + x) * 3;  // rows from the top, BGR
                const int blue = uint8_t(tga[at]), green = uint8_t(tga[at + 1]), red = uint8_t(tga[at + 2]);
                top.red += red;
                top.green += green;
                top.blue += blue;
                top.bricks += red + green + blue >= 75 && blue <= red + green;
            }
        top.red /= pixels;
        top.green /= pixels;
        top.blue /= pixels;
        top.bricks /= pixels;
        return top;
    };
    const auto stacks_drawn = [&](const Top& top) { return top.bricks >= 0.6; };
    const auto menu_shown = [&](const Top& top) { return top.blue > 40 && top.blue > 2 * (top.red + top.green); };
    // F9, and the capture it makes written whole (all that was sent before
    // has been taken); its name, or empty.
    int shots = 0;
    const auto capture = [&]() -> std::string {
        char name[32];
        std::snprintf(name, sizeof name, "screenshot%04d.tga", shots++);
        run_xdotool({"key", "F9"});
        return written.next(name) ? name : std::string();
    };
    // The level opens dark and its bricks rise: captures until the stacks
    // stand. Only a hang takes three minutes.
    Top top;
    for (const auto end = Clock::now() + std::chrono::minutes(3); !stacks_drawn(top) && Clock::now() < end;) {
        const std::string shot = capture();
        ASSERT_FALSE(shot.empty()) << run.errors();
        top = top_of(shot);
        if (menu_shown(top)) {
            run_xdotool({"mousemove", "512", std::to_string(first_line)});
            ASSERT_FALSE(capture().empty()) << run.errors();  // the pointer on the line
            run_xdotool({"click", "1"});
        }
    }
    EXPECT_TRUE(stacks_drawn(top)) << "the top of the view: " << top.bricks << " lit as bricks, mean colour "
                                   << top.red << " " << top.green << " " << top.blue << "\n"
                                   << run.errors();
    // Frames go on: a later capture comes too, the stacks still drawn.
    const std::string later = capture();
    ASSERT_FALSE(later.empty()) << run.errors();
    EXPECT_TRUE(stacks_drawn(top_of(later))) << top_of(later).bricks;
    int code = 0;
    const auto took = run.terminate(&code);
    EXPECT_EQ(code, 0) << run.errors();
    std::printf("SIGTERM in the level ended the program in %d ms\n", int(took.count()));

    // During the start-up's loading: once the player's folders are made.
    ProgramRun early(scratch_.path() + "/early");
    early.start(in_x());
    for (int waited = 0; waited < 6000 && !fs::exists(early.path("Games/Captures")); waited++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto early_took = early.terminate(&code);
    EXPECT_EQ(code, 0) << early.errors();
    std::printf("SIGTERM during the loading ended the program in %d ms\n", int(early_took.count()));
}

// A damaged menu font under a real display: the same refusal, no window.
TEST_F(DamagedDataInX, DamagedMenuFontRefusesTheStart)
{
    ProgramRun run(scratch_.path() + "/game");
    damage_middle(run.path("data/gfx/fontes/fontemenu0.png"));
    run.start(in_x());
    EXPECT_EQ(run.wait_exit(), 2);
    EXPECT_NE(run.errors().find(run.path("data/gfx/fontes/fontemenu0.png") + ": chunk IDAT"), std::string::npos)
        << run.errors();
    EXPECT_NE(run_xdotool({"search", "--name", "^3D Orvinax$"}), 0);
}

// No display: without DISPLAY (SDL would fall back to its offscreen driver),
// and with DISPLAY naming a server that has gone. Exit 1 with the reason and
// the troubleshooting page in the player's data folder.
TEST_F(DamagedDataInX, NoDisplayExitsOneNamingTheTroubleshootingPage)
{
    // A display no server holds: far above the numbers the private servers
    // take, so that none started beside this test answers in its place.
    int number = 4242;
    while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           fs::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        number++;
    const std::string gone = ":" + std::to_string(number);
    struct Case {
        std::vector<std::string> environment;
        const char* why;
    };
    const Case cases[] = {
        {{}, "no display to show a window on (DISPLAY is unset)"},
        {{"SDL_VIDEODRIVER=x11", "DISPLAY=" + gone}, "x11 not available"},
    };
    int index = 0;
    for (const Case& c : cases) {
        ProgramRun run(scratch_.path() + "/" + std::to_string(index++));
        run.start(c.environment);
        EXPECT_EQ(run.wait_exit(), 1) << run.errors();
        const std::string page = run.path("xdg/orvinax/troubleshooting.html");
        EXPECT_NE(run.errors().find(c.why), std::string::npos) << run.errors();
        EXPECT_NE(run.errors().find("See the troubleshooting page " + page), std::string::npos) << run.errors();
        EXPECT_NE(file_bytes(page).find("TroubleShooting"), std::string::npos);
        EXPECT_FALSE(fs::exists(run.path("troubleshooting.html")));
    }
}

}  // namespace
