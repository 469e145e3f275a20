#pragma once

#include <QString>

// Removes the file or folder at path with everything in it, whatever a test made of it: names
// that are not UTF-8 (which Qt cannot name again), folders made read-only, files and folders
// made immutable or append-only (which root may let go), trees deeper than a path may be long
// and, for root, other users' files. It never follows a link, and never enters a file system
// mounted inside: what lies there stays. Answers what stayed, and why; empty when nothing did.
QString RemoveTree(const QString& path);
