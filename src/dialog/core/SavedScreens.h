#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

// The filter window remembers the screens it was placed on, so that it puts itself back
// only where it can still be seen. The record is the screen count followed by each
// screen's available area, in screen order.

QByteArray WriteSavedScreens(const QList<QRect>& availableAreas);

// True when the screens recorded still exist and each still holds the area it had, so
// that a saved window position is on screen. False for a record that cannot be read.
bool SavedScreensStillFit(const QByteArray& record, const QList<QRect>& availableAreas);

// The available area of every screen now, in screen order.
QList<QRect> CurrentAvailableScreenAreas();
