#pragma once

#include <QString>
#include <string>

#include "uninstaller/files/FolderHandle.h"

// Whether nobody but the installer can change what lies in a staging once it is judged: every
// folder from the staging up is the installer's own and written by nobody else, up to one that is
// closed to others (as the folder root unpacks another user's staging into is, and mktemp's), so
// that nobody else can even reach what lies below it; above that, each folder may be changed by
// root and the installer alone, or is sticky (as /tmp is), so that nobody else can move the
// closed folder away and put another in its place. The copy then takes from the staging only
// what was judged, whatever ran before it.
namespace StagingPrivacy {

// Why another user could change the staging, open as top, whose path is source; empty when
// nobody can.
QString Fault(const FolderHandle& top, const std::string& source);

} // namespace StagingPrivacy
