#pragma once

#include <QString>

class QMimeData;

// What a dragged setting carries: which tree it comes from, its category and name as the
// tree shows them, and the path of its file. It travels as UTF-8 text under its own mime
// type, the four fields joined with "*!*" and a single space standing for no category.
struct SettingDragPayload
{
    enum class Source { Factory, User };

    Source source = Source::User;
    QString category;
    QString name;
    QString path;

    static const char* const MimeType;

    // New mime data holding the payload; the caller owns it.
    QMimeData* ToMimeData() const;
    // Reads a payload; false when the data has none or it does not split into exactly four
    // fields (a name or category that contains the separator is never dropped).
    static bool FromMimeData(const QMimeData* data, SettingDragPayload& payload);
};
