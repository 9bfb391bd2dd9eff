/*
 * Checks how the home, data, config and state directories are chosen from environment variables
 * and the user database. eng::userDirs() takes the variable lookup and the database's home as
 * arguments, so each table row describes a whole environment and the real one is left out.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/system/paths.h"

namespace {

TEST(UserDirs, FollowTheBaseDirectoryRules) {
    struct Case {
        const char* name;
        // A name missing here is an unset variable, which is not the same case as one set to an
        // empty string.
        std::map<std::string, std::string> env;
        const char* account;  // the user database's home
        const char* home;
        // True only when HOME itself was used, and false both for the database's home and for no
        // home at all.
        bool fromEnvironment;
        // An absolute variable is taken as it stands, so "/c/" keeps its slash, and each one works
        // without the others. With no home the defaults stay empty: joining them to an empty home
        // would give "/.config" at the root.
        const char *data, *config, *state;
    } cases[] = {
        {"defaults under HOME",
         {{"HOME", "/home/p"}},
         "/home/db",
         "/home/p",
         true,
         "/home/p/.local/share",
         "/home/p/.config",
         "/home/p/.local/state"},
        {"absolute variables win",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c/"}, {"XDG_STATE_HOME", "/s"}},
         "",
         "/home/p",
         true,
         "/d",
         "/c/",
         "/s"},
        {"relative variables are ignored",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "./c"}, {"XDG_STATE_HOME", "~/s"}},
         "",
         "/home/p",
         true,
         "/home/p/.local/share",
         "/home/p/.config",
         "/home/p/.local/state"},
        {"empty variables are ignored",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}},
         "",
         "/home/p",
         true,
         "/home/p/.local/share",
         "/home/p/.config",
         "/home/p/.local/state"},
        {"no HOME: the user database",
         {},
         "/home/db",
         "/home/db",
         false,
         "/home/db/.local/share",
         "/home/db/.config",
         "/home/db/.local/state"},
        {"relative HOME: the user database",
         {{"HOME", "p"}},
         "/home/db",
         "/home/db",
         false,
         "/home/db/.local/share",
         "/home/db/.config",
         "/home/db/.local/state"},
        {"no home at all", {}, "", "", false, "", "", ""},
        {"no home, but an absolute variable", {{"XDG_DATA_HOME", "/d"}}, "relative", "", false, "/d", "", ""},
    };
    for (const Case& c : cases) {
        auto getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            // The pointer leads into the row's own map, which outlives the call below.
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        // The database's home must be absolute just as HOME must: the last row's "relative" counts
        // as no home.
        eng::UserDirs d = eng::userDirs(getenv, c.account);
        EXPECT_EQ(d.home, c.home) << c.name;
        EXPECT_EQ(d.homeFromEnvironment, c.fromEnvironment) << c.name;
        EXPECT_EQ(d.data, c.data) << c.name;
        EXPECT_EQ(d.config, c.config) << c.name;
        EXPECT_EQ(d.state, c.state) << c.name;
    }
}

}  // namespace
