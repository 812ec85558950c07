/*
 * Sends score records to a loopback server inside the test process and checks what arrives, byte
 * by byte. A test builds settings with settings_for, submits through score_submit_with or the
 * background sender, then takes the raw bytes from the server, undoes the scramble with the same
 * key and compares the tab-separated fields. The other tests check the scramble, the machine
 * identifier, its stored file and the loading of settings. g_score_settings and the lookup hook
 * belong to the whole process, so the tests that change them put them back at the end.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/score_connection.h"
#include "app/score_record.h"
#include "tests/app/loopback_score_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using Behaviour = LoopbackScoreServer::Behaviour;

// Seven characters, the length that unscramble steps through with its modulo 7.
const std::string TEST_KEY = "k3Y!z9Q";

// Gives settings that can send. Fields not set here keep their defaults, which is why the records
// below carry the login "qevtcp" without naming it.
ScoreServerSettings settings_for(int port, const std::string& host = "127.0.0.1")
{
    ScoreServerSettings settings;
    settings.host = host;
    settings.password = "ab123456";
    settings.key = TEST_KEY;
    settings.port = port;
    settings.connect_timeout_ms = 300;
    settings.send_timeout_ms = 1000;
    return settings;
}

// Only a hang takes this long: every failure ends at the settings' timeouts
// (300 ms to connect, a second to send or read), well within it.
constexpr double HANG_S = 10.0;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An empty field between two tabs is kept, but getline gives nothing after a final tab: "a\t\tb"
// makes three fields and "a\t" only one.
std::vector<std::string> split_tabs(const std::string& text)
{
    std::vector<std::string> fields;
    std::stringstream stream(text);
    std::string field;
    while (std::getline(stream, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Checks the wire form and returns the unscrambled text.
std::string unscramble(const std::string& wire)
{
    EXPECT_GE(wire.size(), 4u);
    // The last four bytes are the sum; what comes before them is scrambled text.
    const size_t n = wire.size() - 4;
    uint32_t sum = 0;
    std::string text(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<uint8_t>(wire[i]);
        // The sum covers the bytes as sent, so it is taken before the key is removed.
        sum += byte;
        // The subtraction wraps modulo 256, undoing sums that passed 255: 0xFE plus '!' (0x21) is
        // sent as 0x1F, and 0x1F - 0x21 gives 0xFE again.
        text[i] = static_cast<char>(byte - static_cast<uint8_t>(TEST_KEY[i % 7]));
    }
    // The sum is stored low byte first: 86 01 00 00 reads as 0x186.
    uint32_t stored = 0;
    for (int b = 0; b < 4; ++b)
        stored |= static_cast<uint32_t>(static_cast<uint8_t>(wire[n + b])) << (8 * b);
    EXPECT_EQ(stored, sum);
    return text;
}

TEST(ScoreRecord, RecordsArriveScrambledWithTheirSum)
{
    struct Case {
        const char* name;
        int score;
    };
    // "\xfe" scrambles past 255 with every key byte.
    const Case cases[] = {{"ABC9", 250001}, {"Z", 0}, {"\xfe\xff\xfd", 7}};
    LoopbackScoreServer server;
    const ScoreServerSettings settings = settings_for(server.port());
    for (const Case& c : cases)
        EXPECT_EQ(score_submit_with(settings, c.name, "EASY", c.score, 0), 1) << c.name;
    const std::vector<std::string> records = server.records(3);
    ASSERT_EQ(records.size(), 3u);
    // Records are matched to cases by index, so they must arrive in the order they were submitted.
    for (size_t i = 0; i < 3; ++i) {
        const std::string text = unscramble(records[i]);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const std::vector<std::string> fields = split_tabs(text);
        ASSERT_EQ(fields.size(), 8u);
        EXPECT_EQ(fields[1], "SQEV");
        EXPECT_EQ(fields[2], "qevtcp");
        EXPECT_EQ(fields[3], "ab123456");
        EXPECT_EQ(fields[4], cases[i].name);
        EXPECT_EQ(fields[5], "pxnm_orvinax");
        EXPECT_EQ(fields[6], "EASY");
        EXPECT_EQ(fields[7], std::to_string(cases[i].score));
        // Parsed as 64-bit, so that a number above 2147483647 fails this check of bit 31 instead
        // of making the parse throw.
        EXPECT_EQ((std::stoll(fields[0]) >> 31) & 1, 0);
    }
}

// Worked by hand: 0xFF + 1 wraps to 0x00, 0x01 + 2 is 0x03 and 0x80 + 3 is 0x83. Their sum, 0x86,
// follows in four bytes, low byte first, and then one zero byte.
TEST(ScoreRecord, ScrambleAppendsSumAndZero)
{
    const uint8_t bytes[] = {0xFF, 0x01, 0x80};
    const std::vector<uint8_t> out = score_scramble(bytes, 3, "\x01\x02\x03\x04\x05\x06\x07");
    const std::vector<uint8_t> expected = {0x00, 0x03, 0x83, 0x86, 0, 0, 0, 0};
    EXPECT_EQ(out, expected);
}

// h as the game computes it, in 64-bit arithmetic masked to 32 bits.
uint32_t reference_hash(const std::string& name)
{
    // Wide enough that the product cannot overflow before the mask. For "AB", 'A' gives (0 + 8) *
    // 64 = 512 and 'B' gives (512 + 9) * 64 = 0x8240, whose bits 8 to 14 are the 0x02 expected
    // below.
    int64_t h = 0;
    for (char c : name)
        h = ((h + (static_cast<signed char>(c) - 48) / 2) * 64) & 0xFFFFFFFF;
    return static_cast<uint32_t>(h);
}

TEST(ScoreRecord, MachineIdentifierBits)
{
    EXPECT_EQ(score_machine_id_from(0xABCDE, 0x4, ""), (0x4 << 20) | 0xABCDE);
    EXPECT_EQ(static_cast<uint32_t>(score_machine_id_from(0, 0, "AB")) >> 24, 0x02u);
    // Twenty letters push the hash past 32 bits many times over; the second name has bytes from
    // 0x80 up, which count as negative.
    for (const std::string& name : {std::string("abcdefghijklmnopqrst"), std::string("\x80\xff\xc3\xa9zz")}) {
        // The low 20 bits come from the first argument (0xF12345 leaves 0x12345), the second
        // starts at bit 20, and seven bits of the hash start at bit 24.
        const uint32_t expected = (0x4u << 20) | (((reference_hash(name) & 0x7F00) >> 8) << 24) | 0x12345;
        EXPECT_EQ(static_cast<uint32_t>(score_machine_id_from(0xF12345, 0x4, name.c_str())), expected);
    }
    // Bit 31 stays clear even with all bits set in both numbers, so the identifier is not
    // negative.
    EXPECT_GE(score_machine_id_from(0xFFFFFFFF, 0xFFFFFFFF, "~~~~~~~~"), 0);
}

TEST(ScoreRecord, InstallIdIsKeptPrivatelyInTheSavesFolder)
{
    // The process id in the name keeps test runs going on at the same time apart.
    const std::string folder = std::filesystem::temp_directory_path() / ("score-id-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Another copy's temporary of a fixed name would stand in the way.
    std::filesystem::create_directories(folder + "/install_id.tmp");
    const int first = score_machine_id(folder + "/");
    EXPECT_EQ(score_machine_id(folder + "/"), first);
    struct stat info = {};
    ASSERT_EQ(stat((folder + "/install_id").c_str(), &info), 0);
    // Exactly read and write for the owner, whatever the umask.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) entries++;
    EXPECT_EQ(entries, 2);  // install_id and the folder: no temporary left
    std::filesystem::remove_all(folder);
}

TEST(ScoreRecord, NotConfiguredSendsNothing)
{
    LoopbackScoreServer server;
    ScoreServerSettings no_host = settings_for(server.port(), "");
    ScoreServerSettings no_password = settings_for(server.port());
    no_password.password.clear();
    ScoreServerSettings short_key = settings_for(server.port());
    short_key.key = "abc";
    for (const ScoreServerSettings& settings : {no_host, no_password, short_key})
        EXPECT_EQ(score_submit_with(settings, "ABC", "EASY", 10, 0), 0);
    // These settings are complete; the last argument, 1 instead of 0, is what stops the record.
    EXPECT_EQ(score_submit_with(settings_for(server.port()), "ABC", "EASY", 10, 1), 0);
    // A result of 0 could also come from a failed connection, so the server's count shows that
    // none was tried.
    EXPECT_EQ(server.connections(), 0);
}

TEST(ScoreRecord, SettingsFromFileAndEnvironment)
{
    const std::string folder = std::filesystem::temp_directory_path() / ("score-ini-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/scoreserver.ini")
        << "[Server]\r\nHost=scores.example\r\nPassword=xy000001\r\nKey=abcdefg\r\nGame=other\r\n";
    // Set before the load and different from the file's Host, to show that the environment wins.
    // The login and port are in neither place and must come out as defaults.
    setenv("GAME_SCORE_HOST", "127.0.0.9", 1);
    score_settings_load((folder + "/").c_str());
    unsetenv("GAME_SCORE_HOST");
    EXPECT_EQ(g_score_settings.host, "127.0.0.9");
    EXPECT_EQ(g_score_settings.password, "xy000001");
    EXPECT_EQ(g_score_settings.key, "abcdefg");
    EXPECT_EQ(g_score_settings.game_id, "other");
    EXPECT_EQ(g_score_settings.login, "qevtcp");
    EXPECT_EQ(g_score_settings.port, 4242);
    std::filesystem::remove_all(folder);
    g_score_settings = ScoreServerSettings();
}

// A lookup hook that finds no name, so "no.such.host" fails at once without asking the network.
bool unknown_host(const char*, in_addr*)
{
    return false;
}

// Every failure ends, with its result: none waits on a peer that never
// answers, accepts or stops sending.
TEST(ScoreRecord, FailuresEndWithinTheirBounds)
{
    struct Case {
        const char* what;
        Behaviour behaviour;
        const char* host;
        bool fallback;
        int expected; // -1: either result
        bool arrives;
    };
    // "Never reads" still gives 1, because a record this short fits in the socket buffers. "Closes
    // at once" can end either way, depending on whether the close or the send comes first.
    const Case cases[] = {
        {"refused host, fallback accepts", Behaviour::Record, "127.0.0.2", true, 1, true},
        {"unknown name, fallback accepts", Behaviour::Record, "no.such.host", true, 1, true},
        {"full accept queue", Behaviour::NeverAccept, "127.0.0.1", false, 0, false},
        {"never reads", Behaviour::NeverRead, "127.0.0.1", false, 1, false},
        {"closes at once", Behaviour::CloseAtOnce, "127.0.0.1", false, -1, false},
        {"junk answer", Behaviour::SendJunk, "127.0.0.1", false, 1, true},
        {"oversized answer", Behaviour::SendFlood, "127.0.0.1", false, 1, true},
    };
    net_set_lookup_hook(unknown_host);
    for (const Case& c : cases) {
        // A new server for each case, so that no record or waiting connection carries over.
        LoopbackScoreServer server(c.behaviour);
        ScoreServerSettings settings = settings_for(server.port(), c.host);
        if (c.fallback)
            settings.fallback = "127.0.0.1";
        const auto start = Clock::now();
        const int result = score_submit_with(settings, "ABC9", "EASY", 250001, 0);
        EXPECT_LT(seconds_since(start), HANG_S) << c.what;
        if (c.expected >= 0) {
            EXPECT_EQ(result, c.expected) << c.what;
        }
        if (c.arrives) {
            const std::vector<std::string> records = server.records(1);
            ASSERT_EQ(records.size(), 1u) << c.what;
            EXPECT_EQ(split_tabs(unscramble(records[0])).size(), 8u) << c.what;
        }
    }
    net_set_lookup_hook(nullptr);


    // A port nothing listens on: bound once, then closed.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, so the system picks a free one and getsockname tells which.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    const auto start = Clock::now();
    EXPECT_EQ(score_submit_with(settings_for(ntohs(address.sin_port)), "ABC9", "EASY", 1, 0), 0);
    EXPECT_LT(seconds_since(start), HANG_S);
}

TEST(ScoreRecord, BackgroundSenderNeverBlocksTheFrame)
{
    {
        // The sender stuck connecting for a minute: a further record is only
        // queued, and the stop gives up on it after its own two seconds;
        // waiting on the connection would take the minute.
        LoopbackScoreServer stuck(Behaviour::NeverAccept);
        g_score_settings = settings_for(stuck.port());
        g_score_settings.connect_timeout_ms = 60000;
        score_submit_background("ABC9", "EASY", 1, 0);
        // Gives the sender time to take up the first record and be inside its connect.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto start = Clock::now();
        score_submit_background("ABC9", "EASY", 2, 0);
        EXPECT_LT(seconds_since(start), HANG_S);
        const auto stop_start = Clock::now();
        score_sender_stop(2000);
        EXPECT_LT(seconds_since(stop_start), HANG_S);
    }
    // Submitting after a stop must start the sender again.
    LoopbackScoreServer server;
    g_score_settings = settings_for(server.port());
    score_submit_background("DEF", "EASY", 42, 0);
    const std::vector<std::string> records = server.records(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(split_tabs(unscramble(records[0]))[4], "DEF");
    score_sender_stop(2000);
    g_score_settings = ScoreServerSettings();
}

} // namespace
