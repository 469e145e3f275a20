#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private folder that lives as long as the test and is removed with everything in it,
// whatever the test left there (RemoveTree); what cannot be removed fails the test, named.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    QString path() const { return dir_.path(); }
    // The absolute path of a file or folder inside the temporary folder.
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file inside the folder (creating sub-folders) and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

private:
    // Makes the folder under a name nobody can guess; removing it is left to RemoveTree, which
    // takes names that are not UTF-8 and flags that QTemporaryDir's removal does not.
    QTemporaryDir dir_;
};
