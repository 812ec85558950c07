/*
 * Checks where the game puts its files, and how its settings are read, repaired and saved. A test
 * writes repertoire.ini and any odd files into the fixture's scratch folders, runs the start with
 * init or paths_init_at, then compares the path globals, the files on disk and the exact text on
 * stderr. config_read fills the g_setting_ globals and config_write saves them, so tests spoil a
 * global beforehand to prove that a value was really set. Capturing stderr has to begin before the
 * call whose message is wanted.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/front_end_values.h"
#include "game/high_scores.h"
#include "game/level_file.h"
#include "sound/game_sounds.h"
#include "tests/app/front_end_files_fixture.h"
#include "tests/platform/win32/odd_entries.h"

namespace {

// AFFICHAGE3D is the reverse of g_setting_3d_off: the 1 here is loaded as 0 there.
constexpr const char* FIRST_RUN_CONFIG =
    "RESOLUTION 1\r\nCARTESON 1\r\nSOUND 1\r\nMUSIC 1\r\nVOLUME 10\r\nLANGUE 0\r\nAFFICHAGE3D 1\r\n"
    "COLLISION 0\r\nZAVRO_MANIAC 1\r\n";

using GameFolders = PlayerFilesFixture;

// The game path is taken in several forms: none gives the folder on c:, a relative one is joined
// to the start folder, one with a leading backslash takes the start folder's drive (c: when it has
// none), and a full path stands as it is. A missing final slash is added.
TEST_F(GameFolders, GamePathFormsGiveTheirSavesFolders)
{
    struct Case {
        const char* game_path;  // null: no repertoire.ini
        const char* start;      // null: the scratch start folder
        std::string saves;
    };
    const std::string absolute = scratch_.path() + "/srv/q/";
    const Case cases[] = {
        {nullptr, nullptr, "c:/QEV Games/Saves/"},
        {"Games\\QEV\\", "d:\\play", "d:/play/Games/QEV/Saves/"},
        {"\\Games\\", "d:\\play", "d:/Games/Saves/"},
        {"\\Games\\", nullptr, "c:/Games/Saves/"},
        {absolute.c_str(), nullptr, absolute + "Saves/"},
        {"Games\\QEV", "d:\\play", "d:/play/Games/QEV/Saves/"},
    };
    std::filesystem::create_directories(drives_ + "/d/play");
    for (const Case& c : cases) {
        // Clears the previous case's file, so that a case sees only its own path.
        std::filesystem::remove(start_ + "/repertoire.ini");
        if (c.game_path) write("repertoire.ini", std::string("[Path]\nGamePath=") + c.game_path + "\n");
        // A start in d:\play reads the repertoire.ini found there. Several cases use that folder,
        // hence the overwriting.
        if (c.start) std::filesystem::copy_file(start_ + "/repertoire.ini", drives_ + "/d/play/repertoire.ini",
                                                std::filesystem::copy_options::overwrite_existing);
        paths_init_at(c.start ? c.start : start_, user_data_);
        SCOPED_TRACE(c.game_path ? c.game_path : "(no repertoire.ini)");
        EXPECT_EQ(g_saves_dir, c.saves);
        EXPECT_EQ(g_config_path, c.saves + "config.txt");
        // The globals hold Windows-style paths, which must be resolved to real ones before the
        // file system is asked.
        EXPECT_TRUE(std::filesystem::is_regular_file(win_resolve_path(g_config_path.c_str())));
        for (const std::string& personal : g_personal_dirs)
            EXPECT_TRUE(std::filesystem::is_directory(win_resolve_path(personal.c_str()))) << personal;
    }
    // Left from the first case: the c: drive is really a folder under drives_.
    EXPECT_TRUE(std::filesystem::is_regular_file(drives_ + "/c/QEV Games/Saves/config.txt"));
    // The globals still hold the last case's paths, whose GamePath had no final backslash. The
    // level folders count from 1, so index 2 is "personal 3".
    EXPECT_EQ(g_personal_dirs[2], "d:/play/Games/QEV/Data/personal 3/");
    EXPECT_EQ(g_captures_dir, "d:/play/Games/QEV/Captures/");
    // Made for the player: every permission the umask leaves.
    const mode_t mask = umask(0);
    // The umask can be read only by setting it, so it is put back at once.
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat((drives_ + "/c/QEV Games/Saves").c_str(), &info), 0);
    // With a umask of 022 this expects 0755; the mask 07777 also rules out any special bits.
    EXPECT_EQ(info.st_mode & 07777, 0777 & ~mask);
}

TEST_F(GameFolders, FirstRunWritesDefaultsAndKeepsExistingScores)
{
    write("repertoire.ini", "[Path]\nGamePath=Games\\\n");
    // A leftover value: the file must still say VOLUME 10, so the defaults have to be set before
    // it is written.
    g_setting_volume = 3;
    init();
    EXPECT_EQ(g_start_dir, start_);
    EXPECT_EQ(file_bytes(start_ + "/Games/Saves/config.txt"), FIRST_RUN_CONFIG);
    EXPECT_EQ(file_bytes(start_ + "/Games/Saves/highscores.dat").size(), HIGH_SCORE_FILE_BYTES);

    // Scores kept when only the settings file is gone.
    ASSERT_EQ(highscores_insert(0, 9999999, "KEEP"), 0);
    ASSERT_EQ(highscores_save(), 0);
    const std::string scores = file_bytes(start_ + "/Games/Saves/highscores.dat");
    // Only the settings file goes, so the next start has to write one and leave the scores byte
    // for byte as they were.
    std::filesystem::remove(start_ + "/Games/Saves/config.txt");
    init();
    EXPECT_EQ(file_bytes(start_ + "/Games/Saves/highscores.dat"), scores);
    EXPECT_EQ(file_bytes(start_ + "/Games/Saves/config.txt"), FIRST_RUN_CONFIG);
}

// A start clears what stopped captures left in the captures folder, and
// only that.
TEST_F(GameFolders, StartRemovesWhatStoppedCapturesLeft)
{
    write("repertoire.ini", "[Path]\nGamePath=Games\\\n");
    const std::string captures = start_ + "/Games/Captures/";
    // Access and modification times, in that order. All three files are made equally old, so that
    // only their names can decide which one goes.
    const timespec two_days_ago[2] = {{time(nullptr) - 2 * 86400, 0}, {time(nullptr) - 2 * 86400, 0}};
    for (const char* name : {".screenshot0003.tga.tmp-Ab12Cd", ".shot0003.tga.tmp-Ab12Cd", "screenshot0002.tga"}) {
        write(std::string("Games/Captures/") + name, "torn");
        // Done after the write, which would set the time back to now.
        ASSERT_EQ(utimensat(AT_FDCWD, (captures + name).c_str(), two_days_ago, 0), 0);
    }
    init();
    EXPECT_FALSE(std::filesystem::exists(captures + ".screenshot0003.tga.tmp-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(captures + ".shot0003.tga.tmp-Ab12Cd"));
    EXPECT_TRUE(std::filesystem::exists(captures + "screenshot0002.tga"));
}

// A relative game folder moves under the user data folder when its saves
// cannot be written there, and only then: a captures or data folder in the
// way stops only what goes in it. Each line names the path at fault.
TEST_F(GameFolders, UnwritableRelativeFolderMovesUnderUserData)
{
    const std::string moved = user_data_ + "/orvinax/";
    const std::string not_a_folder = std::strerror(ENOTDIR);
    struct Case {
        const char* game_path;
        const char* in_the_way;  // a file, under the start folder
        std::string game;        // the game folder taken
        std::string said;
    };
    // In the first case the obstacle is above the game folder, in the second it is the saves
    // folder itself; both move the whole game folder. In the last two the saves can be written, so
    // the folder stays and one line tells what is lost.
    const Case cases[] = {
        {"Blocked\\Games\\", "Blocked", moved + "Blocked/Games/",
         "The game folder cannot be made in " + start_ + " (" + start_ + "/Blocked: " + not_a_folder + "): using " +
             moved + "Blocked/Games\n"},
        {"Games\\", "Games/Saves", moved + "Games/",
         "The game folder cannot be made in " + start_ + " (" + start_ + "/Games/Saves: " + not_a_folder + "): using " +
             moved + "Games\n"},
        {"Games\\", "Games/Captures", start_ + "/Games/",
         "The captures folder " + start_ + "/Games/Captures cannot be made (" + not_a_folder +
             "): this run saves no screenshots\n"},
        {"Games\\", "Games/Data", start_ + "/Games/",
         "The data folder " + start_ + "/Games/Data cannot be made (" + not_a_folder +
             "): the editor saves no levels\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in_the_way);
        // The user data folder goes too, or files moved there by an earlier case could satisfy the
        // checks of this one.
        for (const std::string& made : {start_ + "/Blocked", start_ + "/Games", user_data_})
            std::filesystem::remove_all(made);
        write("repertoire.ini", std::string("[Path]\nGamePath=") + c.game_path + "\n");
        write(c.in_the_way, "a file where the folder should be");
        testing::internal::CaptureStderr();
        init();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(g_saves_dir, c.game + "Saves/");
        EXPECT_TRUE(std::filesystem::is_regular_file(c.game + "Saves/config.txt"));
        EXPECT_TRUE(std::filesystem::is_regular_file(c.game + "Saves/highscores.dat"));
    }
}

// Starts the game once with its folder at G under the start folder, so that a settings file and
// g_config_path exist before the test body runs.
class SettingsFile : public PlayerFilesFixture {
protected:
    void SetUp() override
    {
        PlayerFilesFixture::SetUp();
        write("repertoire.ini", "[Path]\nGamePath=G\\\n");
        init();
    }
    // Puts text in place of the settings file and has the game read it, leaving the globals for
    // current() to collect.
    void read(const std::string& text)
    {
        write("G/Saves/config.txt", text);
        g_setting_resolution = -5;  // every value must come from the file or its default
        config_read();
    }
};

// The fields stand in the order of the file's settings, so an expected value can be read beside
// its text. off_3d is the exception in meaning: it is 0 when the file says 1.
struct Values {
    int resolution, sound_system, sound, music, volume, language, off_3d, collision, glow;
    bool operator==(const Values&) const = default;
};

// Filled by position, so this order must stay that of the fields in Values.
Values current()
{
    return {g_setting_resolution, g_setting_sound_system, g_setting_sound, g_setting_music, g_setting_volume,
            g_setting_language, g_setting_3d_off, g_setting_collision, g_setting_glow};
}

// Found by googletest through the namespace of Values; without it a failed comparison would show
// raw bytes instead of the nine numbers.
void PrintTo(const Values& v, std::ostream* out)
{
    *out << v.resolution << ' ' << v.sound_system << ' ' << v.sound << ' ' << v.music << ' ' << v.volume << ' '
         << v.language << ' ' << v.off_3d << ' ' << v.collision << ' ' << v.glow;
}

TEST_F(SettingsFile, ValuesLoadByPositionAndDamagedOnesTakeDefaults)
{
    // Makes language 1 one that can be chosen; without its text file a language falls back to 0.
    write("data/Textes1.txt", "\"END\"");
    // Longer than the reader takes as one word, so the pair it begins counts as damaged.
    const std::string long_word(600, 'W');
    struct Case {
        std::string text;
        Values expected;
    };
    // The words are ignored and only the order counts. Numbers out of range are brought in, so 9
    // becomes 3 and -3 becomes 0. Reading stops at the first damaged pair: with "S x" the first
    // two values stay, and the "M 0" after it is not used, so music takes its default of 1.
    const Case cases[] = {
        {"A 0\nB 0\nC 0\nD 0\nE 4\nF 1\nG 0\nH 7\nI 0\n", {0, 0, 0, 0, 4, 1, 1, 1, 0}},
        {"RESOLUTION 9 CARTESON 5 SOUND -1 MUSIC 2 VOLUME -3 LANGUE 5 AFFICHAGE3D 1 COLLISION 0 ZAVRO_MANIAC 3",
         {3, 1, 0, 1, 0, 0, 0, 0, 1}},
        {"R 3 C 0 S 0 M 0 V 11 L 0 A 1 C 0 Z 0", {3, 0, 0, 0, 10, 0, 0, 0, 0}},
        {"R -1 C -7 S 0 M 0 V 5 L -2 A 1 C 0 Z -1", {0, 0, 0, 0, 5, 0, 0, 0, 0}},
        {"R 0 C 0 S 0 M 0 V 0 L 0 A 1 C 0 Z 0 TENTH 5", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"R 2\r\nC 0\r\nS 0\r\nM 0\r\n", {2, 0, 0, 0, 10, 0, 0, 0, 1}},
        {"R 2 C 0 " + long_word + " 0 M 0 V 5", {2, 0, 1, 1, 10, 0, 0, 0, 1}},
        {"R 2 C 0 S x M 0", {2, 0, 1, 1, 10, 0, 0, 0, 1}},
        {"", {1, 1, 1, 1, 10, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        read(c.text);
        EXPECT_EQ(current(), c.expected) << c.text.substr(0, 80);
    }
}

TEST_F(SettingsFile, DamagedFileIsSaidAndKeptAsideUnderANameOfItsOwn)
{
    struct Case {
        std::string text;
        const char* why;       // nullptr: a sound file
        const char* kept_as;
    };
    // The first text needs its length given because it holds a zero byte. A file that merely ends
    // early is not damaged, and neither is one with more text after the ninth setting.
    const Case cases[] = {
        {std::string("R 2\nC \x01\xfe\x00 0\n", 12), "a byte that is not text", ".damaged"},
        {"R 2\r\nC 0\r\n", nullptr, nullptr},
        {"R 2 C 0 S x M 0", "setting 3 is not a word and a number", ".damaged2"},
        {"R 0 C 0 S 0 M 0 V 0 L 0 A 0 C 0 Z 0 and more", nullptr, nullptr},
        {"R 2 C 0 S y M 0", "setting 3 is not a word and a number", ".damaged3"},
    };
    const std::string path = win_resolve_path(g_config_path.c_str());
    for (const Case& c : cases) {
        // Settings are counted from 1 in the reason, and an empty reason means a sound file.
        EXPECT_EQ(config_fault(c.text), c.why ? c.why : "") << c.text;
        testing::internal::CaptureStderr();
        read(c.text);
        const std::string message = testing::internal::GetCapturedStderr();
        if (c.why) {
            EXPECT_EQ(message, path + " is damaged (" + c.why + "): kept as " + path + c.kept_as +
                                   "; the settings it lacks take their defaults\n");
        } else {
            EXPECT_EQ(message, "");
        }
    }
    // Looked at only after all the reads, to show that a later damaged file did not replace an
    // earlier copy.
    for (const Case& c : cases) {
        if (c.why) {
            EXPECT_EQ(file_bytes(path + c.kept_as), c.text) << c.kept_as;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged4"));
}

// Values out of range take the nearest one in range, said in one line;
// values in range, and the two settings that take any number, say nothing.
TEST_F(SettingsFile, OutOfRangeValuesAreSaidOnceInOneLine)
{
    const std::string path = win_resolve_path(g_config_path.c_str());
    struct Case {
        const char* text;
        std::string said;
        // Tells whether the case has the text file that makes language 1 valid; only the first
        // case goes without.
        bool second_language = true;  // data/Textes1.txt there
    };
    // Several corrections share one line, in the file's order. The fourth case is silent although
    // A is 5 and C is -9: any number but 0 means on for those two.
    const Case cases[] = {
        {"R 1 C 1 S 1 M 1 V 10 L 1 A 1 C 0 Z 1",
         path + " holds settings out of range: LANGUE 1 (no data/Textes1.txt) becomes 0\n", false},
        {"R 1 C 1 S 1 M 1 V -5 L 0 A 1 C 0 Z 1", path + " holds settings out of range: VOLUME -5 becomes 0\n"},
        {"R 4 C 0 S 2 M 1 V 10 L 3 A 1 C 0 Z 1",
         path + " holds settings out of range: RESOLUTION 4 becomes 3, SOUND 2 becomes 1, LANGUE 3 (no "
                "data/Textes3.txt) becomes 0\n"},
        {"R 0 C 0 S 0 M 0 V 0 L 1 A 5 C -9 Z 0", ""},
        {"R 3 C 1 S 1 M 1 V 10 L 0 A 1 C 0 Z 1", ""},
    };
    for (const Case& c : cases) {
        // Removed for each case first, since the fixture's folder is shared by the whole loop.
        std::filesystem::remove(start_ + "/data/Textes1.txt");
        if (c.second_language) write("data/Textes1.txt", "\"END\"");
        testing::internal::CaptureStderr();
        read(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.text;
    }
}

// A file the game does not read whole (a first word of 10 MB before the
// player's settings) is damaged: said, kept aside whole, and the next save
// makes a good one beside it.
TEST_F(SettingsFile, FileTooLargeToReadIsKeptAsideWhole)
{
    const std::string path = win_resolve_path(g_config_path.c_str());
    // The settings after the long word are good ones, so a volume of 3 in the result would show
    // that part of the file had been used.
    const std::string text = std::string(10 << 20, 'W') + " 0\n" + "R 0 C 0 S 0 M 0 V 3 L 0 A 1 C 0 Z 0\n";
    testing::internal::CaptureStderr();
    read(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), path + " is damaged (larger than 65536 bytes): kept as " + path +
                                                          ".damaged; the settings take their defaults\n");
    EXPECT_EQ(current(), (Values{1, 1, 1, 1, 10, 0, 0, 0, 1}));
    // Compared inside EXPECT_TRUE so that a failure does not print ten megabytes.
    EXPECT_TRUE(file_bytes(path + ".damaged") == text);
    g_setting_volume = 7;
    ASSERT_EQ(config_write(), 0);
    // Checked again, because the save must leave the copy alone as well.
    EXPECT_TRUE(file_bytes(path + ".damaged") == text);
    EXPECT_NE(file_bytes(path).find("VOLUME 7\r\n"), std::string::npos);
}

// A folder in the file's place: said once, the defaults taken, and nothing
// saved over it.
TEST_F(SettingsFile, FolderInPlaceIsSaidOnceAndLeftAlone)
{
    const std::string path = win_resolve_path(g_config_path.c_str());
    // The start has made a file here, which must go before a folder can take its name.
    std::filesystem::remove(path);
    // The inner folder shows later that the contents were left alone too.
    std::filesystem::create_directories(path + "/inside");
    g_setting_volume = 2;
    testing::internal::CaptureStderr();
    config_read();
    // The save is refused without a word: the one message expected below comes from the read.
    EXPECT_EQ(config_write(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              path + ": a folder, not a file: the settings take their defaults; nothing is saved over it this run\n");
    EXPECT_EQ(current(), (Values{1, 1, 1, 1, 10, 0, 0, 0, 1}));
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));

    // Once the folder is gone, a later read of the same process saves again.
    std::filesystem::remove_all(path);
    // Finding no folder this time, the read lifts the refusal, and the save that follows succeeds.
    config_read();
    EXPECT_EQ(config_write(), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

// The game folder on a drive (the default "c:\QEV Games\"): every message
// names the files where they really are.
TEST_F(GameFolders, MessagesNameTheFilesWhereTheyAre)
{
    // With no repertoire.ini the game folder is the default one on c:, which really lies under
    // drives_.
    init();
    const std::string saves = drives_ + "/c/QEV Games/Saves/";
    // Written after the start, which would otherwise have read these files, and before the capture
    // begins.
    scratch_.write("drives/c/QEV Games/Saves/config.txt", "R \x01");
    scratch_.write("drives/c/QEV Games/Saves/highscores.dat", "short");
    testing::internal::CaptureStderr();
    config_read();
    highscores_load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, saves + "config.txt is damaged (a byte that is not text): kept as " + saves +
                        "config.txt.damaged; the settings it lacks take their defaults\n" + saves +
                        "highscores.dat is damaged (under 7920 bytes): kept as " + saves +
                        "highscores.dat.damaged; the high scores start afresh\n");
}

// A game folder that cannot be made: said once at the start with the
// system's reason, and the saves of the run say nothing more.
TEST_F(GameFolders, GameFolderThatCannotBeMadeIsSaidOnce)
{
    // Folders cannot be made in /proc, not even by root, so this fails the same way for any user.
    write("repertoire.ini", "[Path]\nGamePath=/proc/no-game-here/\n");
    testing::internal::CaptureStderr();
    init();
    g_setting_volume = 4;
    EXPECT_EQ(config_write(), -1);
    EXPECT_EQ(highscores_save(), -1);
    // An empty path is how the rest of the game is told that there is nowhere to put captures.
    EXPECT_EQ(g_captures_dir, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "The game folder /proc/no-game-here cannot be made (No such file or directory): this run saves no "
              "settings, scores, screenshots or levels\n");
}

// Something in the way of one file or folder of the game folder stops only
// what goes there: said once at the start, naming the path at fault (the
// folder above when that is it) and the system's reason, while the other
// saves are made and every level folder not under it takes levels.
TEST_F(GameFolders, EachFolderInTheWayStopsOnlyWhatItHolds)
{
    const auto cannot_be_made = [](int error) { return std::string(" cannot be made (") + std::strerror(error) + "): "; };
    const auto level_folder = [&](int n) {
        return "The level folder @Data/personal " + std::to_string(n) + cannot_be_made(ENOTDIR) +
               "the editor saves no levels in it";
    };
    // What stands in the way: a plain file gives ENOTDIR, a loop of links gives ELOOP, and a link
    // to a missing folder gives ENOENT.
    enum Entry { PLAIN_FILE, LINK_LOOP, LINK_INTO_NOWHERE };
    struct Case {
        const char* in_the_way;  // under the game folder
        Entry entry;
        std::string said;  // the line said, '@' standing for the game folder's real path
        bool settings_saved, scores_saved, captures;
        // SubDir3 moves the data folder to Data\Levels, so that the obstacle, Data, is above the
        // folder named in the message.
        std::string sub_folders = "";  // repertoire.ini's lines naming them
    };
    const Case cases[] = {
        {"Saves/config.txt", LINK_INTO_NOWHERE,
         "Cannot write @Saves/config.txt: it is a symbolic link that leads nowhere a file can be saved (" +
             std::string(std::strerror(ENOENT)) + ")",
         false, true, true},
        {"Captures", PLAIN_FILE, "The captures folder @Captures" + cannot_be_made(ENOTDIR) + "this run saves no screenshots",
         true, true, false},
        {"Captures", LINK_LOOP, "The captures folder @Captures" + cannot_be_made(ELOOP) + "this run saves no screenshots",
         true, true, false},
        {"Data", PLAIN_FILE, "The data folder @Data" + cannot_be_made(ENOTDIR) + "the editor saves no levels", true, true,
         true},
        {"Data", PLAIN_FILE,
         "The data folder @Data/Levels cannot be made (@Data: " + std::string(std::strerror(ENOTDIR)) +
             "): the editor saves no levels",
         true, true, true, "SubDir3=Data\\Levels\n"},
        {"Data/personal 1", PLAIN_FILE, level_folder(1), true, true, true},
        {"Data/personal 2", PLAIN_FILE, level_folder(2), true, true, true},
        {"Data/personal 3", PLAIN_FILE, level_folder(3), true, true, true},
        {"Saves", PLAIN_FILE,
         "The saves folder @Saves cannot be written (" + std::string(std::strerror(ENOTDIR)) +
             "): this run saves no settings and no scores",
         false, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new game folder for each case, so that nothing made by an earlier start can help a
        // later one.
        const std::string game = scratch_.path() + "/game" + std::to_string(n++) + "/";
        const std::string entry = game + c.in_the_way;
        SCOPED_TRACE(entry);
        write("repertoire.ini", "[Path]\nGamePath=" + game + "\n" + c.sub_folders);
        // Makes only what is above the entry: for "Data/personal 1" that is Data, while the start
        // has to make the rest.
        std::filesystem::create_directories(std::filesystem::path(entry).parent_path());
        if (c.entry == PLAIN_FILE) std::ofstream(entry) << "in the way";
        if (c.entry == LINK_LOOP) {
            ASSERT_TRUE(make_link_loop(entry));
        }
        if (c.entry == LINK_INTO_NOWHERE) std::filesystem::create_symlink(scratch_.path() + "/nowhere/file", entry);
        std::string said = c.said;
        // A line can hold more than one mark: the Data/Levels case names both the folder and the
        // file above it.
        for (size_t at = said.find('@'); at != std::string::npos; at = said.find('@')) said.replace(at, 1, game);
        // The capture spans the start and both saves, so the single line expected also proves that
        // the failing saves stay silent.
        testing::internal::CaptureStderr();
        init();
        EXPECT_EQ(config_write() == 0, c.settings_saved);
        EXPECT_EQ(highscores_save() == 0, c.scores_saved);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), said + "\n");
        EXPECT_EQ(std::filesystem::is_regular_file(game + "Saves/highscores.dat"), c.scores_saved);
        EXPECT_EQ(g_captures_dir, c.captures ? game + "Captures/" : "");
        for (const std::string& personal : g_personal_dirs) {
            const std::string real = win_resolve_path(personal.c_str());
            static const LevelBlock level;
            // A test for a leading part of the path. The added slashes count the entry itself as
            // under it, and keep a longer name such as "personal 10" from matching "personal 1".
            const bool under_entry = (real + "/").rfind(entry + "/", 0) == 0;
            EXPECT_EQ(level_file_write((personal + "mine.niv").c_str(), level) == 0, !under_entry) << real;
        }
    }
}

// A saves folder that is there but takes no file (here under a file size
// limit of nothing, as on a full or read-only disk): said with the system's
// reason, and neither the settings nor the scores are saved.
TEST_F(GameFolders, SavesFolderThatTakesNoFileIsSaidWithItsReason)
{
    const std::string game = scratch_.path() + "/game/";
    write("repertoire.ini", "[Path]\nGamePath=" + game + "\n");
    std::filesystem::create_directories(game + "Saves");
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    // The file size limit and the redirected stderr would spoil the tests that follow, so they are
    // set in a child process.
    const pid_t child = fork();
    if (child == 0) {
        dup2(said[1], STDERR_FILENO);
        // By default this signal would kill the child at the first write past the limit; ignored,
        // the write fails with EFBIG, the reason expected in the message.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit nothing = {0, 0};
        // The limit applies to regular files and not to pipes, so the message still gets out.
        setrlimit(RLIMIT_FSIZE, &nothing);
        init();
        // Leaves without running the exit handlers copied from the test program. The status is 0
        // only when both kinds of save are refused.
        _exit(config_may_save() || highscores_may_save() ? 1 : 0);
    }
    // With the parent's write end closed, a child that said nothing makes the read return at once
    // instead of waiting.
    close(said[1]);
    int status = -1;
    waitpid(child, &status, 0);
    // A child ended by a signal fails here as well.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Filled with zeros and read one byte short, so the text always has its end mark.
    char text[512] = {};
    [[maybe_unused]] const ssize_t got = read(said[0], text, sizeof text - 1);
    close(said[0]);
    EXPECT_EQ(std::string(text), "The saves folder " + game + "Saves cannot be written (" + std::strerror(EFBIG) +
                                     "): this run saves no settings and no scores\n");
}

// No sound device this run: the game plays silent, and the file keeps the
// player's choice; a choice made on the options screen is saved as made.
TEST_F(SettingsFile, SoundOffForWantOfADeviceIsNotSaved)
{
    // SDL finds no driver of this name, so opening the sound fails on any machine.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    read("R 1 C 1 S 1 M 1 V 10 L 0 A 1 C 0 Z 1");
    EXPECT_EQ(game_sounds_load(), -1);
    EXPECT_EQ(g_setting_sound_system, 0);
    ASSERT_EQ(config_write(), 0);
    // The global is 0 by now, yet the file must still hold the 1 it was read with.
    EXPECT_NE(file_bytes(g_config_path).find("CARTESON 1\r\n"), std::string::npos) << file_bytes(g_config_path);
    // SDL's dummy driver opens without any hardware, so this load succeeds.
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    ASSERT_EQ(game_sounds_load(), 1);
    game_sounds_free();  // the player turns the sound system off
    // The same 0 as after the failed load, but now the device worked, so it counts as the player's
    // choice and is saved.
    g_setting_sound_system = 0;
    ASSERT_EQ(config_write(), 0);
    EXPECT_NE(file_bytes(g_config_path).find("CARTESON 0\r\n"), std::string::npos) << file_bytes(g_config_path);
}

TEST_F(SettingsFile, WriteThenReadKeepsEveryValue)
{
    // Language 2 is kept on reading only if its text file exists; otherwise it would come back as
    // 0.
    write("data/Textes2.txt", "\"END\"");
    // All but the sound value differ from the defaults, so a setting lost on the way shows up.
    const Values stored{3, 0, 1, 0, 7, 2, 1, 1, 0};
    g_setting_resolution = stored.resolution;
    g_setting_sound_system = stored.sound_system;
    g_setting_sound = stored.sound;
    g_setting_music = stored.music;
    g_setting_volume = stored.volume;
    g_setting_language = stored.language;
    g_setting_3d_off = 1;
    g_setting_collision = 1;
    g_setting_glow = 0;
    ASSERT_EQ(config_write(), 0);
    // Wipes the globals, so that the values compared can only have come from the file.
    settings_set_defaults();
    config_read();
    EXPECT_EQ(current(), stored);
}

TEST_F(SettingsFile, MissingFileGivesDefaults)
{
    std::filesystem::remove(start_ + "/G/Saves/config.txt");
    // Must come back as 10: a missing file resets the values instead of leaving them as they were.
    g_setting_volume = 2;
    config_read();
    EXPECT_EQ(current(), (Values{1, 1, 1, 1, 10, 0, 0, 0, 1}));
}

}  // namespace
