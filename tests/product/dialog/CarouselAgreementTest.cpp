#include "product/dialog/ProductDialogFixture.h"

#include <QAbstractAnimation>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTreeWidgetItem>
#include <functional>

#include "bridge/GeneralFilter.h"
#include "dialog/preview/Preview.h"
#include "filters/SettingXml.h"
#include "support/PoolHold.h"

namespace {

// One part of the effect: the carousel's name parameter and a parameter of its own part in
// which every preset stores a value of its own, so that the parameters tell which preset
// was really loaded, not only which name they carry.
struct Part
{
    int nameCode;
    int markerCode;
    const char* category;
    QStringList presets;
};

const Part Parts[] = {
    {ParameterCodes::FilmPartialSettingName, ParameterCodes::FilterDensity, "Film",
     {"Bypass", "Faded", "Teal", "Velvet", "Emerald"}},
    {ParameterCodes::LensPartialSettingName, ParameterCodes::GrainStrength, "Mood",
     {"Crisp", "Gritty", "Dreamy", "Cheap Lens"}},
    {ParameterCodes::FramePartialSettingName, ParameterCodes::VignetteAmount, "Frame", {"Coffee", "Peeled", "Scallop"}},
};

int Marker(const Part& part, const QString& preset)
{
    return part.presets.contains(preset) ? 11 + part.presets.indexOf(preset) : 0;
}

QString TextOf(const QListWidgetItem* item)
{
    return item ? item->text() : QStringLiteral("(none)");
}

// The product window with presets that carry their markers, and the check that its three
// carousels, the current parameters, the shown photo's record and the preview agree.
class CarouselAgreement : public ProductDialogTest
{
protected:
    CarouselAgreement()
    {
        ParameterMap neutral;
        for (const Part& part : Parts) {
            neutral.insert(part.nameCode, QStringLiteral("Neutral"));
            neutral.insert(part.markerCode, 0);
            for (const QString& name : part.presets) {
                ParameterMap preset;
                preset.insert(part.nameCode, name);
                preset.insert(part.markerCode, Marker(part, name));
                sandbox.WriteFactorySetting(part.category, name, preset);
            }
        }
        sandbox.WriteFactorySetting(QString(), QStringLiteral("Neutral"), neutral);
    }

    // Opens the window with photos and waits for its starting setting.
    void OpenSettled(int photos)
    {
        Open(photos);
        Settle();
    }

