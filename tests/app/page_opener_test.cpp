/*
 * Checks two front-end jobs in a throwaway folder on the real file system: opening a local HTML
 * page in the browser, and generating the troubleshooting page. In most of the opening tests a
 * hook records the URI instead of launching anything, so the assertions read g_opened. One test
 * clears the hook and lets a fake xdg-open, launched from a forked child, report the signal state
 * it was given. The code under test is mostly given relative paths, so the scratch folder has to
 * be entered before it is called.
 */
#include "app/page_opener.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/troubleshooting_page.h"
#include "platform/window/process_streams.h"
#include "platform/window/termination_signal.h"
#include "tests/app/file_events.h"
#include "tests/app/front_end_files_fixture.h"

namespace {

// Global because the hook lambda captures nothing and so can reach no fixture member.
std::vector<std::string> g_opened;

class PageOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_opened.clear();
        g_page_open_hook = [](const char* uri) { g_opened.push_back(uri); };
        // A value inherited from the shell could keep pages from opening, as a value of 1 does in
        // the switched-off test.
        unsetenv("GAME_NO_BROWSER");
        scratch_.write("html/index.html", "<html></html>");
        // Stored as Page.HTM but asked for as sub\page.htm, so one case covers the backslash, the
        // letter case and the short extension.
        scratch_.write("html/sub/Page.HTM", "<html></html>");
        scratch_.write("html/notes.txt", "text");
        // Lies beside html, not in it: the cases that reach for it name a file that exists, so
        // their refusal cannot be put down to a missing file.
        scratch_.write("secret.html", "<html></html>");
        // A folder with a page's extension: the name alone must not be enough to open it.
        std::filesystem::create_directories(scratch_.path() + "/html/folder.html");
        // The link itself is inside html and its target outside, so a check of the path's text
        // alone would let it through.
        std::filesystem::create_symlink(scratch_.path() + "/secret.html", scratch_.path() + "/html/link.html");
        scratch_.enter();
    }
    void TearDown() override { g_page_open_hook = nullptr; }
    ScratchFolder scratch_;
};

TEST_F(PageOpener, OpensOnlyPagesInsideTheFolder)
{
    struct Case {
        const char* name;
        bool opened;
    };
    // Names are taken relative to html. That is why .\html\index.html is refused: it would mean
    // html/html/index.html, which does not exist.
    const Case cases[] = {
        {"index.html", true},        {".\\index.html", true},       {"./index.html", true},
        {"sub\\page.htm", true},     {".\\html\\index.html", false}, {"../secret.html", false},
        {"sub/../../secret.html", false}, {"/etc/passwd.html", false}, {"file:///x/index.html", false},
        {"http://host/index.html", false}, {"notes.txt", false},     {"missing.html", false},
        {"folder.html", false},      {"link.html", false},          {"", false},
    };
    for (const Case& c : cases) {
        g_opened.clear();
        EXPECT_EQ(page_open_in_folder("html", c.name), c.opened ? 1 : 0) << c.name;
        EXPECT_EQ(g_opened.size(), c.opened ? 1u : 0u) << c.name;
    }
    g_opened.clear();
    page_open_in_folder("html", "index.html");
    ASSERT_EQ(g_opened.size(), 1u);
    // The folder was passed as the relative "html", yet the URI must carry the absolute path.
    EXPECT_EQ(g_opened[0], "file://" + scratch_.path() + "/html/index.html");
}

TEST_F(PageOpener, NothingOpensWhenTheBrowserIsSwitchedOff)
{
    setenv("GAME_NO_BROWSER", "1", 1);
    EXPECT_EQ(page_open_in_folder("html", "index.html"), 0);
    EXPECT_TRUE(g_opened.empty());
    unsetenv("GAME_NO_BROWSER");
}

TEST_F(PageOpener, UriEscapesBytesOutsideThePathAlphabet)
{
    // \xe9 is a lone byte, not valid UTF-8, so escaping has to work byte by byte: the space
    // becomes %20, the percent sign %25 and the byte %E9, while the slashes stay.
    scratch_.write("html/a b%\xe9.html", "<html></html>");
    ASSERT_EQ(page_open_file("html/a b%\xe9.html"), 1);
    EXPECT_EQ(g_opened.back(), "file://" + scratch_.path() + "/html/a%20b%25%E9.html");
}

