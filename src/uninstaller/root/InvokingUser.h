#pragma once

#include <QString>
#include <string>
#include <sys/types.h>
#include <vector>

// The user who started the uninstaller through sudo or pkexec, or from a terminal of their
// own: the one its user's part becomes. Taken from SUDO_UID and SUDO_GID, else
// PKEXEC_UID, else the owner of the controlling terminal (a root shell from su runs on the
// terminal the user logged in on); none of them known, there is nobody to become.
class InvokingUser
{
public:
    enum class Source
    {
        None,
        Sudo,
        Pkexec,
        Terminal
    };

    Source source = Source::None;
    uid_t user = 0;
    gid_t group = 0;
    // The user's groups, as the user database lists them (LookUpGroups).
    std::vector<gid_t> groups;
    // The user's name and home folder, as the user database has them (LookUpGroups); empty
    // when the user has no entry there.
    std::string name;
    std::string home;

    // From the variables' values (null when not set) and the terminal's owner (-1 when
    // there is no controlling terminal). A value that is no user id counts as not set.
    static InvokingUser Find(const char* sudoUser, const char* sudoGroup, const char* pkexecUser, long terminalOwner);
    // The owner of this process's controlling terminal, when that is not root: the terminal
    // itself, found among the standard streams by its device and by the kernel's word that
    // it is this session's (another instance of the terminals' file system has terminals of
    // the same numbers); -1 when it has none, when root owns it, or when no standard stream is
    // that terminal (its owner cannot be told then: /dev/tty stands for it, but is a node of
    // root's).
    static long TerminalOwner();

    // The user's group (when sudo did not name it), groups, name and home, from the user database.
    void LookUpGroups();
    // Becomes the user wholly, in a process about to start the user's part: the groups,
    // the group and the user, each checked, no way back to root and a session keyring of
    // the user's own. False when any step
    // failed (nothing may run then). Calls only the system, as a child of a fork should.
    bool Become() const;

    // Who it is and where that came from, for a message.
    QString Describe() const;
};
