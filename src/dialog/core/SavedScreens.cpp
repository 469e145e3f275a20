#include "dialog/core/SavedScreens.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Rectangles are stored as four 32-bit integers in every stream version; the version is
// pinned so that the record stays readable by whichever version wrote it.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_4_7;

} // namespace

QByteArray WriteSavedScreens(const QList<QRect>& availableAreas)
{
    QByteArray record;
    QDataStream stream(&record, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    stream << qint32(availableAreas.size());
    for (const QRect& area : availableAreas)
        stream << area;
    return record;
}

bool SavedScreensStillFit(const QByteArray& record, const QList<QRect>& availableAreas)
{
    QDataStream stream(record);
    stream.setVersion(StreamVersion);
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0 || availableAreas.size() < count)
        return false;
    for (int i = 0; i < count; ++i) {
        QRect saved;
        stream >> saved;
        if (stream.status() != QDataStream::Ok || !availableAreas.at(i).contains(saved))
            return false;
    }
    return true;
}

QList<QRect> CurrentAvailableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}