// The browser starts with the signals the game ignores for itself (a pipe
// nobody reads, a file size limit) back at their defaults, and with the
// mask the game was started with: the requests to end it blocks for itself
// unblocked, one it was started blocking still blocked, as another signal
// is: an xdg-open put first on the PATH says which signals it was started
// blocking and ignoring. The game runs in a child of its own.
TEST_F(PageOpener, TheBrowserStartsWithTheDefaultSignals)
{
    // One signal of each kind: SIGHUP is a request to end, SIGUSR1 is unrelated. Both are blocked
    // before the game's own setup, so both must reach the browser blocked.
    static constexpr int GIVEN_BLOCKED[] = {SIGHUP, SIGUSR1};
    g_page_open_hook = nullptr;
    const std::string bin = scratch_.path() + "/bin";
    // Not a shell script: the shell unblocks every signal as it starts.
    scratch_.write("bin/xdg-open", "#!/usr/bin/awk -f\nBEGIN { while ((getline line < \"/proc/self/status\") > 0) if "
                                   "(line ~ /^Sig(Blk|Ign):/) print line > \"" + bin + "/xdg-open.said\"; exit }\n");
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    // The watch starts before the fork, so the report cannot be closed before anyone is looking.
    // Waiting for the close rather than the creation means both lines are in it.
    FileEvents said(bin, IN_CLOSE_WRITE);
    const pid_t game = fork();
    if (game == 0) {
        sigset_t given;
        sigemptyset(&given);
        for (int number : GIVEN_BLOCKED) sigaddset(&given, number);
        // SIG_SETMASK replaces the whole mask, so nothing the test runner blocks leaks into the
        // expected value. It comes before the two setup calls, which must find this mask as the
        // one the game was started with.
        sigprocmask(SIG_SETMASK, &given, nullptr);
        process_streams_prepare();
        termination_signal_install();
        // _exit leaves the child without running the test program's exit handlers or flushing its
        // copied output buffers a second time.
        _exit(page_open_in_folder("html", "index.html") == 1 ? 0 : 1);
    }
    // Starts at -1 so that a failed waitpid also fails the check for 0, which stands for a normal
    // exit with code 0.
    int status = -1;
    waitpid(game, &status, 0);
    EXPECT_EQ(status, 0);
    const bool opened = said.next("xdg-open.said");
    // Put back before the ASSERT below, which returns from the test when it fails.
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(opened);
    const std::string lines = file_bytes(bin + "/xdg-open.said");
    const size_t ignored_at = lines.find("SigIgn:");
    ASSERT_EQ(lines.rfind("SigBlk:", 0), 0u) << lines;
    ASSERT_NE(ignored_at, std::string::npos) << lines;
    // Both labels are 7 characters long and a hexadecimal mask follows; stoull skips the tab in
    // between.
    const unsigned long long blocked = std::stoull(lines.substr(7), nullptr, 16);
    const unsigned long long ignored = std::stoull(lines.substr(ignored_at + 7), nullptr, 16);
    // Signal n is bit n - 1 of the mask: SIGPIPE, 13 on Linux, is 0x1000.
    for (int number : {SIGPIPE, SIGXFSZ}) EXPECT_EQ(ignored & (1ull << (number - 1)), 0u) << strsignal(number);
    unsigned long long given = 0;
    for (int number : GIVEN_BLOCKED) given |= 1ull << (number - 1);
    // Compares the whole mask, so a signal left blocked by the game's setup fails here as surely
    // as a given one that was lost.
    EXPECT_EQ(blocked, given) << lines;
}

TEST(TroubleshootingPage, TemplateKeepsItsSizeAndNamesTheAdapterTwiceEscaped)
{
    ScratchFolder scratch;
    scratch.enter();  // no data/html.ini: the default addresses
    struct Case {
        const char* description;
        const char* shown;
    };
    const Case cases[] = {{"", ""}, {"PCI 0x10de:0x1c82", "PCI 0x10de:0x1c82"}, {"A<&>\"B", "A&lt;&amp;&gt;&quot;B"}};
    for (const Case& c : cases) {
        const std::string page = troubleshooting_page_text(c.description);
        const std::string shown = std::string("<i>") + c.shown + "</i>";
        // The template has 2897 bytes, 4 of them the two "%s" marks that the escaped name
        // replaces. The last case escapes to 21 characters, so its page has 2893 + 42 = 2935
        // bytes.
        EXPECT_EQ(page.size(), 2897 - 4 + 2 * std::string(c.shown).size()) << c.description;
        const size_t first = page.find(shown);
        ASSERT_NE(first, std::string::npos) << c.description;
        EXPECT_NE(page.find(shown, first + 1), std::string::npos) << c.description;
        EXPECT_EQ(page.find("%s"), std::string::npos);
    }
    const std::string page = troubleshooting_page_text("x");
    EXPECT_NE(page.find("Trouble Shooting /  R&eacute;solution des probl&egrave;mes"), std::string::npos);
    EXPECT_NE(page.find("graphic card. <br>"), std::string::npos);
    EXPECT_NE(page.find("(KYRO&#8482; series)"), std::string::npos);

    const std::string path = scratch.path() + "/troubleshooting.html";
    ASSERT_EQ(troubleshooting_write(path.c_str()), 0);
    const std::string adapter = html_escaped(display_adapter_name());
    EXPECT_LE(std::string(display_adapter_name()).size(), 127u);
    EXPECT_EQ(file_bytes(path), troubleshooting_page_text(display_adapter_name()));
    EXPECT_EQ(file_bytes(path).size(), 2897 - 4 + 2 * adapter.size());
    // A missing parent folder is reported as -1, not created.
    EXPECT_EQ(troubleshooting_write((scratch.path() + "/no/such/folder/t.html").c_str()), -1);
}

TEST(TroubleshootingPage, LinkAddressesComeFromTheSettings)
{
    ScratchFolder scratch;
    scratch.write("data/html.ini", "[Html]\r\nFileName=index.html\r\n[TroubleShooting]\r\n"
                                   "Link1=https://one.example/\r\nLink6=https://six.example/?a=1&b=\"2\"\r\n");
    scratch.enter();
    const std::string page = troubleshooting_page_text("card");
    EXPECT_NE(page.find("<a href=\"https://one.example/\"> https://one.example/ </a>"), std::string::npos);
    // The address is escaped both in the href and in the visible text; a bare quote would end the
    // attribute early.
    const std::string six = "https://six.example/?a=1&amp;b=&quot;2&quot;";
    EXPECT_NE(page.find("<a href=\"" + six + "\"> " + six + " </a>"), std::string::npos);
    EXPECT_EQ(page.find("nvidia"), std::string::npos);
    EXPECT_NE(page.find("https://www.amd.com/en/support"), std::string::npos);  // Link2 keeps its default
}

}  // namespace
