#pragma once

#include <QImage>

// The small pictures of the window: the strips' background tile and item pictures, the
// application icon at the window's and the icon theme's sizes and the message envelope.
QImage DrawStripTile();
QImage DrawTransparentItem();
QImage DrawSelectedItem();
QImage DrawPlaceholderCamera();
QImage DrawApplicationIcon(int size);
QImage DrawEnvelope(bool active);
