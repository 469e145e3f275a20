#include "product/dialog/ProductDialogFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>

#include "bridge/GeneralFilter.h"
#include "product/dialog/RecordingOutputDialog.h"

namespace {

const char* const ChangesQuestion = "Some changes have not been saved and will be discarded.";
const char* const NotSavedYetQuestion = "The photos have not been saved yet, and their effects will be discarded.";
const char* const OnePhotoNotSavedYetQuestion = "The photo has not been saved yet, and its effects will be discarded.";

constexpr int FilmSwitch = ParameterCodes::FilmControlEnabled;
constexpr int MoodSwitch = ParameterCodes::LensControlEnabled;
constexpr int FrameSwitch = ParameterCodes::FrameControlEnabled;

// The camera with its keys reaching it: the window is active, as it is for its user.
class UnsavedWork : public ProductDialogTest
{
public:
    UnsavedWork()
    {
        // The neutral setting turns every part of the effect on, as the product's own does.
        ParameterMap neutral;
        for (int code : {FilmName, MoodName, FrameName})
            neutral.insert(code, QStringLiteral("Neutral"));
        for (int code : {FilmSwitch, MoodSwitch, FrameSwitch})
            neutral.insert(code, true);
        sandbox.WriteFactorySetting(QString(), QStringLiteral("Neutral"), neutral);
    }

    void Key(const QKeySequence& keys) { QTest::keySequence(dialog->windowHandle(), keys); }
    void Arrow(int carousel, bool next)
    {
        (next ? dialog->carousels->NextButton(carousel) : dialog->carousels->PreviousButton(carousel))->click();
    }
    void Switch(int carousel) { dialog->carousels->EnableSwitch(carousel)->click(); }
    void Press(CameraButtons::Button key) { Button(key)->click(); }
    void DoubleExposure()
    {
        sandbox.dialogs.openFiles = QStringList{sandbox.folders.filePath("over.jpg")};
        Press(CameraButtons::DoubleExposure);
    }
    // What a change leaves behind a moment later (a setting the tree selects after a key).
    void Settle() { WaitForTheStartingSetting(); }
    void SaveAll()
    {
        RecordingOutputDialog save(OutputDialogs::SaveToDisk);
        save.answer.accepted = save.answer.coveredAllPhotos = true;
        Button(CameraButtons::SaveToDisk)->click();
        ASSERT_EQ(save.runs.size(), 1);
    }
    // The question Exit asks, answered with Cancel (the camera stays open).
    QString ExitQuestion()
    {
        sandbox.dialogs.questions.clear();
        sandbox.dialogs.answers = {QMessageBox::Cancel};
        Button(CameraButtons::Exit)->click();
        return sandbox.dialogs.questions.value(0);
    }
    QString ShownFilm() const
    {
        const QListWidgetItem* item = dialog->carousels->List(0)->currentItem();
        return item ? item->text() : QString();
    }
};

struct Change
{
    friend void PrintTo(const Change& change, std::ostream* out) { *out << change.name; }

