#pragma once

#include <QString>
#include <QTemporaryDir>

// Where an upload run writes the photos it renders before sending them: a folder of the
// system's temporary area that only this user can enter, removed with everything in it
// when the object goes. Each photo gets a sub-folder of its own, so that photos of the same
// name from different folders keep their names (the service titles a photo after its file
// name) without overwriting each other.
class PrivateUploadFolder
{
public:
    PrivateUploadFolder();

    // False when the temporary area could not be written.
    bool IsValid() const { return folder.isValid(); }
    QString Path() const { return folder.path(); }
    // A new, empty sub-folder; empty when it could not be made.
    QString NewSubfolder();

private:
    QTemporaryDir folder;
    int subfolderCount = 0;
};
