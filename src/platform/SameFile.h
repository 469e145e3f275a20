#pragma once

#include <QString>

// Whether two paths name one file. Two existing paths are one file when the file system says
// so (the same device and inode), which holds across links and on file systems that ignore
// letter case, and never merges "Name" and "name" where the file system keeps them apart.
// A path that does not exist is the same file only as the identical (cleaned, absolute) path.
bool IsSameFile(const QString& first, const QString& second);
