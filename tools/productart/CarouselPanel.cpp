#include "CarouselPanel.h"

#include "ArtKit.h"
#include "ProductGeometry.h"

#include <QPainter>

using namespace ProductGeometry;

QImage DrawCarouselPanel()
{
    Canvas canvas(PanelSize.width(), PanelSize.height());
    QPainter& p = canvas.Painter();
    // Flat, in the camera's panel colour: the picture keeps its proportions, so the window
    // shows the camera's own panel beside or above it, and the two must not meet at an edge.
    p.fillRect(QRect(QPoint(0, 0), PanelSize), Palette::Panel);
    for (int i = 0; i < 3; ++i) {
        const QRectF strip = QRectF(PanelStrips[i]);
        // A sunken lip round each strip, like a film viewer's window.
        QPainterPath lip;
        lip.addRoundedRect(strip.adjusted(-4, -4, 4, 4), 5, 5);
        p.fillPath(lip, Vertical(lip.boundingRect(), {{0.0, QColor(8, 8, 10)}, {1.0, QColor(78, 80, 86)}}));
        // The title sits between the arrows and the switch, on the arrows' centre line.
        const double centreY = PanelRowTops[i] + PanelArrowSize / 2.0;
        const double centreX = (PanelNextX + PanelArrowSize + PanelSwitchX) / 2.0;
        const QPainterPath title = TextPath(PanelTitles[i], SansFont(26), QPointF(centreX, centreY), 4.0);
        p.fillPath(title.translated(0, 1.2), QColor(0, 0, 0, 200));
        p.fillPath(title, QColor(222, 223, 226));
        // A thin amber rule under the title ties it to its strip.
        p.fillRect(QRectF(centreX - 46, centreY + 18, 92, 2), WithAlpha(Palette::Amber, 170));
    }
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QRect& strip : PanelStrips)
        p.fillRect(strip, Qt::transparent);
    return canvas.Finish();
}
