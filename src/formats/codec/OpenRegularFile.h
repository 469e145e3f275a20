#pragma once

#include <QString>

// Opens a file for reading without ever waiting: a named pipe with no writer, a device or a
// socket named like a photo would hold open() or the first read forever. Only regular files
// are opened; the descriptor is blocking again when handed back (close-on-exec). Throws
// ImageCodecError: CannotOpen with errno (EISDIR for a folder), Unrecognised for a path that
// names neither a file nor a folder.
int OpenRegularFile(const QString& path);

// Whether path names a regular file (after links), without opening it.
bool IsRegularFile(const QString& path);
