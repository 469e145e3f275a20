#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private folder that lives as long as the test and is removed with everything in it.
class TempFolder
{
public:
    TempFolder();

    QString path() const { return dir_.path(); }
    // The absolute path of a file or folder inside the temporary folder.
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a file inside the folder (creating sub-folders) and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir_;
};
