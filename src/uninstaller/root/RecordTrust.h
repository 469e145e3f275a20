#pragma once

#include <QString>

// Whether root may believe a file it reads: the rule sudo applies to its own files. The
// file and every folder above it must belong to root (or to the user running the
// uninstaller, who can change nothing more than that user could anyway), none may be
// writable by anyone else (WriteAccess: the owner's private group may), and none may be a link. A folder that anyone may write but
// that is sticky (/tmp) counts as safe: nobody but their owners may rename or remove the
// entries in it, and the entry below it is checked as well.
//
// The way is walked by descriptors, each entry opened without following a link and
// checked on what was opened. Once the way holds, nobody else can change the file, so it
// may then be read by its name.
namespace RecordTrust {

// Why the file is not to be believed; empty when it is, or when it is not there.
QString Distrust(const QString& file);

} // namespace RecordTrust
