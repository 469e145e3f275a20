#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The metadata tools of the tests' packages (exiftool, exiv2), which read a file as other
// programs will: what the program writes is judged by readers that are not its own.

// Runs a metadata tool and answers what it printed; the test fails when it cannot run or
// fails.
QString RunTool(const QString& program, const QStringList& arguments);
// Every tag the file holds as exiftool reads it, as "[group] name" to its value, each group
// read whole (maker notes among them) and numbers as they are stored.
QMap<QString, QString> Tags(const QString& path);
// What metadata tools say is wrong with a file's structure (bad or invalid offsets,
// directories that do not fit): their errors, and the warnings of a validation.
QString StructureWarnings(const QString& path);
