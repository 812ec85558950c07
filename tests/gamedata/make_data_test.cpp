// The set is the same bytes on every run, a bad line end stops the run with
// the file and line named, and a failed run leaves the previous set whole.
#include "tests/gamedata/generated_set.h"
#include "tools/make_data/line_ends.h"
#include "tools/make_data/make_data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const fs::path SOURCE = fs::path(GAME_SOURCE_DIR) / "gamedata";

std::string read_all(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another time zone, locale (a decimal comma where the machine has one) and
// umask in effect for this process while it lives, then the previous ones.
class OtherEnvironment {
public:
    OtherEnvironment() : mask_(umask(077))
    {
        setenv("TZ", "Pacific/Kiritimati", 1);
        tzset();
        for (const char* locale : {"fr_FR.UTF-8", "de_DE.UTF-8", "C.UTF-8"}) {
            setenv("LC_ALL", locale, 1);
            if (setlocale(LC_ALL, "")) break;
        }
    }
    ~OtherEnvironment()
    {
        umask(mask_);
        unsetenv("TZ");
        tzset();
        unsetenv("LC_ALL");
        setlocale(LC_ALL, "C");
    }

private:
    mode_t mask_;
};

TEST(MakeData, SecondRunElsewhereGivesTheBuildSetByteForByte)
{
    ScratchFolder scratch;
    {
        scratch.enter();
        OtherEnvironment other;
        std::string error;
        ASSERT_TRUE(make_data_set(SOURCE, scratch.path(), error)) << error;
    }

    // Every file of the second run, compared with the build's file of that name.
    const std::vector<std::string> written = sorted_files(scratch.path());
    ASSERT_GT(written.size(), 150u);
    EXPECT_EQ(data_set_files(generated_set()), written);
    for (const std::string& name : written)
        EXPECT_EQ(read_all(generated_set() / name), read_all(fs::path(scratch.path()) / name)) << name;
    EXPECT_FALSE(fs::exists(fs::path(scratch.path()) / ".data_set.new"));
}

TEST(MakeData, LineEndCheckFindsTheFirstLoneCrOrLf)
{
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {{"A\r\nB\r\n", 0}, {"A\r\nB", 0}, {"", 0}, {"A\nB\r\n", 1},
                          {"A\r\nB\r\nC\rD", 3}, {"A\r\n\r\n\n", 3}, {"A\r", 1}};
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(first_bad_line_end(std::vector<uint8_t>(text.begin(), text.end())), c.line) << c.text;
    }
}

TEST(MakeData, LoneLineEndInADescriptionStopsTheRunAndKeepsTheOldSet)
{
    ScratchFolder scratch;
    fs::copy(SOURCE, fs::path(scratch.path()) / "source", fs::copy_options::recursive);
    const fs::path out = fs::path(scratch.path()) / "out";
    std::string error;
    ASSERT_TRUE(make_data_set(fs::path(scratch.path()) / "source", out, error)) << error;
    scratch.write("out/data/stale.txt", "old");

    scratch.write("source/scripts/fonds/fond2.txt", "FOND\r\n{\r\nNBRE=1\n}\r\n");
    EXPECT_FALSE(make_data_set(fs::path(scratch.path()) / "source", out, error));
    EXPECT_NE(error.find("fond2.txt:3:"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(out / "data/stale.txt"));
    EXPECT_TRUE(fs::exists(out / "data/niveaux/niveau30.niv"));
    EXPECT_FALSE(fs::exists(out / ".data_set.new"));

    // Mended, the run replaces the set whole: the stale file is gone.
    scratch.write("source/scripts/fonds/fond2.txt", "FOND\r\n{\r\nNBRE=1\r\n}\r\n");
    ASSERT_TRUE(make_data_set(fs::path(scratch.path()) / "source", out, error)) << error;
    EXPECT_FALSE(fs::exists(out / "data/stale.txt"));
}

TEST(MakeData, BadLayoutIsNamedWithItsLine)
{
    ScratchFolder scratch;
    fs::copy(SOURCE, fs::path(scratch.path()) / "source", fs::copy_options::recursive);
    scratch.write("source/levels/niveau03.txt", "brick a 0 1\nrow 100 aa\nrow x a\n");
    std::string error;
    EXPECT_FALSE(make_data_set(fs::path(scratch.path()) / "source", fs::path(scratch.path()) / "out", error));
    EXPECT_NE(error.find("niveau03.txt: line 3"), std::string::npos) << error;
}

} // namespace
