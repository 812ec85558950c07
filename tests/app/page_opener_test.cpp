#include "app/page_opener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/troubleshooting_page.h"
#include "tests/app/front_end_files_fixture.h"

namespace {

std::vector<std::string> g_opened;

class PageOpener : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_opened.clear();
        g_page_open_hook = [](const char* uri) { g_opened.push_back(uri); };
        unsetenv("GAME_NO_BROWSER");
        scratch_.write("html/index.html", "<html></html>");
        scratch_.write("html/sub/Page.HTM", "<html></html>");
        scratch_.write("html/notes.txt", "text");
        scratch_.write("secret.html", "<html></html>");
        std::filesystem::create_directories(scratch_.path() + "/html/folder.html");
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
    scratch_.write("html/a b%\xe9.html", "<html></html>");
    ASSERT_EQ(page_open_file("html/a b%\xe9.html"), 1);
    EXPECT_EQ(g_opened.back(), "file://" + scratch_.path() + "/html/a%20b%25%E9.html");
}

TEST(TroubleshootingPage, NamesTheAdapterTwiceEscaped)
{
    ScratchFolder scratch;
    const std::string path = scratch.path() + "/troubleshooting.html";
    ASSERT_EQ(troubleshooting_write(path.c_str()), 0);
    const std::string page = file_bytes(path);
    const std::string adapter = display_adapter_name();
    EXPECT_LE(adapter.size(), 127u);
    const std::string shown = "<i>" + adapter + "</i>";
    const size_t first = page.find(shown);
    ASSERT_NE(first, std::string::npos) << page;
    EXPECT_NE(page.find(shown, first + 1), std::string::npos);
    EXPECT_EQ(troubleshooting_write((scratch.path() + "/no/such/folder/t.html").c_str()), -1);
    EXPECT_EQ(html_escaped("A<&>\"B"), "A&lt;&amp;&gt;&quot;B");
}

}  // namespace
