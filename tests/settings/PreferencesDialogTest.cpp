/*
 * Drives the preferences dialog through its named child widgets and checks what it shows, greys
 * out, draws and stores. The fixture puts a settings sandbox, a recording dialog service, a host
 * with a selectable photo and a filter bridge in place before a test builds a dialog, which takes
 * only a parent and so gets the rest from its surroundings. Values go in through the widgets or
 * the sandbox and come out through QSettings, a second dialog or the pixels of the style icons.
 * The last two tests do without the fixture: one shows what changes when no filter exists, the
 * other checks the icon drawing alone.
 */
#include "settings/preferences/PreferencesDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "bridge/GeneralFilter.h"
#include "controls/color/ColorControl.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/color/ColorModel.h"
#include "parameters/PreferenceKeys.h"
#include "settings/preferences/MatteStyleIcon.h"
#include "support/QtPrinters.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"

namespace {

// The fixture hands this type to GeneralFilter, and the preview preference then lands in the
// ColorFilm group that ColorFilmKey spells out.
constexpr int ColorFilmType = 1;

// The per-filter group of the colour-film filter.
QString ColorFilmKey(const QString& key)
{
    return PreferenceKeys::FilterDialogGroup + QStringLiteral("/ColorFilm/") + key;
}

QString FilterDialogKey(const QString& key)
{
    return PreferenceKeys::FilterDialogGroup + QLatin1Char('/') + key;
}

// The message check's preferences live in a group of their own, beside the filter dialog's group
// and the keys stored without a group.
QString TidewellKey(const QString& key)
{
    return PreferenceKeys::TidewellGroup + QLatin1Char('/') + key;
}

// The stand-alone host with a photo open, with transparent areas or without, or with none.
class PhotoHost : public StandaloneHostAdapter
{
public:
    // The three states matter to the dialog in two ways: only Transparent enables the matte
    // settings, and the other two give different notes on why they are greyed.
    enum Photo
    {
        NoPhoto,
        Opaque,
        Transparent
    };

    // An empty rectangle is how this host reports that no photo is open. The 40 x 30 size only has
    // to be non-empty.
    IntRect GetImageRect() override { return photo == NoPhoto ? IntRect() : IntRect(0, 0, 40, 30); }
    PixelLayout GetPixelLayout(boost::shared_ptr<BVImageBuffer>) override
    {
        // The buffer passed in is ignored, as the answer depends on the photo state alone. With
        // alpha the last value is 4, three colours and the alpha, and without it 3.
        const bool alpha = photo == Transparent;
        return PixelLayout{RgbModel, 3, alpha, 1, 1, alpha ? 4 : 3};
    }

