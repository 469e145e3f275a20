/*
 * Drives the user and factory setting lists through their context menu and checks what each
 * command leaves on disk, in the list, in QSettings and in the dialogs. The fixture constructor
 * writes two user settings before a test creates its SettingsTreeWidget, because the widget lists
 * what it finds at that moment. Commands run through RightClick, and the recorded dialogs supply
 * scripted answers and collect the texts shown. Mail tests also swap in a recording MailService
 * and wait for its callback, as the helper program answers later than the click returns.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

#include "application/MailService.h"
#include "settings/SettingsTreeFixture.h"
#include "support/DesktopHelperStandIns.h"
#include "support/FileSizeLimit.h"
#include "support/FolderEntries.h"
#include "support/TempFolder.h"

namespace {

// RightClick's result is compared with the whole list, so an added, renamed or reordered entry
// fails the menu test.
const QStringList MenuEntries = {"Delete", "Send By E-Mail", "Export", "", "Edit Name, Category, or Comment"};

// A file that cannot be opened reads as empty, just like a file without content.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingCommandsTest : public SettingsTreeFixture
{
protected:
    // One setting without category and one alone in its category, so that deleting Kodak also
    // empties Film. The strengths 5 and 6 differ, which lets a test tell which setting was loaded.
    SettingCommandsTest()
    {
        warm = User("Warm.f1s", "Warm", "", "", 5);
        kodak = User("Film__Kodak.f1s", "Kodak", "Film", "", 6);
    }

    QString warm;
    QString kodak;
};

TEST_F(SettingCommandsTest, OnlyAUserSettingOpensTheMenuAndOpeningItSelectsNothing)
{
    Factory("Neutral.f1s", "Neutral");
    SettingsTreeWidget factory(false);
    SettingsTreeWidget user(true);

    EXPECT_EQ(RightClick(user, FindSettingItem(&user, "Kodak", "Film")), MenuEntries);
    EXPECT_EQ(RightClick(user, FindSettingItem(&user, "Warm", "")), MenuEntries);
    // The parent of Kodak is the category row Film; the null item on the next line stands for a
    // click on empty space.
    EXPECT_TRUE(RightClick(user, FindSettingItem(&user, "Kodak", "Film")->parent()).isEmpty());
    EXPECT_TRUE(RightClick(user, nullptr).isEmpty());
    EXPECT_TRUE(RightClick(factory, factory.topLevelItem(0)).isEmpty());

    // The right button neither selects nor loads.
    QTreeWidgetItem* item = FindSettingItem(&user, "Warm", "");
    // The same point is clicked with both buttons. The left click that follows loads strength 5,
    // which proves that the point really hits the item and that the right click left the value at
    // 0 by choice.
    QTest::mouseClick(user.viewport(), Qt::RightButton, {}, user.visualItemRect(item).center());
    EXPECT_TRUE(user.selectedItems().isEmpty());
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(0.0));
    QTest::mouseClick(user.viewport(), Qt::LeftButton, {}, user.visualItemRect(item).center());
    EXPECT_EQ(Current(ParameterCodes::GrainStrength), QVariant(5.0));
}

TEST_F(SettingCommandsTest, DeleteAsksThenRemovesFileAndEntryWithItsEmptyCategory)
{
    SettingsTreeWidget user(true);

    // Answers are set before the command, since the question is asked and answered while
    // RightClick runs.
    dialogs.answers = {QMessageBox::No};
    RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Delete");
    EXPECT_EQ(dialogs.questions, QStringList("Are you sure you want to delete 'Kodak'? This operation cannot be undone"));
    EXPECT_TRUE(QFile::exists(kodak));
    // Rows shows a category in brackets and indents the settings inside it by two spaces.
    EXPECT_EQ(Rows(user), QStringList({"Warm", "[Film]", "  Kodak"}));

    dialogs.answers = {QMessageBox::Yes};
    RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Delete");
    EXPECT_FALSE(QFile::exists(kodak));
    // Kodak was the only setting in Film, so the category row must go with it.
    EXPECT_EQ(Rows(user), QStringList("Warm"));

    // A file already gone counts as deleted.
    ASSERT_TRUE(QFile::remove(warm));
    RightClick(user, user.topLevelItem(0), "Delete");
    EXPECT_EQ(user.topLevelItemCount(), 0);
    EXPECT_TRUE(dialogs.criticals.isEmpty());
}

// The entry may leave the list only once its file is gone; otherwise the list would hide a setting
// that still exists on disk.
TEST_F(SettingCommandsTest, AFileThatCannotBeDeletedStaysListed)
{
    SettingsTreeWidget user(true);
    // A folder in the file's place cannot be removed as a file.
    ASSERT_TRUE(QFile::remove(warm));
    ASSERT_TRUE(QDir().mkpath(warm));

    // Warm is the first row because settings without a category are listed before the categories.
    RightClick(user, user.topLevelItem(0), "Delete");

    EXPECT_EQ(dialogs.criticals, QStringList("The file \"" + warm
                                             + "\"could not be deleted.\n Please make sure it is writable and that "
                                               "is not opened by another process."));
    EXPECT_EQ(Rows(user), QStringList({"Warm", "[Film]", "  Kodak"}));
}

TEST_F(SettingCommandsTest, ExportCopiesTheFileByteForByteAndRemembersTheFolder)
{
    TempFolder exports;
    SettingsTreeWidget user(true);
    const QString key = "FilterDialog/ColorFilm/Export Folder";
    QString startFolder;
    // Notes the folder in which the dialog would open, besides recording messages as its base
    // does. While it exists, the export reports to it and not to the fixture's dialogs, so the
    // checks below read probe.
    struct StartFolderProbe : RecordingDialogService
    {
        // Points at startFolder in the test body, which is declared first and therefore outlives
        // the probe.
        QString* seen;
        explicit StartFolderProbe(QString* seen) : seen(seen) {}
        QString GetExistingDirectory(QWidget*, const QString&, const QString& start) override
        {
            *seen = start;
            return folder;
        }
    } probe(&startFolder);
    probe.folder = exports.path();

    RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Export");

    // No export folder is remembered yet, so the dialog starts in the documents folder.
    EXPECT_EQ(startFolder, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(Bytes(exports.filePath("Film__Kodak.f1s")), Bytes(kodak));
    EXPECT_EQ(probe.informations, QStringList("The setting file was exported successfully."));
    EXPECT_EQ(QSettings().value(key).toString(), exports.path());

    // The next export starts there; an existing copy is replaced only when the user agrees.
    exports.writeFile("Film__Kodak.f1s", "older copy");
    // Holds a single No, for the next export only.
    probe.answers = {QMessageBox::No};
    RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Export");
    EXPECT_EQ(startFolder, exports.path());
    EXPECT_EQ(probe.questions,
              QStringList(" 'Kodak' already exists. Would you like to replace it? This operation cannot be undone"));
    EXPECT_EQ(Bytes(exports.filePath("Film__Kodak.f1s")), QByteArray("older copy"));

    // The No was used up by the export before, and without a scripted answer the replacement goes
    // ahead.
    RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Export");
    EXPECT_EQ(Bytes(exports.filePath("Film__Kodak.f1s")), Bytes(kodak));
    EXPECT_EQ(probe.informations.size(), 2);
}

// Source and target are the same path here. An export that first removed the existing target would
// destroy the setting it is about to copy, and asking whether to replace a file with itself would
// make no sense.
TEST_F(SettingCommandsTest, ExportIntoTheSettingsOwnFolderLeavesTheSettingIntact)
{
    SettingsTreeWidget user(true);
    const QByteArray before = Bytes(warm);
    dialogs.folder = UserFolder();

    RightClick(user, FindSettingItem(&user, "Warm", ""), "Export");

    EXPECT_EQ(Bytes(warm), before);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    // Two entries also mean that no second copy or temporary file was left in the folder.
    EXPECT_EQ(FolderEntries(UserFolder()), QStringList({"Film__Kodak.f1s", "Warm.f1s"}));
    EXPECT_EQ(Rows(user), QStringList({"Warm", "[Film]", "  Kodak"}));
}

TEST_F(SettingCommandsTest, AFailedOrCancelledExportChangesNothing)
{
    TempFolder exports;
    const QString older = exports.writeFile("Warm.f1s", "older copy");
    SettingsTreeWidget user(true);

    // An empty folder is what the dialog returns when it is cancelled: no message appears and no
    // folder is remembered.
    dialogs.folder.clear();
    RightClick(user, FindSettingItem(&user, "Warm", ""), "Export");
    EXPECT_TRUE(dialogs.informations.isEmpty());
    EXPECT_TRUE(dialogs.warnings.isEmpty());
    EXPECT_FALSE(QSettings().contains("FilterDialog/ColorFilm/Export Folder"));

    dialogs.folder = exports.path();
    {
        // Writing fails beyond 16 bytes while this object lives. The braces end the limit before
        // the results are read and the next export runs.
        FileSizeLimit fullDisk(16);
        RightClick(user, FindSettingItem(&user, "Warm", ""), "Export");
    }
    EXPECT_EQ(dialogs.warnings, QStringList("The setting file could not be exported."));
    // The old copy must survive a failed replacement, so it may only give way once the new content
    // is completely written.
    EXPECT_EQ(Bytes(older), QByteArray("older copy"));
    EXPECT_EQ(FolderEntries(exports.path()), QStringList("Warm.f1s"));

    // A setting file gone meanwhile cannot be copied; the folder is remembered all the same.
    ASSERT_TRUE(QFile::remove(kodak));
    RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Export");
    // One warning from the full disk and one from the missing file.
    EXPECT_EQ(dialogs.warnings.size(), 2);
    EXPECT_EQ(FolderEntries(exports.path()), QStringList("Warm.f1s"));
    EXPECT_EQ(QSettings().value("FilterDialog/ColorFilm/Export Folder").toString(), exports.path());
}

// Records what the mail program answered, once it has.
class RecordingMailService : public MailService
{
public:
    // Registers itself for its own lifetime. The destructor clears the registration, so no pointer
    // to a destroyed service remains for the next case or test.
    RecordingMailService() { MailService::Install(this); }
    ~RecordingMailService() override { MailService::Install(nullptr); }

    void ComposeWithAttachment(const QString& filePath, const QString& subject, QObject* receiver, Done done) override
    {
        // The real service does the work; only the callback is wrapped. It captures this, so a
        // test has to wait for the answer before the object goes out of scope.
        MailService::ComposeWithAttachment(filePath, subject, receiver, [this, done](const Result& result) {
            // Set in the same callback that runs done, so a test that waits for the flag normally
            // finds the resulting message already recorded.
            answered = true;
            done(result);
        });
    }

    bool answered = false;
};

TEST_F(SettingCommandsTest, MailHandsTheFileToTheMailProgramAndReportsItsFailures)
{
    // Each exit code of the helper with the messages it must lead to; an empty list means that
    // nothing is shown.
    const struct
    {
        int exitCode;
        QStringList criticals;
    } cases[] = {
        {0, {}},
        {3,
         {"There was an error while attempting to open the default mail program.  You must have a default mail "
          "program to use this feature.  (xdg-email error 3)"}},
        {4, {"There was an error while attempting to send mail using the default mail program. (xdg-email error 4)"}},
        // Interrupted before it answered: nothing to say.
        {FakeProgramOnPath::ExitBySignal, {}},
    };
    SettingsTreeWidget user(true);
    // Refuses what the installed xdg-email refuses, such as an empty subject.
    FakeXdgEmail mailer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        RecordingMailService mail;
        mailer.SetExitCode(c.exitCode);
        // Emptied for each case, so that the comparison below sees only this case's messages.
        dialogs.criticals.clear();

        RightClick(user, FindSettingItem(&user, "Kodak", "Film"), "Send By E-Mail");

        ASSERT_TRUE(QTest::qWaitFor([&] { return mail.answered; }, 10000));
        // Compared as a whole: the file is the only thing handed over, and an additional subject
        // argument would fail here.
        EXPECT_EQ(mailer.Arguments(), QStringList({"--attach", kodak}));
        EXPECT_EQ(dialogs.criticals, c.criticals);
    }
}

TEST_F(SettingCommandsTest, MailWithoutTheMailHelperSaysWhatIsMissing)
{
    TempFolder emptyFolder;
    const QByteArray path = qgetenv("PATH");
    // An empty folder as the whole search path makes xdg-email impossible to find, whatever is
    // installed on the machine.
    qputenv("PATH", emptyFolder.path().toUtf8());
    SettingsTreeWidget user(true);
    RecordingMailService mail;

    RightClick(user, FindSettingItem(&user, "Warm", ""), "Send By E-Mail");
    // Restored before the first ASSERT, which could leave the test early and pass the changed path
    // on to later tests. This works because the program is looked up during the click.
    qputenv("PATH", path);

    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.answered; }, 10000));
    EXPECT_EQ(dialogs.criticals,
              QStringList("Unable to send mail.  The system was not able to find a required program. (xdg-email)"));
    EXPECT_EQ(dialogs.titles.last(), "Ombrel");
}

} // namespace
