/*
 * Drives the panel of three preset carousels and checks its preview rendering, placeholders,
 * arrows, switches and geometry. Index 0 is the film carousel, 1 the mood and 2 the frame, and the
 * expected orders and rows follow from the four, three and one presets the fixture writes for
 * them. The rendering tests set a current photo, call RefreshThumbnails to fill the queues, then
 * take previews off them one RenderNextThumbnail call at a time.
 */
#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include "controls/buttons/myPushButton.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "product/carousels/Carousels.h"
#include "product/carousels/ScalingBackgroundWidget.h"
#include "productart/ProductGeometry.h"
#include "support/QtPrinters.h"

namespace {

// Which carousel each call rendered a preview of, judged by whose queue shrank.
QList<int> RenderOrder(PartialSettingsThumbnailsWidget& panel, int calls)
{
    // RenderNextThumbnail only says whether it rendered, so the queue lengths are noted before
    // each call and compared after it. A call that returns false is recorded as -1; one that
    // shortened two queues would add two entries and so break the expected order.
    QList<int> order;
    for (int i = 0; i < calls; ++i) {
        int before[3];
        for (int c = 0; c < 3; ++c)
            before[c] = panel.List(c)->pendingItems.size();
        if (!panel.RenderNextThumbnail()) {
            order << -1;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            if (panel.List(c)->pendingItems.size() < before[c])
                order << c;
    }
    return order;
}

bool ShowsPlaceholder(const QListWidgetItem* item, const QSize& size)
{
    // RGB32 has no transparency, so each pixel reads as opaque and can equal the opaque magenta of
    // QColor::rgb().
    const QImage icon = item->icon().pixmap(size).toImage().convertToFormat(QImage::Format_RGB32);
    int magenta = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            magenta += icon.pixel(x, y) == QColor(Qt::magenta).rgb();
    // More than a quarter of the pixels must be magenta, 2501 of them in a 100 by 100 icon. A null
    // icon has none and gives 0 > 0, which is false.
    return magenta > icon.width() * icon.height() / 4;
}

// One preview per call, the carousels in turn (those with nothing pending passed over), and
// false once nothing is pending, so the photo strip's thumbnails come next.
TEST_F(Carousels, PreviewsRenderOnePerTickTakingTheCarouselsInTurn)
{
    const QList<int> ids = sandbox.AddPhotos(1);
    sandbox.host->SetCurrentImage(ids[0], false);
    auto panel = MakePanel();
    EXPECT_EQ(RenderOrder(*panel, 1), QList<int>({-1})) << "nothing is pending before a refresh";
    panel->RefreshThumbnails();
    // The queues start with 4, 3 and 1 previews. The first round takes 0, 1, 2 and empties the
    // frames, two rounds of 0, 1 empty the moods, and the last film follows alone; the ninth call
    // finds nothing.
    EXPECT_EQ(RenderOrder(*panel, 9), QList<int>({0, 1, 2, 0, 1, 0, 1, 0, -1}));
}

TEST_F(Carousels, PresetsShowThePlaceholderUntilTheirPreviewIsRendered)
{
    auto placeholder = boost::make_shared<QImage>(8, 8, QImage::Format_ARGB32);
    placeholder->fill(Qt::magenta);
    auto panel = MakePanel(placeholder);
    MultipleThumbnailsWidget* films = panel->List(0);
    ASSERT_EQ(films->count(), 4);
    const QSize size(films->ThumbnailSize(), films->ThumbnailSize());
    EXPECT_TRUE(ShowsPlaceholder(films->item(0), size)) << "without photos";

    const QList<int> ids = sandbox.AddPhotos(1);
    sandbox.host->SetCurrentImage(ids[0], false);
    panel->RefreshThumbnails();
    EXPECT_TRUE(ShowsPlaceholder(films->item(0), size)) << "refreshed, not yet rendered";
    // The loop ends at the first false, when no carousel has a preview pending, so every film row
    // must have its own picture by then.
    while (panel->RenderNextThumbnail()) {}
    for (int row = 0; row < films->count(); ++row)
        EXPECT_FALSE(ShowsPlaceholder(films->item(row), size)) << "row " << row;
}

TEST_F(Carousels, TheArrowsWrapAroundAndLoadThePresetTheyReach)
{
    auto panel = MakePanel();
    QStringList loads;
    QObject::connect(panel.get(), &PartialSettingsThumbnailsWidget::LoadSetting,
                     [&loads](QTreeWidgetItem* item) { loads << (item ? item->text(0) : QString()); });
    // Listed names first in list order: Bypass, Faded, Teal, Velvet.
    panel->SetValueWithKey(FilmName, QStringLiteral("Velvet"));
    // Velvet is the last row, so next wraps to Bypass at row 0 and previous wraps back to Velvet.
    // Exactly two loads also show that choosing Velvet through SetValueWithKey loaded nothing.
    panel->NextButton(0)->click();
    panel->PreviousButton(0)->click();
    EXPECT_EQ(loads, QStringList({"Bypass", "Velvet"}));
}

TEST_F(Carousels, ASwitchedOffCarouselCannotBeMovedButKeepsItsChoice)
{
    auto panel = MakePanel();
    panel->SetValueWithKey(FrameName, QStringLiteral("Coffee"));
    panel->SetValueWithKey(ParameterCodes::FrameControlEnabled, false);
    EXPECT_FALSE(panel->EnableSwitch(2)->isChecked());
    EXPECT_FALSE(panel->List(2)->isEnabled());
    EXPECT_FALSE(panel->NextButton(2)->isEnabled());
    EXPECT_FALSE(panel->PreviousButton(2)->isEnabled());
    // The switch itself stays usable, or the carousel could not be turned on again. Row 0 is
    // Coffee, the choice made before switching off.
    EXPECT_TRUE(panel->EnableSwitch(2)->isEnabled());
    EXPECT_EQ(panel->List(2)->currentRow(), 0);
    EXPECT_TRUE(panel->List(0)->isEnabled());
    panel->EnableSwitch(2)->click();
    EXPECT_TRUE(panel->List(2)->isEnabled());
}

// The panel's picture is drawn by a program of its own; each carousel's arrows and switch
// sit where it left room for them, in the size it drew them.
TEST_F(Carousels, TheKeysSitWhereThePanelsPictureHasThem)
{
    using namespace ProductGeometry;
    auto panel = MakePanel();
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(panel->PreviousButton(c)->Anchor(), QPoint(PanelPreviousX, PanelRowTops[c]));
        EXPECT_EQ(panel->NextButton(c)->Anchor(), QPoint(PanelNextX, PanelRowTops[c]));
        EXPECT_EQ(panel->EnableSwitch(c)->Anchor(), QPoint(PanelSwitchX, PanelSwitchTops[c]));
    }
    for (const Button& art : Buttons()) {
        // Buttons() also lists the camera window's buttons, which have onPanel false and are
        // passed over here.
        if (art.onPanel) {
            EXPECT_EQ(QImage(QStringLiteral(":/buttons/%1.png").arg(art.name)).size(), art.size) << art.name.toStdString();
        }
    }
    EXPECT_EQ(QImage(":/frames/settings.png").size(), PanelSize);
}

// One panel size and the places expected for the picture and the first carousel's parts, all in
// the panel's coordinates.
struct LayoutCase
{
    QSize panel;
    QRect picture, filmStrip, filmPrevious, filmSwitch;
};

class CarouselLayout : public Carousels, public ::testing::WithParamInterface<LayoutCase> {};

// The panel's picture fits the panel, left-aligned and centred vertically; the strips and
// buttons follow it at its scale.
TEST_P(CarouselLayout, ThePanelScalesAsOnePicture)
{
    const LayoutCase& c = GetParam();
    auto panel = MakePanel();
    panel->resize(c.panel);
    // Qt holds back the resize event of a hidden widget until it is shown, so the geometry is read
    // only after show().
    panel->show();
    EXPECT_EQ(panel->Background()->geometry(), c.picture);
    EXPECT_EQ(panel->List(0)->geometry(), c.filmStrip);
    EXPECT_EQ(panel->PreviousButton(0)->geometry(), c.filmPrevious);
    EXPECT_EQ(panel->EnableSwitch(0)->geometry(), c.filmSwitch);
}

// The picture's top is half the spare height plus one: (1159 - 1059) / 2 + 1 = 51, and the strip
// and buttons move down by the same 50 as against the 1059 case. In the first case the height
// limits the picture, leaving spare width at the right; in the last the width does.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CarouselLayout,
    ::testing::Values(
        // The camera's carousel area at scale 1.
        LayoutCase{{390, 882}, {0, 1, 323, 882}, {11, 58, 307, 234}, {12, 16, 39, 39}, {248, 11, 50, 50}},
        LayoutCase{{389, 1059}, {0, 1, 389, 1059}, {14, 70, 370, 282}, {14, 19, 48, 48}, {299, 13, 61, 61}},
        LayoutCase{{389, 1159}, {0, 51, 389, 1059}, {14, 120, 370, 282}, {14, 69, 48, 48}, {299, 63, 61, 61}},
        LayoutCase{{200, 1200}, {0, 329, 200, 544}, {7, 364, 190, 144}, {7, 338, 24, 24}, {154, 335, 31, 31}}));

} // namespace
