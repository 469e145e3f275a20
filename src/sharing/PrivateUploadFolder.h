#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder of the system's temporary area that only this user can read, holding the
// rendered photos of one upload run until they are sent. Each photo is moved to a name
// the folder makes up ("photo-1.jpg", ...): upload tools take the file name inside their
// own argument syntax, where a name chosen by the user could change what they send, and
// two photos with the same name from different folders stay apart. Removed with
// everything in it when the object goes.
class PrivateUploadFolder
{
public:
    PrivateUploadFolder();

    // False when the folder could not be made.
    bool IsValid() const { return folder.isValid(); }
    QString Path() const { return folder.path(); }

    // A fresh folder inside for the render of one photo, so that its output name (taken
    // from the source's name) cannot meet another's.
    QString MakeRenderFolder();

    // Moves renderedPath into the folder under a generated name with its extension and
    // answers the new path; empty when the move fails (the file is then removed).
    QString Adopt(const QString& renderedPath);

private:
    QTemporaryDir folder;
    int count = 0;
};
