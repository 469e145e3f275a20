#include "product/dialog/ProductDialogFixture.h"

#include <QDir>
#include <QPropertyAnimation>

#include "filters/SettingXml.h"
#include "product/carousels/CarouselItemDelegate.h"

namespace {

// What the smallest camera must still offer: whole names and keys large enough to hit.
class SmallestCamera : public ProductDialogTest
{
protected:
    static constexpr QSize Smallest{800, 630};

    void OpenSmallest()
    {
        Open();
        dialog->resize(Smallest);
        ASSERT_EQ(dialog->size(), Smallest);
    }
};

// Every preset the program ships, chosen in its carousel, shows its whole name.
TEST_F(SmallestCamera, EveryShippedPresetShowsItsWholeName)
{
    OpenSmallest();
    const char* const categories[] = {"Film", "Mood", "Frame"};
    QStringList names[3];
    const QDir shipped(QStringLiteral(OMBREL_SOURCE_DATA_DIR "/ColorFilm"));
    for (const QString& file : shipped.entryList({"*.f1s"})) {
        QString name, category, description;
        ASSERT_TRUE(SettingXml::ReadFileHeader(shipped.filePath(file), "ColorFilm", name, category, description));
        for (int c = 0; c < 3; ++c)
            if (category == QLatin1String(categories[c]))
                names[c] << name;
    }
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(categories[c]);
        ASSERT_GE(names[c].size(), 10);
        const MultipleThumbnailsWidget* list = dialog->carousels->List(c);
        const QFontMetrics metrics(list->font());
        for (const QString& name : names[c])
            EXPECT_EQ(CarouselItemDelegate::ShownName(name, metrics, list->viewport()->width()), name);
    }
}

// The chosen preset's name is the only one painted, however far it reaches beyond its own
// cell: the neighbours, cut by the strip's edges, show no fragments of theirs.
TEST_F(SmallestCamera, OnlyTheChosenPresetsNameIsPaintedAcrossItsNeighbours)
{
    WritePreset("Film", FilmName, "Ultra Contrast");
    OpenSmallest();
    WaitForTheStartingSetting();
    MultipleThumbnailsWidget* films = dialog->carousels->List(0);
    dialog->carousels->SetValueWithKey(FilmName, QStringLiteral("Ultra Contrast"));
    ASSERT_TRUE(QTest::qWaitFor([films] { return films->ScrollAnimation().state() == QAbstractAnimation::Stopped; }));
    const QRect cell = films->visualItemRect(films->currentItem());
    const int nameWidth = QFontMetrics(films->font()).horizontalAdvance("Ultra Contrast");
    ASSERT_GT(nameWidth, cell.width()) << "the name must be wider than its cell for this test";
    const QImage shown = films->viewport()->grab().toImage();
    int left = shown.width(), right = -1;
    for (int y = cell.top() + films->iconSize().height() + 2; y <= std::min(cell.bottom(), shown.height() - 1); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no name painted";
    EXPECT_LT(left, cell.left());
    EXPECT_GT(right, cell.right());
    EXPECT_NEAR((left + right) / 2.0, cell.center().x(), 3);
    EXPECT_LE(right - left + 1, nameWidth + 2);
}

// Every key of the camera and of the carousels is at least 16 pixels each way.
TEST_F(SmallestCamera, EveryKeyIsLargeEnoughToHit)
{
    OpenSmallest();
    QList<myPushButton*> keys;
    for (int i = 0; i < CameraButtons::Count; ++i)
        keys << Button(CameraButtons::Button(i));
    for (int c = 0; c < 3; ++c)
        keys << dialog->carousels->PreviousButton(c) << dialog->carousels->NextButton(c)
             << dialog->carousels->EnableSwitch(c);
    for (const myPushButton* key : keys) {
        SCOPED_TRACE(key->toolTip().toStdString());
        EXPECT_GE(key->width(), 16);
        EXPECT_GE(key->height(), 16);
    }
}

} // namespace