    // Transparent is the default so that the matte and checkerboard controls are usable unless a
    // test chooses otherwise. A test that changes it does so before it builds the dialog.
    Photo photo = Transparent;
};

class PreferencesDialogTest : public ::testing::Test
{
protected:
    template <typename Widget>
    static Widget* Find(const PreferencesDialog& dialog, const char* name)
    {
        // A missing widget is reported by name here, but null is still returned and the callers
        // use it at once. ASSERT_NE is no choice, because it returns nothing and this function has
        // a result.
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QString ColorText(const PreferencesDialog& dialog, const char* control)
    {
        // The text has the stored form, with a space after the last number, as in "RGB: 204 204
        // 204 ", so expected strings need that space too.
        return Find<ColorControl>(dialog, control)->GetColor().ToString();
    }

    // A colour the user picked in one of the dialog's colour controls.
    static void PickColor(const PreferencesDialog& dialog, const char* control, int key, const QString& colorText)
    {
        // The key has to be the one that belongs to the control: 1 and 2 for the checkerboard
        // colours, 3 for the matte colour. The signal is emitted by hand so that the dialog reacts
        // as it does to a user's choice.
        ColorControl* colorControl = Find<ColorControl>(dialog, control);
        colorControl->SetValueWithKey(key, colorText);
        emit colorControl->ValueChanged(key, colorText);
    }

    static QRgb StyleIconPixel(const PreferencesDialog& dialog, int style, int x, int y)
    {
        // The style number is also the item's index in the combo box. The icon is asked for at 16
        // x 16, the size MatteStyleIcon draws, so x and y are pixels of the drawing itself.
        const QIcon icon = Find<QComboBox>(dialog, "matteStyleCombo")->itemIcon(style);
        return icon.pixmap(16, 16).toImage().pixel(x, y);
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the sandbox covers everything after it, and the host exists before the bridge
    // takes its address and outlives it.
    SettingsSandbox sandbox;
    RecordingDialogService dialogs;
    PhotoHost host;
    GeneralFilter bridge{&host, ColorFilmType};
};

// On the smallest screen the program is made for (800 x 630, less a title bar) the whole
// dialog shows, its buttons with it.
TEST_F(PreferencesDialogTest, FitsTheSmallestScreen)
{
    PreferencesDialog dialog(nullptr);
    dialog.adjustSize();
    EXPECT_LE(dialog.width(), 800);
    EXPECT_LE(dialog.height(), 600);
}

TEST_F(PreferencesDialogTest, OpensWithTheDefaultsWhenNothingIsStored)
{
    PreferencesDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Preferences");
    EXPECT_EQ(Find<QSlider>(dialog, "speedSlider")->value(), 50);
    EXPECT_TRUE(Find<QCheckBox>(dialog, "progressiveCheck")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(dialog, "disableNewLayerCheck")->isChecked());
    EXPECT_EQ(Find<QComboBox>(dialog, "frequencyCombo")->currentText(), "Weekly");
    EXPECT_FALSE(Find<QCheckBox>(dialog, "promptCheck")->isChecked());
    EXPECT_EQ(Find<QComboBox>(dialog, "matteStyleCombo")->currentText(), "None");
    // The dialog is never shown here, so isVisible would be false for every part. isHidden tells
    // whether the dialog itself has hidden the group.
    EXPECT_FALSE(Find<QGroupBox>(dialog, "checkerboardGroup")->isHidden());
    EXPECT_TRUE(Find<QGroupBox>(dialog, "matteColorGroup")->isHidden());
    EXPECT_EQ(ColorText(dialog, "checkerColor1"), "RGB: 204 204 204 ");
    EXPECT_EQ(ColorText(dialog, "checkerColor2"), "RGB: 255 255 255 ");
    EXPECT_EQ(ColorText(dialog, "matteColor"), "RGB: 0 255 255 ");
    EXPECT_EQ(Find<QSpinBox>(dialog, "gridSizeSpin")->value(), 8);
}

// Building the dialog shows no window: a part shown before it had a parent would flash up
// as a window of its own and take the activation from the window that opened the dialog.
TEST_F(PreferencesDialogTest, BuildingTheDialogShowsNoWindow)
{
    // Installed on the application, the filter sees each event before the object it is meant for.
    // Returning false lets the event go on, so watching changes nothing.
    struct ShownWindows : QObject
    {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The type check has to come before the cast, since events also reach objects that are
            // not widgets. A widget without a parent counts as a window, which is what a part
            // shown too early would be.
            if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
                shown << watched->metaObject()->className() + QStringLiteral(" ") + watched->objectName();
            return false;
        }
        QStringList shown;
    } windows;
    qApp->installEventFilter(&windows);
    const PreferencesDialog dialog(nullptr);
    // Only the construction is watched. The filter goes before the check, so later events can't
    // add to the list.
    qApp->removeEventFilter(&windows);
    EXPECT_EQ(windows.shown, QStringList());
}

// There is no earlier version to import from: pressing "Run" says so instead of doing
// nothing visible, and the unseen run a film window starts shows nothing.
TEST_F(PreferencesDialogTest, RunningTheImportSaysThereIsNothingToImport)
{
    PreferencesDialog dialog(nullptr);
    // This is the unseen run: it must leave the list of messages empty, so that the single message
    // counted below can come only from the button.
    dialog.doUpdate();
    EXPECT_TRUE(dialogs.informations.isEmpty());
    Find<QPushButton>(dialog, "runImportButton")->click();
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_EQ(dialogs.informations.front(),
              "There is no earlier version of Ombrel here whose user settings could be imported.");
}

TEST_F(PreferencesDialogTest, OkWritesEveryPreferenceAndANewDialogReadsItBack)
{
    {
        PreferencesDialog dialog(nullptr);
        // The values set here differ from the defaults, for instance 80 against 50 and 12 against
        // 8. A preference that was not stored would therefore show up as its default in the
        // reopened dialog.
        Find<QSlider>(dialog, "speedSlider")->setValue(80);
        Find<QCheckBox>(dialog, "progressiveCheck")->setChecked(false);
        // The stand-alone host leaves this box greyed, but setChecked works on a disabled box too,
        // and the dialog stores its state all the same.
        Find<QCheckBox>(dialog, "disableNewLayerCheck")->setChecked(true);
        Find<QComboBox>(dialog, "frequencyCombo")->setCurrentIndex(4);
        Find<QCheckBox>(dialog, "promptCheck")->setChecked(true);
        Find<QComboBox>(dialog, "matteStyleCombo")->setCurrentIndex(4);
        Find<QSpinBox>(dialog, "gridSizeSpin")->setValue(12);
        PickColor(dialog, "checkerColor1", 1, "RGB: 10 20 30 ");
        PickColor(dialog, "checkerColor2", 2, "RGB: 40 50 60 ");
        PickColor(dialog, "matteColor", 3, "RGB: 70 80 90 ");
        // A click on the button also tests its connection to the dialog, which a direct call of
        // OnOk would skip.
        QTest::mouseClick(Find<QPushButton>(dialog, "okButton"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }

    QSettings settings;
    // The table also fixes where each value belongs: two keys have no added group, two are in the
    // message check's group, one is in the filter's own group and the rest are shared by the
    // filter dialogs.
    const std::pair<QString, QVariant> stored[] = {
        {PreferenceKeys::FavorSpeedFactor, 80},
        {PreferenceKeys::DisableOutputOnNewLayer, true},
        {TidewellKey(PreferenceKeys::MessageCheckFrequency), 4},
        {TidewellKey(PreferenceKeys::PromptBeforeConnecting), true},
        {ColorFilmKey(PreferenceKeys::UseProgressivePreview), false},
        {FilterDialogKey(PreferenceKeys::CustomMatteColor), "RGB: 70 80 90 "},
        {FilterDialogKey(PreferenceKeys::PreviewCheckerboardColor1), "RGB: 10 20 30 "},
        {FilterDialogKey(PreferenceKeys::PreviewCheckerboardColor2), "RGB: 40 50 60 "},
        {FilterDialogKey(PreferenceKeys::PreviewMatte), 4},
        {FilterDialogKey(PreferenceKeys::PreviewCheckerboardSize), 12},
    };
    for (const auto& [key, value] : stored) {
        SCOPED_TRACE(key.toStdString());
        // The INI store reads every plain value back as text.
        EXPECT_EQ(settings.value(key).toString(), value.toString());
    }
    // The dialog never writes the import flag.
    EXPECT_FALSE(settings.contains(ColorFilmKey(PreferenceKeys::UserSettingsImported)));

    // The second dialog is built after the first is gone, so what it shows can come only from the
    // settings.
    PreferencesDialog reopened(nullptr);
    EXPECT_EQ(Find<QSlider>(reopened, "speedSlider")->value(), 80);
    EXPECT_FALSE(Find<QCheckBox>(reopened, "progressiveCheck")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(reopened, "disableNewLayerCheck")->isChecked());
    EXPECT_EQ(Find<QComboBox>(reopened, "frequencyCombo")->currentText(), "Never");
    EXPECT_TRUE(Find<QCheckBox>(reopened, "promptCheck")->isChecked());
    EXPECT_EQ(Find<QComboBox>(reopened, "matteStyleCombo")->currentIndex(), 4);
    EXPECT_EQ(Find<QSpinBox>(reopened, "gridSizeSpin")->value(), 12);
    EXPECT_EQ(ColorText(reopened, "checkerColor1"), "RGB: 10 20 30 ");
    EXPECT_EQ(ColorText(reopened, "checkerColor2"), "RGB: 40 50 60 ");
    EXPECT_EQ(ColorText(reopened, "matteColor"), "RGB: 70 80 90 ");
}

TEST_F(PreferencesDialogTest, CancelWritesNothingEvenAfterAReset)
{
    sandbox.Set(FilterDialogKey(PreferenceKeys::PreviewCheckerboardColor1), "RGB: 1 2 3 ");
    sandbox.Set(FilterDialogKey(PreferenceKeys::PreviewCheckerboardSize), 20);
    // Comparing the key lists afterwards catches any key that was added. The two value checks at
    // the end catch a stored value that was overwritten, which the list would not show.
    const QStringList keysBefore = QSettings().allKeys();

    PreferencesDialog dialog(nullptr);
    // The reset must change the controls only. The stored colour and the size of 20 differ from
    // the defaults, so a reset that wrote straight to the settings would be noticed.
    QTest::mouseClick(Find<QPushButton>(dialog, "resetCheckerboardButton"), Qt::LeftButton);
    EXPECT_EQ(ColorText(dialog, "checkerColor1"), "RGB: 204 204 204 ");
    EXPECT_EQ(Find<QSpinBox>(dialog, "gridSizeSpin")->value(), 8);
    Find<QSlider>(dialog, "speedSlider")->setValue(10);
    QTest::mouseClick(Find<QPushButton>(dialog, "cancelButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    QSettings settings;
    EXPECT_EQ(settings.allKeys(), keysBefore);
    EXPECT_EQ(settings.value(FilterDialogKey(PreferenceKeys::PreviewCheckerboardColor1)).toString(), "RGB: 1 2 3 ");
    EXPECT_EQ(settings.value(FilterDialogKey(PreferenceKeys::PreviewCheckerboardSize)).toInt(), 20);
}

TEST_F(PreferencesDialogTest, TheStyleShowsOnlyTheColoursItUses)
{
    struct StyleCase
    {
        int style;
        bool checkerboardShown;
        bool matteColorShown;
    };
    // Style 0 is the checkerboard and style 4 the custom matte. Styles 1 to 3 use neither colour
    // group, so both are hidden. One dialog goes through all five, so each choice must also undo
    // the one before.
    const StyleCase cases[] = {{0, true, false}, {1, false, false}, {2, false, false}, {3, false, false}, {4, false, true}};
    PreferencesDialog dialog(nullptr);
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.style);
        Find<QComboBox>(dialog, "matteStyleCombo")->setCurrentIndex(c.style);
        auto* checkerboard = Find<QGroupBox>(dialog, "checkerboardGroup");
        auto* matte = Find<QGroupBox>(dialog, "matteColorGroup");
        EXPECT_EQ(!checkerboard->isHidden(), c.checkerboardShown);
        EXPECT_EQ(checkerboard->isEnabled(), c.checkerboardShown);
        EXPECT_EQ(!matte->isHidden(), c.matteColorShown);
        EXPECT_EQ(matte->isEnabled(), c.matteColorShown);
    }
}

// A control that changes nothing now is greyed, and the transparency settings say why:
// the preview shows the matte or the checkerboard only through a photo's transparent
// areas. Asking before a message check means nothing while there are none; the stand-alone
// program has no layers to render onto.
TEST_F(PreferencesDialogTest, ControlsThatChangeNothingNowAreGreyed)
{
    const QString none = "These show only through the transparent areas of a photo, and the photo open has none (a "
                         "JPEG photo never has).";
    const QString noPhoto = "These show only through the transparent areas of a photo, and no photo is open.";
    // Transparency comes before style: a custom matte over an opaque photo still leaves the matte
    // group greyed. The last case differs from "transparency, no matte" only in its frequency,
    // index 4 or "Never", which greys the prompt box.
    const struct
    {
        const char* name;
        PhotoHost::Photo photo;
        int style;
        int frequency;
        bool styleEnabled;
        bool checkerboardEnabled;
        bool matteEnabled;
        QString note; // empty: hidden
        bool promptEnabled;
    } cases[] = {
        {"a JPEG, no matte", PhotoHost::Opaque, 0, 1, false, false, false, none, true},
        {"a JPEG, a custom matte", PhotoHost::Opaque, 4, 1, false, false, false, none, true},
        {"no photo", PhotoHost::NoPhoto, 0, 1, false, false, false, noPhoto, true},
        {"transparency, no matte", PhotoHost::Transparent, 0, 1, true, true, false, "", true},
        {"transparency, a custom matte", PhotoHost::Transparent, 4, 1, true, false, true, "", true},
        {"transparency, a black matte", PhotoHost::Transparent, 1, 1, true, false, false, "", true},
        {"never checking for messages", PhotoHost::Transparent, 0, 4, true, true, false, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The photo is chosen before the dialog is built, and each case gets a new dialog, so
        // nothing carries over from the last one.
        host.photo = c.photo;
        PreferencesDialog dialog(nullptr);
        // The note is checked with isVisible, which is true only while the dialog around it is
        // shown as well.
        dialog.show();
        Find<QComboBox>(dialog, "matteStyleCombo")->setCurrentIndex(c.style);
        Find<QComboBox>(dialog, "frequencyCombo")->setCurrentIndex(c.frequency);
        EXPECT_EQ(Find<QComboBox>(dialog, "matteStyleCombo")->isEnabled(), c.styleEnabled);
        EXPECT_EQ(Find<QGroupBox>(dialog, "checkerboardGroup")->isEnabled(), c.checkerboardEnabled);
        EXPECT_EQ(Find<QGroupBox>(dialog, "matteColorGroup")->isEnabled(), c.matteEnabled);
        auto* note = Find<QLabel>(dialog, "transparencyNote");
        EXPECT_EQ(note->isVisible(), !c.note.isEmpty());
        if (!c.note.isEmpty()) {
            EXPECT_EQ(note->text(), c.note);
        }
        EXPECT_EQ(Find<QCheckBox>(dialog, "promptCheck")->isEnabled(), c.promptEnabled);
        // The box stays greyed in every case, because it depends on the host having layers and not
        // on the photo.
        EXPECT_FALSE(Find<QCheckBox>(dialog, "disableNewLayerCheck")->isEnabled());
    }
}

TEST_F(PreferencesDialogTest, AStoredGridSizeOutsideItsRangeIsClampedAndStoredClamped)
{
    // The range is 2 to 30. The values 1 and 31 lie just outside its ends, and -5 shows that a
    // negative size ends at 2 as well.
    const std::pair<int, int> sizes[] = {{1, 2}, {31, 30}, {-5, 2}};
    for (const auto& [stored, shown] : sizes) {
        SCOPED_TRACE(stored);
        sandbox.Set(FilterDialogKey(PreferenceKeys::PreviewCheckerboardSize), stored);
        PreferencesDialog dialog(nullptr);
        EXPECT_EQ(Find<QSpinBox>(dialog, "gridSizeSpin")->value(), shown);
        // Nothing was edited, yet accepting the dialog replaces the stored value with the clamped
        // one: 31 becomes 30.
        dialog.OnOk();
        EXPECT_EQ(QSettings().value(FilterDialogKey(PreferenceKeys::PreviewCheckerboardSize)).toInt(), shown);
    }
}

TEST_F(PreferencesDialogTest, AColourChoiceRedrawsTheStyleIconsAtOnce)
{
    PreferencesDialog dialog(nullptr);
    // Colour 1 fills the top-right quadrant of the checkerboard icon, colour 2 the top-left.
    EXPECT_EQ(StyleIconPixel(dialog, 0, 10, 4), qRgb(204, 204, 204));
    // The two defaults differ, so this pixel and the one before it also show that the colours are
    // not swapped. No button is pressed in this test: the icons must follow the choice before
    // anything is saved.
    EXPECT_EQ(StyleIconPixel(dialog, 0, 4, 4), qRgb(255, 255, 255));
    PickColor(dialog, "checkerColor1", 1, "RGB: 200 0 0 ");
    EXPECT_EQ(StyleIconPixel(dialog, 0, 10, 4), qRgb(200, 0, 0));
    PickColor(dialog, "checkerColor2", 2, "RGB: 0 0 200 ");
    EXPECT_EQ(StyleIconPixel(dialog, 0, 4, 4), qRgb(0, 0, 200));
    // The custom matte's icon is one solid fill inside its rings, so a pixel near the middle shows
    // the matte colour, at first the default 0 255 255.
    EXPECT_EQ(StyleIconPixel(dialog, 4, 8, 8), qRgb(0, 255, 255));
    PickColor(dialog, "matteColor", 3, "RGB: 0 120 0 ");
    EXPECT_EQ(StyleIconPixel(dialog, 4, 8, 8), qRgb(0, 120, 0));
}

TEST_F(PreferencesDialogTest, ASwatchClickPicksThroughTheHost)
{
    // The recording service stands in for the colour picker: it returns this colour at once and
    // remembers the colour it was opened with.
    dialogs.answer = QColor(12, 34, 56);
    PreferencesDialog dialog(nullptr);
    dialog.show();
    auto* control = Find<ColorControl>(dialog, "checkerColor1");
    QWidget* swatch = nullptr;
    // The swatch is recognised by its size of 32 x 24, so a change of that size makes the
    // assertion below fail. The dialog is shown first so that its children have been laid out.
    for (QWidget* child : control->findChildren<QWidget*>())
        if (child->size() == QSize(32, 24))
            swatch = child;
    ASSERT_NE(swatch, nullptr);
    QTest::mouseClick(swatch, Qt::LeftButton);
    // The picker must start from the control's present colour, here the default, and not from a
    // fixed one.
    EXPECT_EQ(dialogs.pickedFrom, QColor(204, 204, 204));
    EXPECT_EQ(ColorText(dialog, "checkerColor1"), QStringLiteral("RGB: 12 34 56 "));
    EXPECT_EQ(StyleIconPixel(dialog, 0, 10, 4), qRgb(12, 34, 56));
}

// Without the fixture there is no GeneralFilter, so the dialog has no filter whose group could
// hold the preview preference. The box still shows its default and can be changed, but OK must not
// store it.
TEST(PreferencesDialogWithoutFilterTest, LeavesThePerFilterPreferenceAlone)
{
    SettingsSandbox sandbox;
    PreferencesDialog dialog(nullptr);
    auto* progressive = dialog.findChild<QCheckBox*>(QStringLiteral("progressiveCheck"));
    ASSERT_NE(progressive, nullptr);
    EXPECT_TRUE(progressive->isChecked());
    progressive->setChecked(false);
    dialog.OnOk();

    const QStringList keys = QSettings().allKeys();
    // This key proves that OnOk did write the preferences. Without it, the missing key below could
    // just mean that nothing was stored. The filter matches part of a key, so it would find the
    // preference in any group.
    EXPECT_TRUE(keys.contains(PreferenceKeys::FavorSpeedFactor));
    EXPECT_TRUE(keys.filter(PreferenceKeys::UseProgressivePreview).isEmpty()) << keys.join(", ").toStdString();
}

TEST(MatteStyleIconTest, RingsAroundAFillOrACheckerboard)
{
    // Each point is read from both icons: plain is the colour expected with a fill alone,
    // checkered the one expected with a second colour.
    struct PixelCase
    {
        const char* name;
        QPoint at;
        QRgb plain;
        QRgb checkered;
    };
    const QRgb fill = qRgb(200, 100, 50), checker = qRgb(10, 20, 30);
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // Along each axis, pixels 0 and 15 are the black ring, 1 and 14 the white one, and 2 to 13 the
    // inside, split between 7 and 8 into quadrants of 6 x 6. The second colour takes the top-left
    // and bottom-right quadrants, so (7, 7) is checker while its neighbour (8, 7) is fill.
    const PixelCase cases[] = {
        {"outer ring", {0, 7}, black, black},
        {"outer ring, far corner", {15, 15}, black, black},
        {"inner ring", {1, 1}, white, white},
        {"inner ring, far side", {14, 8}, white, white},
        {"top-left quadrant", {2, 2}, fill, checker},
        {"top-left quadrant's corner", {7, 7}, fill, checker},
        {"top-right quadrant", {8, 7}, fill, fill},
        {"bottom-left quadrant", {7, 8}, fill, fill},
        {"bottom-right quadrant", {8, 8}, fill, checker},
        {"bottom-right quadrant's corner", {13, 13}, fill, checker},
    };
    const QImage plain = MatteStyleIcon(QColor(fill));
    const QImage checkered = MatteStyleIcon(QColor(fill), QColor(checker));
    // The points below go up to 15, so a smaller image would be read outside its bounds. The
    // assertion ends the test before that.
    ASSERT_EQ(plain.size(), QSize(16, 16));
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plain.pixel(c.at), c.plain);
        EXPECT_EQ(checkered.pixel(c.at), c.checkered);
    }
}

} // namespace
