#include <gtest/gtest.h>
#include <unistd.h>

#include "uninstaller/ways/TrustedWay.h"
#include "uninstaller/files/WriteAccess.h"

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

// A folder of lena's (rwxrwxr-x) whose group may write it is as safe as one only she may write
// while that group holds no user but her: no other member, nobody else's primary group. Who
// else may write it is named, with every user the group holds.
TEST(WriteAccess, AGroupThatHoldsNoUserButTheOwnerLetsNobodyElseWrite)
{
    struct Case
    {
        const char* name;
        void (*change)(Accounts& accounts);
        gid_t group;
        const char* others; // empty: nobody else may write
    };
    const Case cases[] = {
        {"her private group", [](Accounts&) {}, 2001, ""},
        {"her private group naming her alone as member", [](Accounts& a) { a.groups[1].members = {"lena"}; }, 2001,
         ""},
        {"a group with another member", [](Accounts& a) { a.groups[1].members = {"lena", "piet"}; }, 2001,
         "the group lena, which holds piet"},
        {"a group that is another user's primary group", [](Accounts& a) { a.users[2].group = 2001; }, 2001,
         "the group lena, which holds piet"},
        {"her primary group under another name", [](Accounts& a) { a.groups[1].name = "staff"; }, 2001, ""},
        {"a second entry of the group with another member",
         [](Accounts& a) { a.groups.push_back({"lena", 2001, {"piet"}}); }, 2001, "the group lena, which holds piet"},
        {"a second entry of the group under another name, holding nobody",
         [](Accounts& a) { a.groups.push_back({"guests", 2001, {}}); }, 2001, ""},
        {"a group nobody is in, not hers", [](Accounts& a) { a.groups.push_back({"staff", 50, {}}); }, 50, ""},
        {"a group that names no user but lists members",
         [](Accounts& a) { a.groups.push_back({"staff", 50, {"olaf", "ines"}}); }, 50,
         "the group staff, which holds ines and olaf"},
        {"a group nobody lists", [](Accounts&) {}, 4000, "the group 4000, which no group entry names"},
        {"a shared group", [](Accounts&) {}, 29, "the group audio, which holds piet"},
        {"an owner the database does not know, whose group holds nobody",
         [](Accounts& a) { a.users.erase(a.users.begin() + 1); }, 2001, ""},
        // A member is named, not numbered: a second user of her name is one too.
        {"a second user with her name, though her group names her alone",
         [](Accounts& a) {
             a.groups[1].members = {"lena"};
             a.users.push_back({"lena", 2003, 2003});
         },
         2001, "the group lena, which holds lena"},
        {"databases that may not list every entry", [](Accounts& a) { a.complete = false; }, 2001,
         "the group 2001, whose members this system cannot list in full (/etc/nsswitch.conf names a source that may "
         "not list them all)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts = LenasSystem();
        c.change(accounts);
        struct stat status = {};
        status.st_mode = S_IFDIR | 0775;
        status.st_uid = 2001;
        status.st_gid = c.group;

        EXPECT_EQ(WriteAccess::OthersWho(status, false, accounts, 2001), c.others);
    }
}

// Whether a folder of root's may be passed, and whether an entry may be made in it, by its
// group, its mode (sticky or not) and who its group holds: the rule root's install judges
// every folder on its way by (brevane-judge-way), as the uninstaller does.
TEST(WriteAccess, RootsFolderIsJudgedByItsGroupModeAndWhoTheGroupHolds)
{
    using TrustedWay::Making;
    // Neither root nor whoever runs the test, who are the trusted owners.
    const uid_t Another = ::geteuid() == 2002 ? 2003 : 2002;
    struct Case
    {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::vector<std::string> staff; // the members of the group staff (50)
        Making making;
        const char* fault; // a part of the words; empty: no fault
    };
    const Case cases[] = {
        {"only root may write", 0, 0, 0755, {}, Making::Entries, ""},
        {"root's group, which holds nobody, may write", 0, 0, 0775, {}, Making::Entries, ""},
        {"2775 root:staff, staff holding nobody", 0, 50, 02775, {}, Making::Entries, ""},
        {"2775 root:staff, staff holding two users", 0, 50, 02775, {"piet", "lena"}, Making::Nothing,
         "may be written by others than its owner: the group staff, which holds lena and piet"},
        {"anyone may write", 0, 0, 0777, {}, Making::Nothing, "may be written by others than its owner: everyone"},
        {"anyone may write, sticky, passed", 0, 0, 01777, {}, Making::Nothing, ""},
        {"anyone may write, sticky, an entry to be made there", 0, 0, 01777, {}, Making::Entries,
         "everyone (it is sticky, but another user could make an entry there before this one)"},
        {"staff holding a user may write, sticky, passed", 0, 50, 01775, {"piet"}, Making::Nothing, ""},
        {"another user's", Another, 2002, 0755, {}, Making::Nothing, "belongs to the user"},
        {"another user's, sticky", Another, 0, 01777, {}, Making::Nothing, "belongs to the user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts = LenasSystem();
        accounts.groups.push_back({"staff", 50, c.staff});
        struct stat status = {};
        status.st_mode = S_IFDIR | c.mode;
        status.st_uid = c.owner;
        status.st_gid = c.group;

        const QString fault = TrustedWay::FolderFault(status, false, accounts, c.making, 0);

        if (*c.fault == '\0')
            EXPECT_EQ(fault.toStdString(), "");
        else
            EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << fault.toStdString();
    }
}

// Who may write is judged from the side of the user who writes there: a 2775 root:staff folder
// whose group holds that user (as /usr/local was made so that its members install without
// sudo) is his to write into, as only root and he may change it, while root, judging it, finds
// him among the others, and so does every other member, and any other member counts for him.
TEST(WriteAccess, AFolderOnlyRootAndTheUserJudgingMayChangeIsTheirsToWriteInto)
{
    using TrustedWay::Making;
    struct Case
    {
        const char* name;
        std::vector<std::string> staff;
        uid_t judge;
        const char* fault; // a part of the words; empty: no fault
    };
    const Case cases[] = {
        {"staff holding lena, judged by lena", {"lena"}, 2001, ""},
        {"staff holding lena, judged by root", {"lena"}, 0, "the group staff, which holds lena"},
        {"staff holding lena, judged by piet", {"lena"}, 2002, "the group staff, which holds lena"},
        {"staff holding lena and piet, judged by lena", {"lena", "piet"}, 2001, "the group staff, which holds piet"},
        {"staff holding root and lena, judged by lena", {"root", "lena"}, 2001, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Accounts accounts = LenasSystem();
        accounts.groups.push_back({"staff", 50, c.staff});
        struct stat status = {};
        status.st_mode = S_IFDIR | 02775;
        status.st_uid = 0;
        status.st_gid = 50;

        const QString fault = TrustedWay::FolderFault(status, false, accounts, Making::Entries, c.judge);

        if (*c.fault == '\0')
            EXPECT_EQ(fault.toStdString(), "");
        else
            EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << fault.toStdString();
    }
}

// With an access control list the group's bits are its mask: where they let write, anyone the
// list names may, whoever the group holds; where they do not, nobody it names may.
TEST(WriteAccess, AnAccessControlListWhoseMaskLetsWriteCountsAsOthersWriting)
{
    struct stat status = {};
    status.st_mode = S_IFDIR | 0775;
    EXPECT_EQ(WriteAccess::OthersWho(status, true, LenasSystem(), 0), "whoever its access control list names");
    status.st_mode = S_IFDIR | 0755;
    EXPECT_EQ(WriteAccess::OthersWho(status, true, LenasSystem(), 0), "");
}

// A member that a directory service holds is not among the local files: the databases are
// believed only when every source the C library looks them up in lists every entry, the
// supplementary groups a login gets (initgroups) and those newgrp lets join (gshadow) among them, read as the C library reads the
// file: the last line of a database counts, its name ends at a colon or a blank, and a
// source's name at a blank or an action's "[".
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
        {"passwd: files\ngroup: files\ninitgroups: files\n", true},
        {"passwd: files\ngroup: files ldap\n", false},
        {"passwd: files\ngroup: sss files\n", false},
        {"passwd: files\ngroup: compat\n", false},
        {"passwd: files\ngroup: files [ SUCCESS=return ] winbind\n", false},
        {"passwd: files\ngroup:sss\n", false},
        {"passwd: files\ngroup : sss\n", false},
        {"passwd: files\ngroup sss\n", false},
        {"passwd: files\n  group: files sss\n", false},
        {"passwd: files\ngroup: files\ngroup: ldap\n", false},
        {"passwd: files\ngroup: files [NOTFOUND=return]ldap\n", false},
        {"passwd: files\ngroup: files [NOTFOUND=return ldap\n", false},
        {"passwd: files\ngroup: files\ninitgroups: sss\n", false},
        {"passwd:ldap\ngroup: files\n", false},
        {"passwd: files\ngroup: files\ngshadow: files\n", true},
        {"passwd: files\ngroup: files\ngshadow: ldap\n", false}, // newgrp asks it whom to let in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        EXPECT_EQ(WriteAccess::ListsEveryMembership(c.configuration), c.listsEvery);
    }
}

} // namespace

