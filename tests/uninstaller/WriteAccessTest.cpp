#include <gtest/gtest.h>

#include "uninstaller/shared/WriteAccess.h"

namespace {

using WriteAccess::Accounts;

// The user lena (2001) with her own group, beside the user piet (2002) with his: every case
// changes one thing of it.
Accounts LenasSystem()
{
    return {true,
            {{"root", 0, 0}, {"lena", 2001, 2001}, {"piet", 2002, 2002}},
            {{"root", 0, {}}, {"lena", 2001, {}}, {"piet", 2002, {}}, {"audio", 29, {"lena", "piet"}}}};
}

// A folder of lena's whose group may write it is as safe as one only she may write only while
// that group lets nobody else in.
TEST(WriteAccess, OnlyTheOwnersOwnGroupCountsAsTheOwner)
{
    struct Case
    {
        const char* name;
        void (*change)(Accounts& accounts);
        gid_t group;
        bool isPrivate;
    };
    const Case cases[] = {
        {"her private group", [](Accounts&) {}, 2001, true},
        {"her private group naming her alone as member", [](Accounts& a) { a.groups[1].members = {"lena"}; }, 2001,
         true},
        {"a group with another member", [](Accounts& a) { a.groups[1].members = {"lena", "piet"}; }, 2001, false},
        {"a group that is another user's primary group", [](Accounts& a) { a.users[2].group = 2001; }, 2001, false},
        {"a group whose name differs from hers", [](Accounts& a) { a.groups[1].name = "staff"; }, 2001, false},
        {"a second entry of the group with another member",
         [](Accounts& a) { a.groups.push_back({"lena", 2001, {"piet"}}); }, 2001, false},
        {"a second entry of the group under another name",
         [](Accounts& a) { a.groups.push_back({"guests", 2001, {}}); }, 2001, false},
        {"not her primary group, though named and held as hers",
         [](Accounts& a) { a.groups.push_back({"lena", 3000, {}}); }, 3000, false},
        {"a group nobody lists", [](Accounts&) {}, 4000, false},
        {"a shared group", [](Accounts&) {}, 29, false},
        {"an owner the database does not know", [](Accounts& a) { a.users.erase(a.users.begin() + 1); }, 2001, false},
        {"databases that may not list every entry", [](Accounts& a) { a.complete = false; }, 2001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts = LenasSystem();
        c.change(accounts);

        EXPECT_EQ(WriteAccess::IsPrivateGroup(c.group, 2001, accounts), c.isPrivate);
    }
}

// A member that a directory service holds is not among the local files: the database is
// believed only when every source it is looked up in lists every entry.
TEST(WriteAccess, OnlyDatabasesThatListEveryEntryAreBelieved)
{
    struct Case
    {
        const char* configuration;
        bool listsEvery;
    };
    const Case cases[] = {
        {"passwd: files systemd\ngroup: files systemd\n", true},
        {"passwd:\tfiles\ngroup:   files [NOTFOUND=return] systemd # local only\n", true},
        {"# group: ldap\npasswd: files\n", true}, // no line for group: the local files
        {"", true},
        {"passwd: files\ngroup: files ldap\n", false},
        {"passwd: files\ngroup: sss files\n", false},
        {"passwd: files\ngroup: compat\n", false},
        {"passwd: files\ngroup: files [ SUCCESS=return ] winbind\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        EXPECT_EQ(WriteAccess::ListsEveryEntry(c.configuration, "passwd")
                      && WriteAccess::ListsEveryEntry(c.configuration, "group"),
                  c.listsEvery);
    }
}

} // namespace
