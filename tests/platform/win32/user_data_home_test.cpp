// The user data folder by the XDG base-directory rules.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/win32/user_data_home.h"

namespace {

// Sets or unsets a variable for the test's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(UserDataHome, FollowsTheXdgRulesAndNeverTmp)
{
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    const std::string database_home = std::string(entry->pw_dir) + "/.local/share";
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/player", "/data/xdg"},
        {"relative/xdg", "/home/player", "/home/player/.local/share"},  // a relative one is ignored
        {"", "/home/player", "/home/player/.local/share"},
        {nullptr, nullptr, database_home},  // no HOME: the password database
        {nullptr, "", database_home},
        {nullptr, "relative/home", database_home},
    };
    for (const Case& c : cases) {
        ScopedVariable xdg("XDG_DATA_HOME", c.xdg);
        ScopedVariable home("HOME", c.home);
        std::string why;
        EXPECT_EQ(xdg_data_home(&why), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
        EXPECT_EQ(why, "");
    }
}

}  // namespace