// A group the group file shows empty still holds whoever the shadow group file lets join it:
// an administrator named there adds himself with gpasswd, a member named there only gets in
// with newgrp, and so does whoever knows a group password. A 2775 folder of root's in such a
// group is the staff /usr/local an attacker can write.
TEST(WriteAccess, WhoTheShadowGroupFileLetsJoinCountsAsTheGroupsMembers)
{
    struct Case
    {
        const char* shadowGroups;
        const char* others; // empty: nobody else may write; null: the text is doubt
    };
    const Case cases[] = {
        {"staff:!::\n", ""},
        {"staff:*::\n", ""},
        {"staff:::\n", ""}, // no password: newgrp lets no one in
        {"staff:!:piet:\n", "the group staff, which holds piet"},
        {"staff:!::piet\n", "the group staff, which holds piet"},
        {"staff:!:olaf:piet,ines\n", "the group staff, which holds ines, olaf and piet"},
        {"staff:$6$salt$hash::\n", "the group staff, which holds whoever knows its password"},
        {"lena:!::\nstaff:!::\naudio:!:olaf:\n", ""},
        {"# made by hand\nstaff:!::\n", ""},
        {"staff:!:piet\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shadowGroups);
        Accounts accounts = LenasSystem();
        accounts.groups.push_back({"staff", 50, {}});
        if (!WriteAccess::AddWhoMayJoin(c.shadowGroups, accounts.groups)) {
            EXPECT_EQ(c.others, nullptr) << "the shadow group file was taken as doubt";
            continue;
        }
        ASSERT_NE(c.others, nullptr) << "a line the shadow group file cannot hold was believed";
        struct stat status = {};
        status.st_mode = S_IFDIR | 02775;
        status.st_uid = 0;
        status.st_gid = 50;
        EXPECT_EQ(WriteAccess::OthersWho(status, false, accounts, 0), c.others);
    }
}
