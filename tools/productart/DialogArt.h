#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <functional>

// Pictures of the dialogs the camera opens: the save and upload headers and the about
// box's logos.
using GlyphMaker = std::function<QPainterPath(const QRectF&)>;
QImage DrawDialogHeader(const GlyphMaker& glyph, const QString& title);
QImage DrawProductLogo();
QImage DrawCompanyLogo();
