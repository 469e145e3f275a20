/*
 * Checks how three colour channels are kept at a total of 100, first in the plain function
 * BalanceChannels and then through the mixer control that uses sliders, number boxes and an
 * equalize box. The control's value travels as one text of four numbers separated by single
 * spaces: red, green, blue and 1 or 0 for equalizing. Values pushed in with SetValueWithKey must
 * stay silent, while edits made on the widgets come out as ValueChanged texts, with AddUndoStep
 * marking a finished gesture. The Mixer helper records both signals.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

#include "controls/mixer/BalanceChannels.h"
#include "controls/mixer/ChannelMixerControl.h"
#include "controls/slider/CustomSlider.h"
#include "controls/slider/IntSpinBox.h"
#include "parameters/ParameterCodes.h"
#include "support/QtPrinters.h"
#include "ReportedValues.h"

namespace {

constexpr int Code = ParameterCodes::ChannelMixer;

// The mixer on screen with its three sliders and boxes in red, green, blue order.
class Mixer
{
public:
    // The spies are declared after control and therefore constructed after it, which they need in
    // order to connect. The indexes into sliders and boxes rely on findChildren returning them in
    // the order red, green, blue.
    Mixer() : changes(&control, &ParameterControl::ValueChanged), undoSteps(&control, SIGNAL(AddUndoStep()))
    {
        control.show();
        sliders = control.findChildren<CustomSlider*>();
        boxes = control.findChildren<IntSpinBox*>();
    }

    QCheckBox* Equalize() { return control.findChild<QCheckBox*>(); }

    // Takes the texts out of the spy, so each call returns only what was reported since the call
    // before.
    QStringList Reported() { return TakeReportedTexts(changes); }

    QList<int> SliderValues() const
    {
        return {sliders[0]->value(), sliders[1]->value(), sliders[2]->value()};
    }

    ChannelMixerControl control{Code};
    QSignalSpy changes;
    QSignalSpy undoSteps;
    QList<CustomSlider*> sliders;
    QList<IntSpinBox*> boxes;
};

} // namespace

TEST(BalanceChannels, TheOtherTwoShareWhatTheChangedChannelLeaves)
{
    // With a at 60 the rest is 40, split 30 to 20 into 24 and 16. With 40, 0, 20 the total lacks
    // 40 and the empty channel takes half, giving 20 and 40. With 50, -20, 20 the pair adds up to
    // 0 and has no proportion, so the lower one becomes 50 - 20 = 30. With -80, 10, 40 the rest is
    // 180, split 36 and 144: blue stops at 100 and green takes 80.
    const struct
    {
        const char* name;
        double a, b, c;
        double b2, c2;
    } cases[] = {
        {"in proportion", 60, 30, 20, 24, 16},
        {"both empty share evenly", 40, 0, 0, 30, 30},
        {"one empty takes half of what is missing", 40, 0, 20, 20, 40},
        {"one empty, the other already enough", 40, 0, 80, 0, 60},
        {"the other empty", 40, 20, 0, 40, 20},
        {"opposite pair: the lower takes the rest", 50, -20, 20, 30, 20},
        {"already 100", 50, 30, 20, 30, 20},
        // Shared out, green would need 150: it stops at 100 and blue takes the rest.
        {"overflow moves over", -100, 30, 10, 100, 100},
        {"overflow of the second", -80, 10, 40, 80, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because BalanceChannels writes its results into the second and third argument
        // and the table is constant.
        double b = c.b;
        double cc = c.c;
        BalanceChannels(c.a, b, cc);
        EXPECT_NEAR(b, c.b2, 1e-9);
        EXPECT_NEAR(cc, c.c2, 1e-9);
    }
}

TEST(ChannelMixerControl, WithoutEqualizingASliderChangesOnlyItsChannel)
{
    Mixer mixer;
    mixer.control.SetValueWithKey(Code, "10 20 30 0");
    mixer.sliders[0]->setValue(40);
    EXPECT_EQ(mixer.Reported(), QStringList{"40 20 30 0"});
    EXPECT_EQ(mixer.boxes[0]->value(), 40);
}

TEST(ChannelMixerControl, EqualizingSharesTheRestInProportionAndShowsWholeNumbers)
{
    Mixer mixer;
    mixer.control.SetValueWithKey(Code, "50 30 20 1");
    mixer.sliders[0]->setValue(60);
    // Moving red to 60 leaves 40, shared 30 to 20 as 24 and 16. The other two sliders move along,
    // yet only one text is reported.
    EXPECT_EQ(mixer.Reported(), QStringList{"60 24 16 1"});
    EXPECT_EQ(mixer.SliderValues(), (QList<int>{60, 24, 16}));
    EXPECT_EQ(mixer.boxes[1]->value(), 24);

    // The push itself reports nothing, so the single text below comes from the slider. Blue at 40
    // leaves 60, and two empty channels share it evenly.
    mixer.control.SetValueWithKey(Code, "0 0 0 1");
    mixer.sliders[2]->setValue(40);
    EXPECT_EQ(mixer.Reported(), QStringList{"30 30 40 1"});
}

TEST(ChannelMixerControl, TurningEqualizeOnSpreadsTheMissingPartAndOffChangesNothing)
{
    Mixer mixer;
    mixer.control.SetValueWithKey(Code, "0 0 0 0");
    QTest::mouseClick(mixer.Equalize(), Qt::LeftButton);
    // Each channel gets a third; the sliders keep whole numbers and the channels whose
    // slider moved hold them.
    EXPECT_EQ(mixer.Reported(), QStringList{"33 33 33 1"});
    EXPECT_EQ(mixer.undoSteps.count(), 1);
    // Switching off keeps the 33s: the total stays at 99 and the old zeros do not come back.
    QTest::mouseClick(mixer.Equalize(), Qt::LeftButton);
    EXPECT_EQ(mixer.Reported(), QStringList{"33 33 33 0"});
    EXPECT_EQ(mixer.SliderValues(), (QList<int>{33, 33, 33}));
}

TEST(ChannelMixerControl, PushedTextsAreShownSilentlyAndMalformedOnesIgnored)
{
    Mixer mixer;
    mixer.control.SetValueWithKey(Code, "33.33 33.33 33.33 1");
    EXPECT_EQ(mixer.SliderValues(), (QList<int>{33, 33, 33}));
    EXPECT_TRUE(mixer.Equalize()->isChecked());
    // Three fields, five fields, and a double space that puts an empty field in the middle. Each
    // text would show 10 on the red slider if it were accepted, so an unchanged 33 means the whole
    // text was dropped.
    for (const char* malformed : {"10 20 30", "10 20 30 1 5", "10  20 30 1"}) {
        mixer.control.SetValueWithKey(Code, malformed);
        EXPECT_EQ(mixer.SliderValues(), (QList<int>{33, 33, 33})) << malformed;
    }
    // A value for another key is not meant for this control and must leave it as it is.
    mixer.control.SetValueWithKey(Code + 1, "1 2 3 0");
    EXPECT_EQ(mixer.SliderValues(), (QList<int>{33, 33, 33}));
    EXPECT_TRUE(mixer.Reported().isEmpty());
    EXPECT_EQ(mixer.undoSteps.count(), 0);

    // Channels whose slider did not move keep their exact value; red is moved by hand.
    mixer.control.SetValueWithKey(Code, "33.33 33.33 33.33 0");
    mixer.sliders[0]->setValue(20);
    EXPECT_EQ(mixer.Reported(), QStringList{"20 33.33 33.33 0"});
}

TEST(ChannelMixerControl, ReleasingASliderRecordsAStepWhileTypingRecordsNone)
{
    Mixer mixer;
    mixer.control.SetValueWithKey(Code, "0 0 0 0");
    // Where the click lands depends on the slider's width, so the value it gives is read back from
    // the slider further down instead of being written as a number.
    QTest::mouseClick(mixer.sliders[1], Qt::LeftButton, Qt::NoModifier, QPoint(mixer.sliders[1]->width() / 4, 20));
    EXPECT_EQ(mixer.undoSteps.count(), 1);
    mixer.Reported();
    mixer.boxes[2]->setFocus();
    mixer.boxes[2]->selectAll();
    QTest::keyClicks(mixer.boxes[2], "12");
    EXPECT_EQ(mixer.sliders[2]->value(), 12);
    // Typing may report after each digit, so only the last text is compared.
    EXPECT_EQ(mixer.Reported().last(), QString("0 %1 12 0").arg(mixer.sliders[1]->value()));
    // Still the one step of the slider click: the typed digits changed the value without adding
    // another.
    EXPECT_EQ(mixer.undoSteps.count(), 1);
}