    // Opened and settled as above, and active, so that its keys reach it.
    void OpenActive(int photos)
    {
        OpenSettled(photos);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // The scheduled setting selections, the carousels' glides and one redraw of the preview.
    void Settle()
    {
        WaitUntilPhotoShown();
        WaitForTheStartingSetting();
        for (int c = 0; c < 3; ++c) {
            const MultipleThumbnailsWidget* list = dialog->carousels->List(c);
            EXPECT_TRUE(QTest::qWaitFor(
                [list] { return list->ScrollAnimation().state() == QAbstractAnimation::Stopped; }, 3000));
        }
        // The redraw clock stands still but while this waits: whenever the schedule starts
        // again (a late re-layout of the view once the photo has arrived cancels the
        // preview and restarts it), time moves past the first step, as it would for a user.
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                if (!dialog->redraw.step1Sent)
                    clock.Advance(RedrawSchedule::Step1Delay + 1);
                return dialog->redraw.previewDone;
            },
            10000));
    }

    // Starts a render of the preview; while a PoolHold holds the pool it cannot finish, so
    // a road taken meanwhile meets a preview that is still being drawn.
    // The redraw starts as after a change: no batch preview is drawn on the GUI thread (which
    // would wait for the held pool) until the preview is done.
    bool StartAPreview()
    {
        dialog->redraw.Restart();
        clock.Advance(RedrawSchedule::Step1Delay + 1);
        return QTest::qWaitFor([this] { return dialog->preview->Renderer().IsBusy(); }, 10000);
    }
    bool PreviewBeingDrawn() const { return dialog->preview->Renderer().IsBusy(); }

    // Renders some of the carousels' pending previews at once, as the redraw ticks do while
    // the carousels still glide.
    void RenderPreviews(int count) const
    {
        for (int i = 0; i < count; ++i)
            dialog->carousels->RenderNextThumbnail();
    }

    // Each carousel's chosen and centred preset is the one the parameters name, the
    // parameters hold that preset's own value, and the preview rendered those parameters.
    ::testing::AssertionResult Agree() const
    {
        const ParameterMap& current = sandbox.Current();
        QStringList faults;
        for (int c = 0; c < 3; ++c) {
            const Part& part = Parts[c];
            const MultipleThumbnailsWidget* list = dialog->carousels->List(c);
            const QString named = current.value(part.nameCode).toString();
            const QString chosen = TextOf(list->currentItem());
            const QString centred = TextOf(list->itemAt(list->viewport()->rect().center()));
            if (chosen != named || centred != named)
                faults << QStringLiteral("%1: parameters name %2, carousel chose %3, shows %4")
                              .arg(part.category, named, chosen, centred);
            if (!part.presets.contains(named) || current.value(part.markerCode).toInt() != Marker(part, named))
                faults << QStringLiteral("%1: the parameters do not hold %2 (value %3)")
                              .arg(part.category, named, current.value(part.markerCode).toString());
        }
        const ParameterMap& rendered = dialog->preview->Renderer().FullResTile().Parameters();
        for (const Part& part : Parts) {
            for (int code : {part.nameCode, part.markerCode}) {
                if (rendered.value(code) != current.value(code))
                    faults << QStringLiteral("the preview rendered %1 for the %2 carousel's %3")
                                  .arg(rendered.value(code).toString(), part.category, current.value(code).toString());
            }
        }
        const int shown = sandbox.host->GetCurrentImageIndex();
        if (shown >= 0) {
            const ParameterMap stored = sandbox.host->GetImageParameters(shown);
            for (const Part& part : Parts) {
                if (stored.value(part.markerCode) != current.value(part.markerCode))
                    faults << QStringLiteral("the photo shown keeps another %1").arg(part.category);
            }
        }
        if (faults.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << faults.join("; ").toStdString();
    }

public:
    // The setting selection a key schedules has been made.
    void WaitForTheScheduledSelection() const { WaitForTheStartingSetting(); }
    // The roads to a preset.
    void ClickNeighbour(int carousel)
    {
        MultipleThumbnailsWidget* list = dialog->carousels->List(carousel);
        const int row = (list->currentRow() + 1) % list->count();
        // The neighbour is cut by the strip's edge: a point of its visible part.
        const QPoint at = list->visualItemRect(list->item(row)).intersected(list->viewport()->rect()).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void Arrow(int carousel, bool next)
    {
        (next ? dialog->carousels->NextButton(carousel) : dialog->carousels->PreviousButton(carousel))->click();
    }
    void Key(const QKeySequence& keys) { QTest::keySequence(dialog->windowHandle(), keys); }
    void RandomForAll()
    {
        SelectPhotos(ids);
        Random();
    }
    void Random() { Button(CameraButtons::Random)->click(); }
    void NextPhoto() { Button(CameraButtons::NextPhoto)->click(); }
    void Switch(int carousel) { dialog->carousels->EnableSwitch(carousel)->click(); }
    // The current photo laid over itself, chosen through the file dialog.
    void DoubleExposure()
    {
        sandbox.dialogs.openFiles = QStringList{sandbox.host->GetImageRecord(sandbox.host->GetCurrentImageIndex()).fileName};
        Button(CameraButtons::DoubleExposure)->click();
    }
    // The last setting the window stored names these presets.
    void StoreLastUsed(const QStringList& names)
    {
        ParameterMap last;
        CurrentGeneralFilter->filter->GetDefaultParameters(last);
        for (int c = 0; c < 3; ++c) {
            last.insert(Parts[c].nameCode, names[c]);
            last.insert(Parts[c].markerCode, Marker(Parts[c], names[c]));
        }
        QString document;
        ASSERT_TRUE(SettingXml::WriteString(document, last, "ColorFilm"));
        QSettings().setValue("FilterDialog/ColorFilm/last used", document);
    }

protected:
    QStringList Names() const
    {
        QStringList names;
        for (const Part& part : Parts)
            names << sandbox.Current().value(part.nameCode).toString();
        return names;
    }
};

// F5 loads the neutral setting, whose names no carousel offers: each carousel draws a
// preset of its own, and that draw is what the parameters and the preview get, every
// time, also while the carousels still render their previews and glide to the new preset.
TEST_F(CarouselAgreement, TheNeutralKeyDrawsPresetsThatTheCarouselsParametersAndPreviewShare)
{
    OpenSettled(1);
    ASSERT_TRUE(Agree()) << "at the start";
    QSet<QString> draws;
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        dialog->carousels->RefreshThumbnails();
        {
            PoolHold hold;
            ASSERT_TRUE(hold.Holding());
            ASSERT_TRUE(StartAPreview());
            QTest::keyClick(dialog->windowHandle(), Qt::Key_F5);
            EXPECT_TRUE(PreviewBeingDrawn()) << "the key came while the preview was drawn";
        }
        // Its selection made, the carousels glide while their previews are drawn.
        WaitForTheStartingSetting();
        RenderPreviews(5);
        Settle();
        ASSERT_TRUE(Agree());
        draws << Names().join('+');
    }
    // The draws are random, and the key works every time, not only the first.
    EXPECT_GT(draws.size(), 10);
}

