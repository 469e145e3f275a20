#pragma once

#include <QString>

// A folder or a file as the user reads it in a field, a question or a summary: cleaned, the
// home folder left out of its start, with the system's separators. The save and the uploads
// name a photo the same way through it.
QString DisplayPath(const QString& path);
