/*
 * Packs a dragged setting into one text and takes it apart again. The two methods must agree on
 * the separator, the order of the four fields and the mark for a missing category.
 */
#include "settings/trees/SettingDragPayload.h"

#include <QMimeData>
#include <QStringList>

namespace {

const QString Separator = QStringLiteral("*!*");
const QString FactorySource = QStringLiteral("Factory");
const QString UserSource = QStringLiteral("User");
// How the format writes "no category".
const QString NoCategory = QStringLiteral(" ");

} // namespace

const char* const SettingDragPayload::MimeType = "brevane/setting";

QMimeData* SettingDragPayload::ToMimeData() const
{
    const QString text = (source == Source::Factory ? FactorySource : UserSource) + Separator
                         + (category.isEmpty() ? NoCategory : category) + Separator + name + Separator + path;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(MimeType), text.toUtf8());
    return data;
}

bool SettingDragPayload::FromMimeData(const QMimeData* data, SettingDragPayload& payload)
{
    if (!data || !data->hasFormat(QString::fromLatin1(MimeType)))
        return false;
    const QStringList fields = QString::fromUtf8(data->data(QString::fromLatin1(MimeType))).split(Separator);
    if (fields.size() != 4)
        return false;
    // Any text other than "Factory" is read as the user tree. The payload is filled only after the
    // field count has been checked, so a failed read leaves it unchanged.
    payload.source = fields.at(0) == FactorySource ? Source::Factory : Source::User;
    payload.category = fields.at(1) == NoCategory ? QString() : fields.at(1);
    payload.name = fields.at(2);
    payload.path = fields.at(3);
    return true;
}
