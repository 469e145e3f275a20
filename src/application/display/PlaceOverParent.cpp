#include "application/display/PlaceOverParent.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// The start of a span of length that is nearest to wanted and inside [first, last], or
// first when the span is longer than that.
int Inside(int wanted, int length, int first, int last)
{
    return std::clamp(wanted, first, std::max(first, last - length + 1));
}

} // namespace

void PlaceOverParent(QWidget& window)
{
    const QWidget* parent = window.parentWidget();
    if (!parent)
        return;
    const QWidget* parentWindow = parent->window();
    const QRect over(parentWindow->mapToGlobal(QPoint(0, 0)), parentWindow->size());
    const QSize size = window.frameGeometry().size().expandedTo(window.sizeHint());
    QPoint topLeft = over.center() - QPoint(size.width() / 2, size.height() / 2);
    if (const QScreen* screen = parentWindow->screen()) {
        const QRect area = screen->availableGeometry();
        topLeft = QPoint(Inside(topLeft.x(), size.width(), area.left(), area.right()),
                         Inside(topLeft.y(), size.height(), area.top(), area.bottom()));
    }
    // move() marks the position as chosen (Qt::WA_Moved), which the window manager is told.
    window.move(topLeft);
}
