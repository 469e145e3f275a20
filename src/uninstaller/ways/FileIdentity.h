#pragma once

#include <QString>
#include <string>

#include "uninstaller/files/FolderHandle.h"

// What a file or link is, as one line of text: its type, its size and a SHA-256 hash of
// its bytes (of the text a link holds, for a link), such as "file 1234 9f86d0...". The
// install records it for every file it writes, so the uninstaller can tell a file that
// is still the install's from one that someone has since put in its place.
namespace FileIdentity {

// The entry's identity, never following a link; empty for a folder, anything else that
// is neither a file nor a link, and what is not there. With checked, also empty when the
// entry read is another file than the one a check found there (swapped in since). Reads
// the whole file: for the install's own files, which it has just written.
QString Of(const FolderHandle& folder, const std::string& name, const FolderHandle::Identity* checked = nullptr);
// The same for a path; links on the way to it are followed.
QString OfPath(const QString& path);
// The identity of a link that holds text: what the install records for a link before it
// makes it.
QString OfLinkText(const QByteArray& text);

// Whether the entry is still what the install recorded there (a line as Of gives it). The
// uninstaller meets files anyone may have put in a listed place, so the entry is judged
// before a byte of it is read: opened without following a link and without waiting (a
// pipe), it must be a file or link of root's (or of this process's user), the one checked
// when given, of the recorded type and size; only then is it read, through that descriptor
// and never past the recorded size. left says why an entry stays unread when that is to be
// named (another user's, or a pipe, a device or a socket in a file's place), as the end of
// a sentence about it; it is empty otherwise, also for a file that merely differs.
bool IsRecorded(const FolderHandle& folder, const std::string& name, const QString& recorded,
                const FolderHandle::Identity* checked, QString& left);

} // namespace FileIdentity
