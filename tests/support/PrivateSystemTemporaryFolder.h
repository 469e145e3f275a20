#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include "support/FolderEntries.h"
#include "support/TempFolder.h"

// Points the system temporary folder at a private one for the test, so that a temporary file
// the program left behind would show.
class PrivateSystemTemporaryFolder
{
public:
    PrivateSystemTemporaryFolder() : previous_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder_.path()));
    }
    ~PrivateSystemTemporaryFolder() { qputenv("TMPDIR", previous_); }
    PrivateSystemTemporaryFolder(const PrivateSystemTemporaryFolder&) = delete;
    PrivateSystemTemporaryFolder& operator=(const PrivateSystemTemporaryFolder&) = delete;

    // The files directly in it.
    QStringList Entries() const { return FolderEntries(folder_.path()); }
    QString Path() const { return folder_.path(); }

private:
    TempFolder folder_;
    QByteArray previous_;
};