    const char* name;
    // Made before the save: what the change after it needs (a step to undo, say).
    std::function<void(UnsavedWork&)> prepare;
    std::function<void(UnsavedWork&)> make;
};

const Change Changes[] = {
    {"ThePeriodKey", nullptr, [](UnsavedWork& t) { t.Key(QKeySequence(".")); }},
    {"TheCommaKey", nullptr, [](UnsavedWork& t) { t.Key(QKeySequence(",")); }},
    {"Undo", [](UnsavedWork& t) { t.Arrow(0, true); },
     [](UnsavedWork& t) { t.Key(QKeySequence("Ctrl+Z")); }},
    {"Redo",
     [](UnsavedWork& t) {
         t.Arrow(0, true);
         t.Key(QKeySequence("Ctrl+Z"));
     },
     [](UnsavedWork& t) { t.Key(QKeySequence("Ctrl+Y")); }},
    {"ACarouselSwitch", nullptr, [](UnsavedWork& t) { t.Switch(2); }},
    {"TheNeutralKey", nullptr, [](UnsavedWork& t) { t.Key(QKeySequence("F5")); }},
    {"TheLastSettingKey", nullptr, [](UnsavedWork& t) { t.Key(QKeySequence("Ctrl+L")); }},
    {"ACarouselArrow", nullptr, [](UnsavedWork& t) { t.Arrow(1, false); }},
    {"TheRandomKey", nullptr, [](UnsavedWork& t) { t.Press(CameraButtons::Random); }},
    {"ADoubleExposure", nullptr, [](UnsavedWork& t) { t.DoubleExposure(); }},
};

class AfterASaveOfEveryPhoto : public UnsavedWork, public ::testing::WithParamInterface<Change>
{
};

// Whatever changed the current values after everything was saved is unsaved again, and the
// question on closing says so.
TEST_P(AfterASaveOfEveryPhoto, EveryChangeIsAskedAboutOnClosing)
{
    OpenActive(2);
    if (GetParam().prepare) {
        GetParam().prepare(*this);
        Settle();
    }
    SaveAll();
    ASSERT_FALSE(dialog->HasUnsavedChanges()) << "nothing to ask right after the save";

    GetParam().make(*this);
    Settle();
    EXPECT_TRUE(dialog->HasUnsavedChanges());
    EXPECT_EQ(ExitQuestion(), ChangesQuestion);
    EXPECT_TRUE(dialog->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Changes, AfterASaveOfEveryPhoto, ::testing::ValuesIn(Changes),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Before any change the question is about the photos themselves, from the start (once the
// window's starting setting is in) and again for photos added after a save; the first
// change turns it into the question about changes.
TEST_F(UnsavedWork, UntilAChangeTheQuestionSaysThePhotosAreNotSavedYet)
{
    OpenActive(1);
    EXPECT_EQ(ExitQuestion(), OnePhotoNotSavedYetQuestion);
    SaveAll();
    sandbox.AddPhotos(1);
    WaitUntilPhotoShown();
    Settle();
    EXPECT_EQ(ExitQuestion(), NotSavedYetQuestion);
    Key(QKeySequence("."));
    Settle();
    EXPECT_EQ(ExitQuestion(), ChangesQuestion);
}

// Removing a photo whose look the user changed and never saved asks first, as closing does;
// Cancel keeps it, Discard removes it. Photos never touched, or saved since their change, go
// at once without a word.
TEST_F(UnsavedWork, RemovingPhotosWithUnsavedChangesAsksFirst)
{
    OpenActive(4);
    ASSERT_EQ(sandbox.host->GetCurrentImageIndex(), ids[0]);
    Key(QKeySequence("F5"));
    Settle();
    sandbox.dialogs.questions.clear();
    sandbox.dialogs.answers = {QMessageBox::Cancel};
    Key(QKeySequence(QKeySequence::Delete));
    ASSERT_EQ(sandbox.dialogs.questions.size(), 1);
    EXPECT_EQ(sandbox.dialogs.questions.first(),
              "'photo0.jpg' has changes that have not been saved. Remove it and discard them?");
    EXPECT_EQ(sandbox.host->GetImageIds(), ids) << "Cancel keeps the photo";

    // Two of the four changed: all of them chosen, the question counts the changed ones.
    SelectPhotos({ids[1]});
    Key(QKeySequence("."));
    Settle();
    Press(CameraButtons::SelectAll);
    ASSERT_EQ(Strip().selectedItems().size(), 4);
    sandbox.dialogs.questions.clear();
    sandbox.dialogs.answers = {QMessageBox::Discard};
    Press(CameraButtons::RemovePhotos);
    ASSERT_EQ(sandbox.dialogs.questions.size(), 1);
    EXPECT_EQ(sandbox.dialogs.questions.first(), "2 of the 4 photos to remove have changes that have not been saved. "
                                                 "Remove the photos and discard them?");
    EXPECT_TRUE(sandbox.host->GetImageIds().isEmpty());
}

TEST_F(UnsavedWork, SavedAndUntouchedPhotosAreRemovedWithoutAQuestion)
{
    OpenActive(3);
    sandbox.dialogs.questions.clear();
    // Never touched.
    SelectPhotos({ids[2]});
    Press(CameraButtons::RemovePhotos);
    EXPECT_EQ(sandbox.host->GetImageIds(), ids.mid(0, 2));
    // Changed, then saved.
    SelectPhotos({ids[0]});
    Key(QKeySequence("F5"));
    Settle();
    SaveAll();
    SelectPhotos({ids[0]});
    Key(QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(sandbox.host->GetImageIds(), ids.mid(1, 1));
    EXPECT_TRUE(sandbox.dialogs.questions.isEmpty());
}

// Without photos the keys that work on them are off and say why, and the title claims
// nothing unsaved; the first photo turns them on, and the last one removed off again.
TEST_F(UnsavedWork, KeysThatNeedPhotosWaitForThemAndTheTitleClaimsOnlyWhatCanBeLost)
{
    namespace Keys = CameraButtons;
    const Keys::Button needPhotos[] = {Keys::SaveToDisk, Keys::Flickr,         Keys::Facebook,
                                       Keys::Random,     Keys::DoubleExposure, Keys::RemovePhotos};
    OpenActive(0);
    for (const Keys::Button key : needPhotos) {
        SCOPED_TRACE(Keys::Table()[size_t(key)].name);
        EXPECT_FALSE(Button(key)->isEnabled());
        EXPECT_TRUE(Button(key)->toolTip().endsWith("add photos first.")) << Button(key)->toolTip().toStdString();
    }
    EXPECT_TRUE(Button(Keys::AddPhotos)->isEnabled());
    EXPECT_FALSE(dialog->windowTitle().contains("(modified)")) << dialog->windowTitle().toStdString();

    ids = sandbox.AddPhotos(1);
    WaitUntilPhotoShown();
    for (const Keys::Button key : needPhotos) {
        SCOPED_TRACE(Keys::Table()[size_t(key)].name);
        EXPECT_TRUE(Button(key)->isEnabled());
        EXPECT_EQ(Button(key)->toolTip(), Keys::Table()[size_t(key)].toolTip);
    }
    EXPECT_TRUE(dialog->windowTitle().endsWith("(modified)")) << "the photo is not saved yet";

    Press(Keys::RemovePhotos);
    ASSERT_TRUE(sandbox.host->GetImageIds().isEmpty());
    EXPECT_FALSE(Button(Keys::SaveToDisk)->isEnabled());
    EXPECT_FALSE(dialog->windowTitle().contains("(modified)")) << dialog->windowTitle().toStdString();
}

// The title names the presets the photo shows: a part switched off is not in it.
TEST_F(UnsavedWork, TheTitleNamesOnlyThePartsSwitchedOn)
{
    OpenActive(1);
    Switch(1);
    Key(QKeySequence("F5"));
    Settle();
    const ParameterMap current = sandbox.Current();
    ASSERT_FALSE(current.value(MoodSwitch).toBool());
    EXPECT_EQ(dialog->windowTitle(), QString("Caskel Ombrel | Ombrel | %1 | %2 (modified)")
                                         .arg(current.value(FilmName).toString(), current.value(FrameName).toString()));
}

// A photo named again that the strip holds already (by another spelling of its path) is not
// added a second time: the strip shows it, selected alone, nothing is said, and nothing is
// left unsaved that the save did not write.
TEST_F(UnsavedWork, APhotoAddedAgainIsShownInsteadAndLeavesNothingUnsaved)
{
    OpenActive(2);
    Button(CameraButtons::NextPhoto)->click();
    WaitUntilPhotoShown();
    ASSERT_EQ(sandbox.host->GetCurrentImageIndex(), ids[1]);
    SelectPhotos(ids);
    SaveAll();
    ASSERT_FALSE(dialog->HasUnsavedChanges());

    const QFileInfo first(sandbox.host->GetImageRecord(ids[0]).fileName);
    sandbox.dialogs.openFiles = QStringList{first.absolutePath() + "/./" + first.fileName()};
    Press(CameraButtons::AddPhotos);
    WaitUntilPhotoShown();
    Settle();

    EXPECT_EQ(sandbox.host->GetImageIds(), ids);
    EXPECT_EQ(StripIds(), ids);
    EXPECT_EQ(sandbox.host->GetCurrentImageIndex(), ids[0]);
    ASSERT_EQ(Strip().selectedItems().size(), 1);
    EXPECT_EQ(MultipleThumbnailsWidget::ImageId(Strip().selectedItems().first()), ids[0]);
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
    EXPECT_FALSE(dialog->HasUnsavedChanges());
}

// After F5 the carousels show presets drawn for the neutral setting's names; period and
// comma step from the film shown, not from the neutral setting in the tree.
TEST_F(UnsavedWork, PeriodAndCommaAfterTheNeutralKeyStepFromTheFilmShown)
{
    // The presets in the tree's order: each key moves one place from the film shown.
    const QStringList films = {"Bypass", "Emerald", "Faded", "Teal", "Velvet"};
    OpenActive(1);
    for (const char* key : {".", ","}) {
        SCOPED_TRACE(key);
        // A film with neighbours on both sides, so the step stays among the films.
        QString shown;
        for (int draw = 0; draw < 100 && (shown.isEmpty() || shown == films.first() || shown == films.last()); ++draw) {
            Key(QKeySequence("F5"));
            Settle();
            shown = ShownFilm();
        }
        ASSERT_TRUE(films.indexOf(shown) > 0 && films.indexOf(shown) < films.size() - 1) << shown.toStdString();
        ASSERT_EQ(sandbox.Current().value(FilmName).toString(), shown);

        Key(QKeySequence(key));
        Settle();
        const QString expected = films[films.indexOf(shown) + (QString(key) == "." ? 1 : -1)];
        EXPECT_EQ(sandbox.Current().value(FilmName).toString(), expected);
        EXPECT_EQ(ShownFilm(), expected);
    }
}

// F5 follows the random key's rule: a part of the effect the user switched off stays off,
// in the values, the photo's record, the switch and the undo step it leaves.
TEST_F(UnsavedWork, TheNeutralKeyKeepsASwitchedOffCarouselOff)
{
    OpenActive(1);
    Switch(1);
    ASSERT_FALSE(sandbox.Current().value(MoodSwitch).toBool());

    Key(QKeySequence("F5"));
    Settle();
    EXPECT_NE(sandbox.Current().value(FilmName).toString(), "Neutral") << "the neutral setting was loaded";
    for (const ParameterMap& values : {sandbox.Current(), sandbox.host->GetImageParameters(ids[0])}) {
        EXPECT_TRUE(values.value(FilmSwitch).toBool());
        EXPECT_FALSE(values.value(MoodSwitch).toBool());
        EXPECT_TRUE(values.value(FrameSwitch).toBool());
    }
    EXPECT_FALSE(dialog->carousels->EnableSwitch(1)->isChecked());
    EXPECT_FALSE(dialog->undo.steps.last().value(MoodSwitch).toBool());
}

// The camera lists no settings of the user's: Ctrl+S there saves none, and opens nothing
// but the photos' save dialog.
TEST_F(UnsavedWork, CtrlSInTheCameraSavesThePhotosNotASetting)
{
    RecordingOutputDialog save(OutputDialogs::SaveToDisk);
    OpenActive(1);
    int windowsOpened = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&windowsOpened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++windowsOpened;
            modal->close();
        }
    });
    closer.start(20);
    const ParameterMap before = sandbox.Current();
    Key(QKeySequence("Ctrl+S"));
    QTest::qWait(0);
    EXPECT_EQ(windowsOpened, 0);
    EXPECT_EQ(save.runs.size(), 1);
    // As the save key does, the values are stored as the user's own before the save; the
    // values themselves stay.
    ParameterMap after = sandbox.Current();
    after.insert(ParameterCodes::SettingModified, before.value(ParameterCodes::SettingModified));
    EXPECT_EQ(after, before);
    EXPECT_TRUE(QDir(CurrentGeneralFilter->GetUserSettingsFolder() + "/ColorFilm")
                    .entryList(QDir::Files | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
