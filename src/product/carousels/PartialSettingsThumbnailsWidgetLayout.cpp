// The carousel panel's layout: one picture scaled to the panel, the strips and buttons
// placed at their design positions by the same factor, so the panel scales as one image.

#include <QResizeEvent>
#include <cmath>

#include "controls/buttons/myPushButton.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "product/carousels/ScalingBackgroundWidget.h"

namespace {

// The strips' windows in the picture at its design size.
constexpr int StripLeft = 14;
constexpr int StripWidth = 370;
constexpr int StripHeight = 282;
constexpr int StripTops[] = {69, 412, 754};

int RoundHalfUp(double value)
{
    return static_cast<int>(std::floor(value + 0.5));
}

void Place(myPushButton* button, double scale, int yOffset)
{
    const QPoint anchor = button->Anchor();
    button->SetPositionAndScale(RoundHalfUp(anchor.x() * scale), RoundHalfUp(anchor.y() * scale) + yOffset, scale);
}

} // namespace

void PartialSettingsThumbnailsWidget::resizeEvent(QResizeEvent* event)
{
    const QSize size = event->size();
    background->ScaleToFit(size);
    const int sourceWidth = background->SourceImage().width();
    if (sourceWidth <= 0)
        return;
    // Left-aligned and centred vertically, one pixel lower than the exact middle.
    const int yOffset = (size.height() - background->height()) / 2 + 1;
    background->move(0, yOffset);
    const double scale = double(background->width()) / sourceWidth;
    for (size_t i = 0; i < carousels.size(); ++i) {
        CarouselEntry& entry = carousels[i];
        entry.list->setGeometry(int(StripLeft * scale), int(StripTops[i] * scale + yOffset), int(StripWidth * scale),
                                int(StripHeight * scale));
        Place(entry.nextButton, scale, yOffset);
        Place(entry.previousButton, scale, yOffset);
        Place(entry.enableSwitch, scale, yOffset);
    }
}
