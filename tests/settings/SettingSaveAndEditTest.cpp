/*
 * Saves and edits user settings through the tree widget and its editor dialog, then checks what
 * reaches the disk, the tree and the bridge. A test arms AnswerEditor with the input for the next
 * dialog first, because the call under test opens that dialog itself. A save writes the bridge's
 * current parameters, whereas an edit keeps the parameters of the file it started from. The grain
 * strength tells whose parameters a file holds.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>

#include "settings/SettingsTreeFixture.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"

namespace {

// RightClick compares this with the whole action text, so it must match the menu's wording
// exactly.
const QString EditEntry = QStringLiteral("Edit Name, Category, or Comment");
const QString CannotWrite = QStringLiteral("The file could not be written");

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a setting file holds once read back.
struct StoredSetting
{
    QString name;
    QString category;
    QString description;
    QVariant grain;
};

StoredSetting Read(const QString& path)
{
    ParameterMap map;
    EXPECT_TRUE(SettingXml::ReadFile(path, map)) << path.toStdString();
    return {map.value(ParameterCodes::SettingName).toString(), map.value(ParameterCodes::SettingCategory).toString(),
            SystemLanguageDescription(map), map.value(ParameterCodes::GrainStrength)};
}

class SettingSaveAndEditTest : public SettingsTreeFixture
{
protected:
    // The current parameters hold a loaded factory setting of the category "Film".
    void LoadFactorySetting()
    {
        Factory("Film__Kodak.f1s", "Kodak", "Film", "Grainy", 42);
        // Making the item current loads it into the bridge, which outlives this local tree; the
        // parameters therefore stay after the tree is gone.
        SettingsTreeWidget factory(false);
        factory.setCurrentItem(FindSettingItem(&factory, "Kodak", "Film"));
        ASSERT_EQ(Current(ParameterCodes::GrainStrength), QVariant(42.0));
    }

    QString UserFile(const QString& name) const { return UserFolder() + "/" + name; }
};

// The editor is prefilled from the current parameters, and its answers replace only the texts:
// grain 42 travels from Kodak's file through the bridge into the new file. The undo spy tells a
// mere selection from a loading one, which would ask for a step.
TEST_F(SettingSaveAndEditTest, SavingWritesTheCurrentParametersAndSelectsTheNewSettingWithoutLoadingIt)
{
    LoadFactorySetting();
    SettingsTreeWidget user(true);
    QSignalSpy loads(&bridge, &GeneralFilter::newSettingLoaded);
    QSignalSpy undoSteps(&user, &SettingsTreeWidget::AddUndoStep);
    QSignalSpy saved(&user, &SettingsTreeWidget::SettingSaved);
    QStringList offered;
    AnswerEditor([&](EditSettingsDlg& editor) {
        // A factory category the user tree lacks is offered as a new one.
        offered << editor.Name() << editor.Category() << editor.Description();
        EXPECT_TRUE(editor.findChild<QRadioButton*>("newButton")->isChecked());
        Type(editor, "nameEdit", "My Kodak");
        Type(editor, "newCategoryEdit", "Mine");
        // The blanks and the line feed around the text are there to be trimmed: the file must hold
        // plain "Cozy".
        Describe(editor, "  Cozy\n");
    });

    user.onSaveCurrentSetting();

    EXPECT_EQ(offered, QStringList({"Kodak", "Film", "Grainy"}));
    const QString path = UserFile("Mine__My Kodak.f1s");
    const StoredSetting stored = Read(path);
    EXPECT_EQ(stored.name, "My Kodak");
    EXPECT_EQ(stored.category, "Mine");
    EXPECT_EQ(stored.description, "Cozy");
    EXPECT_EQ(stored.grain, QVariant(42.0));
    EXPECT_EQ(Rows(user), QStringList({"[Mine]", "  My Kodak"}));
    // The name and category are taken over at once, before the scheduled selection has run.
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("My Kodak"));
    EXPECT_EQ(Current(ParameterCodes::SettingCategory), QVariant("Mine"));
    EXPECT_EQ(loads.count(), 0);
    EXPECT_EQ(saved.count(), 1);

    // The new row is selected by a timer, so the selection and the undo count mean something only
    // after this wait.
    WaitForScheduledSelection(user);
    EXPECT_EQ(Selected(user), "My Kodak");
    EXPECT_EQ(undoSteps.count(), 0);

    // Listed again from its folder, the setting looks the same.
    user.PopulateList();
    EXPECT_EQ(Rows(user), QStringList({"[Mine]", "  My Kodak"}));
    EXPECT_EQ(PathOf(FindSettingItem(&user, "My Kodak", "Mine")), path);
}

// A file name is the category, two underscores and the name, or the name alone without a category.
// Characters such as the slash become a number between hyphens: "a/b" in "x:y" gives
// "x-2-y__a-5-b.f1s", while the tree shows the texts as typed. In "../../escape" both slashes turn
// into "-5-", so the file lands in the user folder.
TEST_F(SettingSaveAndEditTest, TheFileNameFollowsNameAndCategory)
{
    const struct
    {
        const char* name;
        const char* newCategory; // typed with "New" checked; null: "None"
        const char* fileName;
        QStringList rows;
    } cases[] = {
        {"a/b", "x:y", "x-2-y__a-5-b.f1s", {"[x:y]", "  a/b"}},
        {"What?", nullptr, "What-9-.f1s", {"What?"}},
        // A new category left empty means none.
        {"Plain", "", "Plain.f1s", {"Plain"}},
        {"../../escape", nullptr, "..-5-..-5-escape.f1s", {"../../escape"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without files; the folder itself is made again by the user tree's
        // constructor.
        ASSERT_TRUE(QDir(UserFolder()).removeRecursively());
        SettingsTreeWidget user(true);
        AnswerEditor([&](EditSettingsDlg& editor) {
            Type(editor, "nameEdit", c.name);
            // Null and the empty string differ here: "" is a valid pointer, so it checks "New" and
            // leaves the category field blank.
            if (c.newCategory) {
                Check(editor, "newButton");
                Type(editor, "newCategoryEdit", c.newCategory);
            } else {
                Check(editor, "noneButton");
            }
        });
        user.onSaveCurrentSetting();
        EXPECT_EQ(FolderEntries(UserFolder()), QStringList(c.fileName));
        EXPECT_EQ(Rows(user), c.rows);
    }
}

// No keeps grain 5 and Yes writes 42. The third save also asks, although no row has its name: what
// counts is the file name, not the name shown.
TEST_F(SettingSaveAndEditTest, SavingOverAnExistingFileAsksAndLeavesOneSettingListed)
{
    LoadFactorySetting();
    const QString path = User("Warm.f1s", "Warm", "", "", 5);
    // Another name for the same file: "-1-" and a backslash are written alike.
    User("Cold-1-.f1s", "Cold-1-", "", "", 6);
    SettingsTreeWidget user(true);
    const auto saveAs = [&](const QString& name) {
        AnswerEditor([&](EditSettingsDlg& editor) {
            Type(editor, "nameEdit", name);
            Check(editor, "noneButton");
        });
        user.onSaveCurrentSetting();
    };

    dialogs.answers = {QMessageBox::No};
    saveAs("Warm");
    EXPECT_EQ(dialogs.questions,
              QStringList(" 'Warm' already exists. Would you like to replace it? This operation cannot be undone"));
    EXPECT_EQ(Read(path).grain, QVariant(5.0));

    dialogs.answers = {QMessageBox::Yes};
    saveAs("Warm");
    EXPECT_EQ(Read(path).grain, QVariant(42.0));

    // The backslash is written as "-1-", so this name leads to "Cold-1-.f1s", the file of the
    // setting "Cold-1-". Its old row must go, or two rows would point at one file.
    saveAs("Cold\\");
    EXPECT_EQ(dialogs.questions.size(), 3);
    EXPECT_EQ(Read(UserFile("Cold-1-.f1s")).name, "Cold\\");
    EXPECT_EQ(Rows(user), QStringList({"Cold\\", "Warm"}));
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Cold-1-.f1s", "Warm.f1s"}));
}

// The old bytes have to survive a write that runs out of room, so the old file may be given up
// only once the new contents are complete.
TEST_F(SettingSaveAndEditTest, AFailedSaveKeepsTheSettingItWasToReplace)
{
    LoadFactorySetting();
    const QString path = User("Warm.f1s", "Warm", "", "Keep me", 5);
    const QByteArray before = Bytes(path);
    SettingsTreeWidget user(true);
    QSignalSpy saved(&user, &SettingsTreeWidget::SettingSaved);
    AnswerEditor([&](EditSettingsDlg& editor) {
        Type(editor, "nameEdit", "Warm");
        Check(editor, "noneButton");
    });
    {
        // A disk with room for a few bytes only.
        FileSizeLimit fullDisk(64);
        // The limit lasts until the end of the block, so that the checks below run without it.
        user.onSaveCurrentSetting();
    }

    EXPECT_EQ(dialogs.criticals, QStringList(CannotWrite));
    EXPECT_EQ(dialogs.titles.last(), "Ombrel");
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList("Warm.f1s"));
    EXPECT_EQ(Rows(user), QStringList("Warm"));
    // Still the name loaded at the start: a save that fails must not rename the current
    // parameters.
    EXPECT_EQ(Current(ParameterCodes::SettingName), QVariant("Kodak"));
    EXPECT_EQ(saved.count(), 0);
}

TEST_F(SettingSaveAndEditTest, CancellingAndTheFactoryTreeSaveNothing)
{
    SettingsTreeWidget factory(false);
    SettingsTreeWidget user(true);
    // Should an editor open, it is closed again rather than waiting for a person.
    bool editorOpened = false;
    // The timer fires in whichever event loop runs next: that of an editor opened by the save, or
    // processEvents below when none opens. It holds references to locals, so it has to fire before
    // the test returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* editor = qobject_cast<EditSettingsDlg*>(widget); editor && editor->isVisible()) {
                editorOpened = true;
                editor->reject();
            }
        }
    });
    factory.onSaveCurrentSetting();
    QApplication::processEvents();
    EXPECT_FALSE(editorOpened);

    QSignalSpy saved(&user, &SettingsTreeWidget::SettingSaved);
    AnswerEditor([&](EditSettingsDlg& editor) { Type(editor, "nameEdit", "Unsaved"); }, false);
    user.onSaveCurrentSetting();
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(FolderEntries(UserFolder()).isEmpty());
    EXPECT_EQ(user.topLevelItemCount(), 0);
}

// Moving a setting to a new name and category writes "New__Hot.f1s" and drops "Old__Warm.f1s". The
// description, left alone in the editor, and grain 5 come from the edited file.
TEST_F(SettingSaveAndEditTest, RenamingAndRecategorisingLeavesOneFileWithTheSameParameters)
{
    User("Old__Warm.f1s", "Warm", "Old", "Sunny", 5);
    // A second setting keeps the category "Old" in the tree after "Warm" has left it.
    User("Old__Other.f1s", "Other", "Old", "", 6);
    SettingsTreeWidget user(true);
    AnswerEditor([&](EditSettingsDlg& editor) {
        EXPECT_EQ(editor.Category(), "Old");
        EXPECT_EQ(editor.Description(), "Sunny");
        Type(editor, "nameEdit", "Hot");
        Check(editor, "newButton");
        Type(editor, "newCategoryEdit", "New");
    });

    RightClick(user, FindSettingItem(&user, "Warm", "Old"), EditEntry);

    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"New__Hot.f1s", "Old__Other.f1s"}));
    const StoredSetting stored = Read(UserFile("New__Hot.f1s"));
    EXPECT_EQ(stored.name, "Hot");
    EXPECT_EQ(stored.category, "New");
    EXPECT_EQ(stored.description, "Sunny");
    EXPECT_EQ(stored.grain, QVariant(5.0));
    EXPECT_EQ(Rows(user), QStringList({"[New]", "  Hot", "[Old]", "  Other"}));

    // The edited setting is then selected and loaded.
    WaitForScheduledSelection(user);
    EXPECT_EQ(Selected(user), "Hot");
    // Unlike a save, an edit loads the setting: 5 is the grain of the edited file.
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(5.0));
}

// In the first case the file name stays the same, and writing over the setting's own file must not
// ask. In the second, "warm.f1s" has to give way to "Warm.f1s", again without a question.
TEST_F(SettingSaveAndEditTest, EditingTheDescriptionOrTheLetterCaseKeepsOneFile)
{
    const struct
    {
        const char* name;
        const char* description;
        const char* fileName;
    } cases[] = {
        {"warm", "Changed", "warm.f1s"},
        // Another letter case is another file name here: nothing to replace, and the old
        // name goes.
        {"Warm", "Sunny", "Warm.f1s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(UserFolder()).removeRecursively());
        // Needed because User writes its file before a tree exists that would make the folder.
        ASSERT_TRUE(QDir().mkpath(UserFolder()));
        User("warm.f1s", "warm", "", "Sunny", 5);
        dialogs.questions.clear();
        SettingsTreeWidget user(true);
        AnswerEditor([&](EditSettingsDlg& editor) {
            Type(editor, "nameEdit", c.name);
            Describe(editor, c.description);
        });
        RightClick(user, user.topLevelItem(0), EditEntry);

        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_EQ(FolderEntries(UserFolder()), QStringList(c.fileName));
        EXPECT_EQ(Read(UserFile(c.fileName)).description, c.description);
        EXPECT_EQ(Read(UserFile(c.fileName)).grain, QVariant(5.0));
        EXPECT_EQ(Rows(user), QStringList(c.name));
    }
}

// The old file can go only after the new one is written: with room for 64 bytes "Hot.f1s" fails,
// and "Warm.f1s" must remain byte for byte, together with its row.
TEST_F(SettingSaveAndEditTest, AFailedEditKeepsTheOldFileAndEntry)
{
    const QString path = User("Warm.f1s", "Warm", "", "Sunny", 5);
    const QByteArray before = Bytes(path);
    SettingsTreeWidget user(true);
    AnswerEditor([&](EditSettingsDlg& editor) { Type(editor, "nameEdit", "Hot"); });
    {
        FileSizeLimit fullDisk(64);
        RightClick(user, user.topLevelItem(0), EditEntry);
    }

    EXPECT_EQ(dialogs.criticals, QStringList(CannotWrite));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList("Warm.f1s"));
    EXPECT_EQ(Rows(user), QStringList("Warm"));
}

// Renaming Warm to Hot meets the other setting's file. No leaves both files in place; Yes gives
// "Hot.f1s" Warm's grain 5 and removes "Warm.f1s", so one file and one row remain of two.
TEST_F(SettingSaveAndEditTest, EditingOntoAnotherSettingAsksBeforeReplacingIt)
{
    User("Warm.f1s", "Warm", "", "", 5);
    const QString hot = User("Hot.f1s", "Hot", "", "", 6);
    SettingsTreeWidget user(true);
    const auto renameWarmToHot = [&] {
        AnswerEditor([&](EditSettingsDlg& editor) { Type(editor, "nameEdit", "Hot"); });
        RightClick(user, FindSettingItem(&user, "Warm", ""), EditEntry);
    };

    dialogs.answers = {QMessageBox::No};
    renameWarmToHot();
    EXPECT_EQ(Read(hot).grain, QVariant(6.0));
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Hot.f1s", "Warm.f1s"}));

    dialogs.answers = {QMessageBox::Yes};
    renameWarmToHot();
    EXPECT_EQ(Read(hot).grain, QVariant(5.0));
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList("Hot.f1s"));
    EXPECT_EQ(Rows(user), QStringList("Hot"));
}

} // namespace
