// The filter dialog's photo strip.

#include "dialog/core/FilterDialog.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"

namespace {

// The photo strip's pictures are at least twice this.
constexpr int StripBaseSize = 50;

} // namespace

void FilterDialog::CreateThumbnailsWidget()
{
    thumbnailStrip = new MultipleThumbnailsWidget(this, StripBaseSize, 0.0f, Qt::Horizontal, false, 0.0f, false);
    connect(thumbnailStrip, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this,
            &FilterDialog::MaximumItemSizeChanged);
}
