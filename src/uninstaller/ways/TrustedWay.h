#pragma once

#include <QString>
#include <string>
#include <sys/stat.h>

#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/files/WriteAccess.h"

// Where the uninstaller may act with its rights: only in folders that nobody but root (and
// the user it runs as, when that is not root) can change. A user who may add, remove or
// rename entries of a folder can swap what lies below it for something else at any moment,
// between any check and any deletion; so such a folder is never passed, and what lies
// below it is left alone.
//
// A folder may be passed when it belongs to root (or to this process's user) and nobody else
// may write it (WriteAccess: the owner's private group may). A sticky folder that
// others may write, such as /tmp, may be passed too: nobody may rename or remove another's
// entries there, and the entry below it is judged by the same rule. Links are never
// followed: a way is opened folder by folder from "/", each judged on the descriptor that
// was opened, and that descriptor is what the caller goes on with.
namespace TrustedWay {

// Whether an owner is root or this process's own user.
bool IsTrustedOwner(uid_t owner);

// Whether an entry is to be made in the folder judged: a sticky folder others may write is
// then no way for the caller.
enum class Making
{
    Nothing,
    Entries
};

// Why others could change the entries of the open folder, as the end of a sentence about
// it ("belongs to the user 1000"); empty when nobody can.
QString FolderFault(const FolderHandle& folder, Making making = Making::Nothing);
// The same rule for a folder of this status, with or without an access control list, judged
// on these databases by the user judge (this process's own above): root and that user are the
// trusted owners, and no others writing.
QString FolderFault(const struct stat& status, bool accessList, const WriteAccess::Accounts& accounts, Making making,
                    uid_t judge);
// Why an entry to remove is not the trusted owners' to remove, as the end of a sentence
// about it; empty when it is.
QString EntryFault(const struct stat& status);
// The sentence about a folder on the way that may not be passed.
QString OnTheWay(const std::string& place, const QString& fault);
// Why a place found on one file system is not to be entered from one on another, as the end
// of a sentence about it ("another file system is mounted there"); empty when both are the
// same mount.
QString MountFault(const FolderHandle::FileSystem& found, const FolderHandle::FileSystem& expected);

// The first place on the way to an absolute path, the path itself included, that is a link, as
// the path spells it; empty when none is (or the way ends before one).
std::string FirstLink(const std::string& path);

// The folder at an absolute path, opened from "/" through folders that pass; not open with
// refusal saying why when one does not, or with only Error() set when the way cannot be
// opened (a part missing, or unreadable).
FolderHandle Open(const std::string& path, QString& refusal);

} // namespace TrustedWay
