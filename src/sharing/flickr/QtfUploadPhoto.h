#pragma once

#include <QMap>
#include <QString>

// One photo to send: the file whose bytes are uploaded, the id of the photo it replaces
// (empty for a new photo) and further form fields such as "tags" or "is_public".
struct QtfUploadPhoto
{
    QString file;
    QString photoId;
    QMap<QString, QString> arguments;
};