// The other roads to a preset: each ends with the carousels, the parameters, the photo's
// record and the preview agreeing.
struct Road
{
    const char* name;
    std::function<void(CarouselAgreement&)> take;
    // Taken while a preview is being drawn; not where a photo is loaded, which waits for
    // the pool that holds the preview.
    bool whileAPreviewIsDrawn = true;
};

class EveryRoad : public CarouselAgreement, public ::testing::WithParamInterface<Road>
{
};

TEST_P(EveryRoad, EndsWithCarouselsParametersAndPreviewAgreeing)
{
    OpenSettled(3);
    dialog->carousels->RefreshThumbnails();
    if (GetParam().whileAPreviewIsDrawn) {
        PoolHold hold;
        ASSERT_TRUE(hold.Holding());
        ASSERT_TRUE(StartAPreview());
        GetParam().take(*this);
        EXPECT_TRUE(PreviewBeingDrawn()) << "the road was taken while the preview was drawn";
    } else {
        GetParam().take(*this);
    }
    WaitForTheStartingSetting();
    RenderPreviews(4);
    Settle();
    EXPECT_TRUE(Agree());
}

const Road Roads[] = {
    {"OpeningTheWindow", [](CarouselAgreement&) {}},
    {"AClickOnAPreset", [](CarouselAgreement& t) { t.ClickNeighbour(2); }},
    {"TheNextArrow", [](CarouselAgreement& t) { t.Arrow(0, true); }},
    {"ThePreviousArrow", [](CarouselAgreement& t) { t.Arrow(1, false); }},
    {"TheRandomKeyForSelectedPhotos", [](CarouselAgreement& t) { t.RandomForAll(); }},
    {"AnotherPhoto", [](CarouselAgreement& t) { t.NextPhoto(); }, false},
    {"ThenAnotherPhoto",
     [](CarouselAgreement& t) {
         t.RandomForAll();
         t.NextPhoto();
     },
     false},
    {"Undo",
     [](CarouselAgreement& t) {
         t.Arrow(0, true);
         t.Arrow(2, true);
         t.Key(QKeySequence("Ctrl+Z"));
     }},
    {"Redo",
     [](CarouselAgreement& t) {
         t.Arrow(1, true);
         t.Key(QKeySequence("Ctrl+Z"));
         t.WaitForTheScheduledSelection();
         t.Key(QKeySequence("Ctrl+Y"));
     }},
    {"TheLastSetting",
     [](CarouselAgreement& t) {
         t.StoreLastUsed({"Velvet", "Dreamy", "Peeled"});
         t.Key(QKeySequence("Ctrl+L"));
     }},
    {"ALastSettingNamingNoPreset",
     [](CarouselAgreement& t) {
         t.StoreLastUsed({"Velvet", "Gone", "Peeled"});
         t.Key(QKeySequence("Ctrl+L"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Roads, EveryRoad, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Undo and redo go back to exactly the presets chosen before, not to a new draw.
TEST_F(CarouselAgreement, UndoAndRedoReturnToThePresetsChosen)
{
    OpenSettled(1);
    const QStringList start = Names();
    dialog->carousels->NextButton(0)->click();
    Settle();
    const QStringList afterFilm = Names();
    dialog->carousels->NextButton(2)->click();
    Settle();
    const QStringList afterFrame = Names();
    ASSERT_NE(afterFilm, start);
    ASSERT_NE(afterFrame, afterFilm);

    dialog->Undo();
    Settle();
    EXPECT_EQ(Names(), afterFilm);
    EXPECT_TRUE(Agree());
    dialog->Undo();
    Settle();
    EXPECT_EQ(Names(), start);
    EXPECT_TRUE(Agree());
    dialog->Redo();
    Settle();
    EXPECT_EQ(Names(), afterFilm);
    dialog->Redo();
    Settle();
    EXPECT_EQ(Names(), afterFrame);
    EXPECT_TRUE(Agree());
}

// A carousel's switch and the double-exposure key are changes of their own: undo takes back
// that change alone, not the preset chosen before it as well, and redo brings it back.
class UndoOfAChange : public CarouselAgreement, public ::testing::WithParamInterface<Road>
{
};

TEST_P(UndoOfAChange, TakesBackThatChangeAlone)
{
    OpenActive(1);
    Arrow(0, true);
    Settle();
    const ParameterMap chosen = sandbox.Current();
    const QStringList chosenNames = Names();
    GetParam().take(*this);
    Settle();
    const ParameterMap changed = sandbox.Current();
    const int codes[] = {ParameterCodes::FilmControlEnabled, ParameterCodes::LensControlEnabled,
                         ParameterCodes::FrameControlEnabled, Layers};
    const auto values = [&codes](const ParameterMap& parameters) {
        QVariantList of;
        for (int code : codes)
            of << parameters.value(code);
        return of;
    };
    ASSERT_NE(values(changed), values(chosen)) << "the road changed nothing";

    Key(QKeySequence("Ctrl+Z"));
    Settle();
    EXPECT_EQ(Names(), chosenNames);
    EXPECT_EQ(values(sandbox.Current()), values(chosen));
    EXPECT_TRUE(Agree());

    Key(QKeySequence("Ctrl+Y"));
    Settle();
    EXPECT_EQ(Names(), chosenNames);
    EXPECT_EQ(values(sandbox.Current()), values(changed));
    EXPECT_TRUE(Agree());
}

const Road ChangesBesideThePresets[] = {
    {"TheMoodSwitch", [](CarouselAgreement& t) { t.Switch(1); }},
    {"TheFrameSwitch", [](CarouselAgreement& t) { t.Switch(2); }},
    {"ADoubleExposure", [](CarouselAgreement& t) { t.DoubleExposure(); }},
};

INSTANTIATE_TEST_SUITE_P(Roads, UndoOfAChange, ::testing::ValuesIn(ChangesBesideThePresets),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Undo on a photo gives it back its own values before the change, whichever road the
// change took, even right after another photo was changed and left.
class UndoOnTheSecondPhoto : public CarouselAgreement, public ::testing::WithParamInterface<Road>
{
};

TEST_P(UndoOnTheSecondPhoto, RestoresThatPhotosOwnPresets)
{
    OpenActive(2);
    Arrow(0, true);
    Settle();
    const QStringList firstPhoto = Names();
    NextPhoto();
    Settle();
    ASSERT_EQ(sandbox.host->GetCurrentImageIndex(), ids[1]);
    const QStringList before = Names();
    ASSERT_NE(before, firstPhoto) << "the photos must differ for the test to tell them apart";
    SelectPhotos({ids[1]});
    GetParam().take(*this);
    Settle();
    ASSERT_NE(Names(), before) << "the road changed nothing";

    Key(QKeySequence("Ctrl+Z"));
    Settle();
    EXPECT_EQ(Names(), before);
    EXPECT_TRUE(Agree());
    const ParameterMap firstStored = sandbox.host->GetImageParameters(ids[0]);
    EXPECT_EQ(firstStored.value(Parts[0].nameCode).toString(), firstPhoto[0]);
}

const Road ChangesOfOnePhoto[] = {
    {"TheNextArrow", [](CarouselAgreement& t) { t.Arrow(0, true); }},
    {"ThePreviousArrow", [](CarouselAgreement& t) { t.Arrow(0, false); }},
    {"ThePeriodKey", [](CarouselAgreement& t) { t.Key(QKeySequence(".")); }},
    {"TheCommaKey", [](CarouselAgreement& t) { t.Key(QKeySequence(",")); }},
    {"AClickOnAPreset", [](CarouselAgreement& t) { t.ClickNeighbour(0); }},
    {"TheRandomKey", [](CarouselAgreement& t) { t.Random(); }},
};

INSTANTIATE_TEST_SUITE_P(Roads, UndoOnTheSecondPhoto, ::testing::ValuesIn(ChangesOfOnePhoto),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Each photo keeps the combination the random key gave it: showing it again shows that
// combination, and its record holds what the carousels show.
TEST_F(CarouselAgreement, EveryPhotoShowsItsOwnRandomCombination)
{
    OpenSettled(3);
    SelectPhotos(ids);
    Button(CameraButtons::Random)->click();
    Settle();
    QMap<int, QStringList> given;
    for (int id : ids) {
        const ParameterMap stored = sandbox.host->GetImageParameters(id);
        for (const Part& part : Parts)
            given[id] << stored.value(part.nameCode).toString();
    }
    for (int id : {ids[1], ids[2], ids[0], ids[2]}) {
        SCOPED_TRACE(id);
        Strip().SelectRow(Strip().row(Strip().FindItem(id)), QItemSelectionModel::ClearAndSelect, true, false, true);
        Settle();
        EXPECT_EQ(Names(), given[id]);
        EXPECT_TRUE(Agree());
    }
}

} // namespace
