/*
 * Tests the tone curve editor by pushing curve texts into it, clicking and dragging on its canvas,
 * moving its sliders and typing in its boxes. A FilterBridgeSandbox has to exist before an Editor
 * is built, because its filter type decides whether the editor offers four colour channels or one
 * grey one. What goes in through SetValueWithKey stays silent, while user actions come out as
 * pairs of code and curve text. SavedTexts reads the editor's state independently of those
 * reports, by saving a curve file and parsing it again.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QAbstractItemDelegate>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "controls/color/ScreenEyedropper.h"
#include "controls/curves/ColorPickButton.h"
#include "controls/curves/CurveCanvas.h"
#include "controls/curves/ToneCurveControl.h"
#include "controls/curves/ToneCurveDocument.h"
#include "controls/slider/CustomSlider.h"
#include "controls/slider/DoubleSpinBox.h"
#include "controls/slider/IntSliderControl.h"
#include "filters/CreateFilter.h"
#include "render/curves/IdentityToneCurveTexts.h"
#include "render/curves/ToneCurveData.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/QtPrinters.h"
#include "support/RangeTip.h"
#include "ReportedValues.h"

namespace {

// In channel order, so a channel number from 0 to 3 is also the index of its code here and of its
// text in SavedTexts.
const QVector<int> CurveCodes{ParameterCodes::CurveRgb, ParameterCodes::CurveRed, ParameterCodes::CurveGreen,
                              ParameterCodes::CurveBlue};

// The editor of a film dialog, with its signals recorded.
class Editor
{
public:
    // The spies attach before show(), so anything the editor emits on being shown would be
    // recorded too.
    Editor() : changes(&control, &ParameterControl::ValueChanged), undoSteps(&control, SIGNAL(AddUndoStep()))
    {
        control.show();
    }

    QComboBox* Channels() { return control.findChild<QComboBox*>(); }
    CurveCanvas* Canvas() { return control.findChild<CurveCanvas*>(); }
    // The two boxes are told apart by their order among the editor's children: input first, output
    // second. A decimal box added ahead of them would shift both.
    DoubleSpinBox* InputBox() { return control.findChildren<DoubleSpinBox*>().at(0); }
    DoubleSpinBox* OutputBox() { return control.findChildren<DoubleSpinBox*>().at(1); }
    // A mouse event of the left button at a point of the curve canvas.
    void Mouse(QEvent::Type type, QPoint at)
    {
        // Qt names the button that caused an event apart from the buttons held during it. A move
        // is caused by none but has the left one held; a release is caused by the left one, which
        // is then no longer held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, Canvas()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(Canvas(), &event);
    }
    // The adjustment slider of a key (contrast 0, shadows 1, midtones 2, highlights 3).
    CustomSlider* Slider(int key)
    {
        // The key doubles as the position among the editor's whole-number sliders, so their order
        // has to follow the keys.
        return control.findChildren<IntSliderControl*>().at(key)->findChild<CustomSlider*>();
    }
    // Matches the whole text and returns null when no button has it, so a caller checks the
    // pointer before using it.
    QPushButton* Button(const QString& text)
    {
        for (QPushButton* button : control.findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Empties the spy, so the next call returns what was reported since this one.
    QList<QPair<int, QString>> Reported() { return TakeReportedCodesAndTexts(changes); }

    ToneCurveControl control{nullptr};
    QSignalSpy changes;
    QSignalSpy undoSteps;
};

// The curve text's number at a position after the label (0 count, 1 midtones, 2 contrast,
// 3 shadows, 4 highlights, then the points).
double Number(const QString& curveText, int position)
{
    // The label is the first piece of the split text, hence the + 1: in "GreenCurve: 2 0 0.25 0 0
    // ..." position 2 reads the fourth piece, 0.25, the contrast.
    return curveText.split(' ').at(position + 1).toDouble();
}

class ToneCurveControlTest : public ::testing::Test
{
protected:
    // The curves the editor holds, as its curve file stores them.
    QStringList SavedTexts(Editor& editor)
    {
        // The name is given without its suffix; Save adds ".f1c", which is the file opened below.
        sandbox.dialogs.saveFile = sandbox.folders.filePath("saved");
        editor.control.Save();
        QFile file(sandbox.folders.filePath("saved.f1c"));
        // EXPECT rather than ASSERT, since an ASSERT returns without a value and does not compile
        // in a function that returns one.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        ToneCurveData data;
        EXPECT_TRUE(ReadToneCurveDocument(file, data));
        QStringList texts;
        for (int channel = 0; channel < ToneCurveData::ChannelCount; ++channel)
            texts << data.ChannelToString(channel);
        return texts;
    }

    // As a fixture member it is set up before a test body builds its Editor and outlives it.
    FilterBridgeSandbox sandbox{ColorFilmFilterType};
};

} // namespace

TEST_F(ToneCurveControlTest, ANewEditorServesTheFourCurveCodesAndReportsNothing)
{
    Editor editor;
    EXPECT_EQ(editor.control.GetKeys(), CurveCodes);
    EXPECT_EQ(editor.changes.count(), 0);
    EXPECT_EQ(editor.Channels()->count(), 4);
    EXPECT_EQ(SavedTexts(editor), IdentityToneCurveTexts());
}

TEST_F(ToneCurveControlTest, WhereTheScreenCannotBeReadTheEyedroppersAreOffAndSayWhy)
{
    // The skip leaves the test at once, so the checks below run only where the screen cannot be
    // read.
    if (ScreenEyedropper::IsAvailable())
        GTEST_SKIP() << "this display system can read the screen";
    Editor editor;
    for (ColorPickButton* eyedropper : editor.control.findChildren<ColorPickButton*>()) {
        EXPECT_FALSE(eyedropper->isEnabled());
        EXPECT_EQ(eyedropper->toolTip(), ScreenEyedropper::UnavailableReason());
    }
}

TEST_F(ToneCurveControlTest, APushedCurveReplacesItsChannelOnlyAndSilently)
{
    Editor editor;
    // Three points follow the four adjustments: (0, 0), (0.5, 0.8) and (1, 1). The contrast of 0.5
    // belongs to red, which is not the channel on show.
    editor.control.SetValueWithKey(ParameterCodes::CurveRed, "RedCurve: 3 0 0.5 0 0 0 0 0.5 0.8 1 1");
    // A well-formed RGB curve under a code that is not one of the four, so it is the code and not
    // the text that gets it ignored.
    editor.control.SetValueWithKey(ParameterCodes::OutputIntensity, "RGBCurve: 2 0.5 0 0 0 0 1 1 0");
    const QStringList texts = SavedTexts(editor);
    EXPECT_EQ(texts[1], "RedCurve: 3 0 0.5 0 0 0 0 0.5 0.8 1 1");
    EXPECT_EQ(texts[0], IdentityToneCurveTexts()[0]);
    // The RGB channel shown keeps its sliders.
    EXPECT_EQ(editor.Slider(ToneCurveControl::ContrastKey)->value(), 0);
    EXPECT_TRUE(editor.Reported().isEmpty());
    EXPECT_EQ(editor.undoSteps.count(), 0);
}

TEST_F(ToneCurveControlTest, ATextThatIsNoCurveOfTheChannelLeavesItsIdentityCurve)
{
    Editor editor;
    // A valid curve goes in first, so the first broken text has something to replace: a refused
    // text puts the identity curve in its place and does not keep the earlier one.
    editor.control.SetValueWithKey(ParameterCodes::CurveGreen, "GreenCurve: 3 0 0.5 0 0 0 0 0.5 0.8 1 1");
    for (const char* broken : {"", "RedCurve: 2 0 0 0 0 0 0 1 1", "GreenCurve: x"}) {
        editor.control.SetValueWithKey(ParameterCodes::CurveGreen, broken);
        EXPECT_EQ(SavedTexts(editor)[2], IdentityToneCurveTexts()[2]) << broken;
    }
}

TEST_F(ToneCurveControlTest, AdjustmentSlidersStoreTheirShareOfTheCurrentChannelAndReportIt)
{
    Editor editor;
    // The call also moves the channel list, to index 2, the same number that green has in
    // CurveCodes.
    editor.control.setGreenChannel();
    EXPECT_EQ(editor.Channels()->currentIndex(), 2);
    // The sliders count in hundredths of what the curve stores: 25 becomes 0.25, and -40 below
    // becomes -0.4.
    editor.Slider(ToneCurveControl::ContrastKey)->setValue(25);
    QList<QPair<int, QString>> reports = editor.Reported();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, ParameterCodes::CurveGreen);
    EXPECT_DOUBLE_EQ(Number(reports[0].second, 2), 0.25);

    editor.Slider(ToneCurveControl::ShadowsKey)->setValue(-40);
    reports = editor.Reported();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_DOUBLE_EQ(Number(reports[0].second, 3), -0.4);

    // Another channel shows its own adjustments; coming back shows these again.
    editor.control.setRedChannel();
    EXPECT_EQ(editor.Slider(ToneCurveControl::ContrastKey)->value(), 0);
    editor.control.setGreenChannel();
    EXPECT_EQ(editor.Slider(ToneCurveControl::ContrastKey)->value(), 25);
    EXPECT_EQ(editor.Slider(ToneCurveControl::ShadowsKey)->value(), -40);
    // Switching channels moved the sliders three times over, yet none of that may look like an
    // edit.
    EXPECT_TRUE(editor.Reported().isEmpty());
}

TEST_F(ToneCurveControlTest, ResetReportsEveryIdentityCurveAndOneStep)
{
    Editor editor;
    // Blue is changed beforehand so that the reset has something to undo; the other three are
    // reported although they were identity curves already.
    editor.control.SetValueWithKey(ParameterCodes::CurveBlue, "BlueCurve: 2 0 0.3 0 0 0 0.1 1 1");
    editor.control.Reset();
    const QStringList identity = IdentityToneCurveTexts();
    const QList<QPair<int, QString>> expected{{CurveCodes[0], identity[0]},
                                              {CurveCodes[1], identity[1]},
                                              {CurveCodes[2], identity[2]},
                                              {CurveCodes[3], identity[3]}};
    EXPECT_EQ(editor.Reported(), expected);
    EXPECT_EQ(editor.undoSteps.count(), 1);
    // Spells one identity text out, so the expected values do not rest on the helper alone.
    EXPECT_EQ(identity[0], "RGBCurve: 2 0 0 0 0 0 0 1 1");
}

// A click on a point selects it and changes nothing: neither the point nor the curve the
// photo gets, and no undo step; the boxes show it to two decimals. A pointer may send a move
// to the place it pressed before it releases.
TEST_F(ToneCurveControlTest, AClickOnAPointSelectsItAndChangesNothing)
{
    const QString curve = "RGBCurve: 3 0 0 0 0 0 0 0.12346 0.75031 1 1";
    // The canvas maps 0 to 1 over 260 pixels, with y counted from the top, which is why the output
    // is turned round. The point lands at 32.1 and 64.9, so the click goes to pixel (32, 65).
    // Pixel 32 is 32 / 260 = 12.31 percent, not the 12.35 the box shows, so a point that jumped to
    // the pointer would be noticed.
    const QPoint onPoint(int(std::lround(0.12346 * 260)), int(std::lround((1.0 - 0.75031) * 260)));
    for (const bool moveBetween : {false, true}) {
        SCOPED_TRACE(moveBetween ? "with a move to the same place" : "press and release");
        Editor editor;
        editor.control.SetValueWithKey(ParameterCodes::CurveRgb, curve);
        // Taken after the push, so it holds the five-decimal point that a click must not round.
        const QStringList before = SavedTexts(editor);
        editor.Mouse(QEvent::MouseButtonPress, onPoint);
        if (moveBetween)
            editor.Mouse(QEvent::MouseMove, onPoint);
        editor.Mouse(QEvent::MouseButtonRelease, onPoint);

        EXPECT_TRUE(editor.Reported().isEmpty());
        EXPECT_EQ(editor.undoSteps.count(), 0);
        EXPECT_EQ(SavedTexts(editor), before);
        EXPECT_EQ(editor.InputBox()->text(), "12.35");
        EXPECT_EQ(editor.OutputBox()->text(), "75.03");
        EXPECT_TRUE(editor.OutputBox()->isEnabled());
    }
}

// In German the Output box writes "75,03": a key it refuses (a third digit over 100, the
// English decimal point) is said under it with the numbers it takes, written as it writes
// them; a number it takes is typed without a word.
TEST_F(ToneCurveControlTest, WhatTheOutputBoxRefusesIsSaidUnderItInItsLanguage)
{
    // The third key of 200 would pass the maximum and is dropped, leaving 20. In 2.5 the point is
    // dropped and the digits around it stay, leaving 25.
    const struct
    {
        const char* typed;
        const char* shown;
        const char* tip;
    } cases[] = {
        {"200", "20", "Type a number from 0,00 to 100,00."},
        {"2.5", "25", "Type a number from 0,00 to 100,00."},
        {"42,5", "42,5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Editor editor;
        editor.control.setLocale(QLocale(QLocale::German, QLocale::Germany));
        editor.control.SetValueWithKey(ParameterCodes::CurveRgb, "RGBCurve: 3 0 0 0 0 0 0 0.5 0.5 1 1");
        // The middle point (0.5, 0.5) is at 0.5 * 260 = 130 in both directions. Clicking it
        // selects it and so gives the Output box a value to edit.
        const QPoint onPoint(130, 130);
        editor.Mouse(QEvent::MouseButtonPress, onPoint);
        editor.Mouse(QEvent::MouseButtonRelease, onPoint);
        DoubleSpinBox* box = editor.OutputBox();
        ASSERT_TRUE(box->isEnabled());
        ASSERT_EQ(box->text(), "50,00");
        // The typed text has to replace "50,00", not join it.
        box->selectAll();

        QTest::keyClicks(box, c.typed);

        EXPECT_EQ(box->LineEdit()->text(), c.shown);
        EXPECT_EQ(ShownRangeTip(*box), c.tip);
    }
}

// Moved, a point sits exactly where the boxes say, at their two decimals of percent.
TEST_F(ToneCurveControlTest, ADraggedPointTakesTheTwoDecimalsOfPercentTheBoxesShow)
{
    Editor editor;
    editor.control.SetValueWithKey(ParameterCodes::CurveRgb, "RGBCurve: 3 0 0 0 0 0 0 0.12346 0.5 1 1");
    const QPoint onPoint(int(std::lround(0.12346 * 260)), 130);
    editor.Mouse(QEvent::MouseButtonPress, onPoint);
    // The drag moves the point by the distance the pointer covers: 0.12346 + 1 / 260 = 0.12731,
    // shown as 12.73. Going to the pointer itself would give 33 / 260, or 12.69.
    editor.Mouse(QEvent::MouseMove, onPoint + QPoint(1, 0));
    editor.Mouse(QEvent::MouseButtonRelease, onPoint + QPoint(1, 0));
    // One pixel is 1/260 of the input.
    EXPECT_EQ(editor.InputBox()->text(), "12.73");
    const QList<QPair<int, QString>> reports = editor.Reported();
    ASSERT_FALSE(reports.isEmpty());
    // Piece 8 is the middle point's input: the label, the count and four adjustments come first,
    // then the two numbers of the black end.
    EXPECT_EQ(reports.last().second.split(' ').at(8), "0.1273");
    EXPECT_EQ(editor.undoSteps.count(), 1);
}

// The Delete button is offered only while an inner point is selected: not for an end point,
// not once the selection is gone with a curve pushed back (undo), not with none at all.
TEST_F(ToneCurveControlTest, DeleteIsEnabledOnlyWhileAnInnerPointIsSelected)
{
    const QString curve = "RGBCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1";
    // Turns a curve point into its canvas pixel; (0.5, 0.7) becomes (130, 78).
    const auto at = [](double input, double output) {
        return QPoint(int(std::lround(input * 260)), int(std::lround((1.0 - output) * 260)));
    };
    Editor editor;
    editor.control.SetValueWithKey(ParameterCodes::CurveRgb, curve);
    QPushButton* remove = editor.Button("Delete");
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled()) << "nothing selected";
    const QStringList before = SavedTexts(editor);

    // The ends lie on the corners of the canvas, so their clicks are moved two pixels inwards: (0,
    // 260) becomes (2, 258). The inner point stands between them in the list, so the button has to
    // turn on and then off again.
    const struct
    {
        const char* name;
        QPoint point;
        bool deletable;
    } clicks[] = {{"the black end", at(0.0, 0.0) + QPoint(2, -2), false},
                  {"the inner point", at(0.5, 0.7), true},
                  {"the white end", at(1.0, 1.0) + QPoint(-2, 2), false}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.name);
        editor.Mouse(QEvent::MouseButtonPress, click.point);
        editor.Mouse(QEvent::MouseButtonRelease, click.point);
        EXPECT_EQ(remove->isEnabled(), click.deletable);
        // Qt ignores a click on a disabled button, so after the loop the curve must still equal
        // the one saved before it.
        if (!click.deletable)
            remove->click();
    }
    EXPECT_EQ(SavedTexts(editor), before) << "an end point was deleted";

    // The inner point again, then its curve pushed back as undo does: no point is selected.
    editor.Mouse(QEvent::MouseButtonPress, at(0.5, 0.7));
    editor.Mouse(QEvent::MouseButtonRelease, at(0.5, 0.7));
    ASSERT_TRUE(remove->isEnabled());
    // The text equals the curve already held, and pushing it clears the selection all the same.
    editor.control.SetValueWithKey(ParameterCodes::CurveRgb, curve);
    EXPECT_FALSE(remove->isEnabled());
}

// Every film window builds an editor: whatever it made for its channel list goes with it.
TEST_F(ToneCurveControlTest, TheChannelListsPainterGoesWithTheEditor)
{
    QPointer<QAbstractItemDelegate> painter;
    {
        // The inner scope ends the editor's life before the pointer is looked at. QPointer turns
        // null when its object is deleted, and the check inside the scope rules out that it was
        // null from the start.
        Editor editor;
        painter = editor.Channels()->itemDelegate();
        ASSERT_TRUE(painter);
    }
    EXPECT_TRUE(painter.isNull());
}

TEST(ToneCurveControlGray, TheGreyEditorOffersOneChannelAndNoGreyPointButStillReportsAllFour)
{
    // A sandbox of its own, not the fixture's, because that one is set to colour film.
    FilterBridgeSandbox sandbox(BlackAndWhiteFilterType);
    Editor editor;
    EXPECT_EQ(editor.Channels()->count(), 1);
    EXPECT_EQ(editor.Channels()->itemText(0), "Gray");
    const QList<ColorPickButton*> eyedroppers = editor.control.findChildren<ColorPickButton*>();
    // Stops the test unless there are three, so the index below is valid. The middle one is the
    // grey point.
    ASSERT_EQ(eyedroppers.size(), 3);
    EXPECT_FALSE(eyedroppers[1]->isEnabled());
    EXPECT_EQ(editor.control.GetKeys(), CurveCodes);
}

TEST(ToneCurveControlPicks, AWhitePointShapesTheCurvesOfTheEditorsModeAndReportsAllFour)
{
    // The flags are in channel order. Colour film leaves the RGB curve at identity and shapes the
    // other three; black and white does the reverse.
    const struct
    {
        const char* name;
        int filterType;
        bool changed[4];
    } cases[] = {
        {"colour film: red, green and blue", ColorFilmFilterType, {false, true, true, true}},
        {"black and white: the grey curve", BlackAndWhiteFilterType, {true, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row and before the editor, which takes its mode from it.
        FilterBridgeSandbox sandbox(c.filterType);
        Editor editor;
        editor.control.setColor(1, qRgb(200, 180, 160));
        const QList<QPair<int, QString>> reports = editor.Reported();
        // Unchanged curves are reported as well, so the count is four in both modes while the undo
        // step stays single.
        ASSERT_EQ(reports.size(), 4);
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(reports[channel].first, CurveCodes[channel]);
            EXPECT_EQ(reports[channel].second != IdentityToneCurveTexts()[channel], c.changed[channel]) << channel;
        }
        EXPECT_EQ(editor.undoSteps.count(), 1);
    }
}
