#pragma once

#include <QString>
#include <string>

#include "uninstaller/shared/FolderHandle.h"

// What a file or link is, as one line of text: its type, its size and a SHA-256 hash of
// its bytes (of the text a link holds, for a link), such as "file 1234 9f86d0...". The
// install records it for every file it writes, so the uninstaller can tell a file that
// is still the install's from one that someone has since put in its place.
namespace FileIdentity {

// The entry's identity, never following a link; empty for a folder, anything else that
// is neither a file nor a link, and what is not there. With checked, also empty when the
// entry read is another file than the one a check found there (swapped in since).
QString Of(const FolderHandle& folder, const std::string& name, const FolderHandle::Identity* checked = nullptr);
// The same for a path; links on the way to it are followed.
QString OfPath(const QString& path);

} // namespace FileIdentity
