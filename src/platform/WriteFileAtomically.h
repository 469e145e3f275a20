#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes as the whole new content of the file at path: beside it first, then moved
// over it once everything is on disk (see AtomicFileReplacement). A failure at any step (a
// full disk, no permission) answers false and leaves a file already at path as it was.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);
