#pragma once

#include <QString>

// Whether two paths name one file. Two existing paths are one file when the file system says
// so (the same device and inode), which holds across links and on file systems that ignore
// letter case, and never merges "Name" and "name" where the file system keeps them apart.
// A path that does not exist is the same file only as the identical (cleaned, absolute) path.
bool IsSameFile(const QString& first, const QString& second);

// A text that two paths share exactly when IsSameFile says they name one file: many paths
// are compared with it at the cost of one look at each.
QString FileIdentity(const QString& path);

// A text that two paths share exactly when they name one entry of one folder (the folder
// by its identity, the entry by its name), whether or not the entry exists yet: a file
// written under one of the names replaces what the other names. Links to a file are entries
// of their own, as writing a file in a link's place replaces the link, not the file.
QString EntryIdentity(const QString& path);
