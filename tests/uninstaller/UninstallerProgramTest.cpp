/*
 * Runs the uninstaller program inside the test process on a product installed in a sandbox folder,
 * and checks what it returns, shows and leaves on disk. RunUninstaller puts the program together
 * from the sandbox's folders and a fixed answer about rights. The message boxes land in a recorder
 * that is handed to nothing, so it has to exist before the run starts. Where nothing may be
 * removed, a snapshot of the sandbox taken after the installation is compared with one taken after
 * the run.
 */
#include <gtest/gtest.h>

#include "InProcessUninstall.h"
#include "InstalledLayout.h"
#include "RecordingUninstallerDialogs.h"
#include "UninstallSandbox.h"
#include "uninstaller/root/UninstallerProgram.h"
#include "uninstaller/files/ExitStatus.h"

namespace {

// Stands first in the argument lists, as argv[0] would; the product name is the argument after it.
const QString Program = QStringLiteral("brevane-uninstall");

// Returns what Run returns, as a whole int. The rights are true unless a test says otherwise, so a
// test about something else is not stopped by them.
int RunUninstaller(const UninstallSandbox& sandbox, const QStringList& arguments, bool hasRights = true)
{
    // Declared before the program, so it is destroyed after it.
    LocalUserPart user = SandboxUserPart(sandbox);
    UninstallerProgram program(sandbox.Folders(), user);
    // Has to come before Run: the answer then comes from the test, not from the account the tests
    // run under.
    program.SetRightsCheck([hasRights] { return hasRights; });
    return program.Run(arguments);
}

// Every way the run ends before the question: the box, the exit code, nothing removed.
TEST(UninstallerProgram, RunsThatStopBeforeAskingRemoveNothing)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        bool hasRights;
        // The int from Run, not yet cut to the low byte a shell sees: there 1244 would read as 220
        // and -1 as 255.
        int exitCode;
        const char* kind;
        const char* title;
        // Compared as a prefix only, so a row may stop early, as the one for "Caskel/Ombrel" does.
        const char* textStart;
    };
    // The rows with a bad or absent name have the rights, and the row without rights has a good
    // name, so each refusal has one possible cause.
    const Case cases[] = {
        {"no product name", {Program}, true, -1, "information", "Coming Soon!",
         "Coming Soon! The ability to double click and choose which product to uninstall!"},
        {"empty name", {Program, ""}, true, -1, "error", "Uninstall", "\"\" is not a product name."},
        {"a path", {Program, "../Ombrel"}, true, -1, "error", "Uninstall", "\"../Ombrel\" is not a product name."},
        {"a separator", {Program, "Caskel/Ombrel"}, true, -1, "error", "Uninstall", "\"Caskel/Ombrel\" is not"},
        {"no rights", {Program, "Ombrel"}, false, 1244, "error", "Uninstall",
         "Uninstall cannot proceed unless an Administrator is logged on. Please log on as an Administrator and "
         "try again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallOmbrel(sandbox);
        // Taken after the installation, so the comparison at the end would show a missing
        // installed file.
        const QStringList before = sandbox.Snapshot();
        RecordingUninstallerDialogs dialogs;

        EXPECT_EQ(RunUninstaller(sandbox, c.arguments, c.hasRights), c.exitCode);

        // An assertion, not an expectation, because boxes[0] is read next; a failure ends the
        // whole test, later rows included.
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].kind, c.kind);
        EXPECT_EQ(dialogs.boxes[0].title, c.title);
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(c.textStart)) << dialogs.boxes[0].text.toStdString();
        EXPECT_EQ(sandbox.Snapshot(), before);
    }
}

// Without a product name the message that the choice of a product is still to come stays
// as it was, and says after it how to name the product to uninstall.
TEST(UninstallerProgram, WithoutAProductNameTheMessageSaysHowToNameOne)
{
    // Nothing is installed here: the message has to come without any record to read.
    UninstallSandbox sandbox;
    RecordingUninstallerDialogs dialogs;

    EXPECT_EQ(RunUninstaller(sandbox, {Program}), ExitStatus::NoProductName);

    ASSERT_EQ(dialogs.boxes.size(), 1);
    const QString specified = QStringLiteral("Coming Soon! The ability to double click and choose which product to "
                                             "uninstall!");
    EXPECT_EQ(dialogs.boxes[0].title, "Coming Soon!");
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(specified)) << dialogs.boxes[0].text.toStdString();
    // Looks only behind the fixed sentence, so the hint has to follow it.
    EXPECT_TRUE(dialogs.boxes[0].text.mid(specified.size()).contains("brevane-uninstall Ombrel"))
        << dialogs.boxes[0].text.toStdString();
}

// A No ends with 0, as a completed uninstall does, so the status cannot tell them apart; the
// single box and the unchanged snapshot do.
TEST(UninstallerProgram, AnsweringNoRemovesNothing)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);
    const QStringList before = sandbox.Snapshot();
    // With false the question is answered No; without an argument it is answered Yes.
    RecordingUninstallerDialogs dialogs(false);

    EXPECT_EQ(RunUninstaller(sandbox, {Program, "Ombrel"}), 0);

    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, "question");
    EXPECT_EQ(dialogs.boxes[0].title, "Uninstall");
    EXPECT_EQ(dialogs.boxes[0].text, "Are you sure you want to uninstall Ombrel?");
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// The second name, Vellum, has to be ignored: its own library is still there at the end, while
// Ombrel's program folder is gone.
TEST(UninstallerProgram, AnsweringYesUninstallsTheFirstArgumentsProduct)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);
    RecordingUninstallerDialogs dialogs;

    EXPECT_EQ(RunUninstaller(sandbox, {Program, "Ombrel", "Vellum"}), 0);

    // The question comes first and the result second, so the checks below read boxes[1].
    ASSERT_EQ(dialogs.boxes.size(), 2);
    EXPECT_EQ(dialogs.boxes[1].kind, "information");
    EXPECT_EQ(dialogs.boxes[1].title, "Uninstall");
    // Every file deleted outside the program folder is named.
    const QString removed = dialogs.boxes[1].text.section("\n\nDeleted outside the program folder:\n", 1);
    EXPECT_TRUE(dialogs.boxes[1].text.startsWith("Uninstall Complete\n\n")) << dialogs.boxes[1].text.toStdString();
    // The list is what follows the heading; were the heading absent, section() would give an empty
    // string and these checks would fail.
    for (const char* file : {"prefix/bin/brevane-uninstall", "prefix/lib/Brevane/Quindle 3/ombrel-only.so",
                             "prefix/lib/Brevane/Trundel/trundel.so", "prefix/lib/Editor/Plug-ins/Ombrel/ombrel-plugin.so"})
        EXPECT_TRUE(removed.contains(QStringLiteral("\u2022 ") + sandbox.Path(file))) << file;
    // The program folder's own files are deleted too, but do not belong in a list of what went
    // outside it.
    EXPECT_FALSE(removed.contains("lib/Caskel/Ombrel/"));
    EXPECT_FALSE(sandbox.Exists("prefix/lib/Caskel/Ombrel"));
    EXPECT_TRUE(sandbox.Exists("prefix/lib/Brevane/Quindle 3/vellum-only.so"));
}

// Two places in the record are bent to paths the uninstaller must refuse; it has to name both and
// still carry out its other steps.
TEST(UninstallerProgram, FinalMessageListsTheStepsThatFailed)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);
    SettingsRegistry registry = sandbox.Registry();
    const QString installation = QStringLiteral("Software/Caskel/Ombrel/installation");
    // A folder inside the sandbox but beside the prefix, so only the rule about the prefix can
    // refuse it.
    registry.WriteRegistryText(RegistryRoot::LocalMachine, installation, "StandalonePath32", sandbox.Path("home"));
    // The two ".." climb from prefix/lib to the sandbox's root, so the path leads to
    // outside/keep.txt although it begins with the prefix.
    registry.WriteRegistryText(RegistryRoot::LocalMachine, installation + "/shortcuts", "Escape",
                               sandbox.Path("prefix/lib/../../outside/keep.txt"));
    RecordingUninstallerDialogs dialogs;

    EXPECT_EQ(RunUninstaller(sandbox, {Program, "Ombrel"}), ExitStatus::StepsFailed);

    ASSERT_EQ(dialogs.boxes.size(), 2);
    EXPECT_EQ(dialogs.boxes[1].kind, "warning");
    EXPECT_EQ(dialogs.boxes[1].title, "Uninstall");
    // The three paths are filled in by one arg() call, so a percent sign in a path is not taken
    // for a placeholder. %3 stands before %2 in the text because the numbers follow the arguments,
    // not the reading order.
    const QString expected =
        QStringLiteral("Uninstall could not remove everything. These steps failed:\n\n"
                       "\u2022 Program folder: refused to delete '%1': it does not lie below the installation's "
                       "prefix %3\n"
                       "\u2022 Shortcuts: refused to delete '%2': it contains \"..\"")
            .arg(sandbox.Path("home"), sandbox.Path("prefix/lib/../../outside/keep.txt"), sandbox.Path("prefix"));
    // The heading has to follow the two failures directly, so a third failed step would break the
    // match.
    EXPECT_TRUE(dialogs.boxes[1].text.startsWith(expected + "\n\nDeleted outside the program folder:\n"))
        << dialogs.boxes[1].text.toStdString();
    EXPECT_TRUE(sandbox.Exists("outside/keep.txt"));
    // The other steps went on.
    EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall"));
}

// A name with no record beside this uninstaller is no product installed here, however
// long: nobody is asked to remove it.
TEST(UninstallerProgram, AProductWithoutARecordIsNotInstalledHere)
{
    UninstallSandbox sandbox;
    InstallOmbrel(sandbox);
    const QStringList before = sandbox.Snapshot();
    for (const QString& product : {QStringLiteral("NoSuchProduct"), QString(2000, 'x')}) {
        // A new recorder for each name, so the count of boxes starts again at zero.
        RecordingUninstallerDialogs dialogs;

        EXPECT_EQ(RunUninstaller(sandbox, {Program, product}), ExitStatus::NotInstalled);

        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].kind, "error");
        // The name is expected in full, all 2000 letters of the long one; only the text printed on
        // failure is cut to 100.
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(product + " is not installed here: "))
            << dialogs.boxes[0].text.left(100).toStdString();
        EXPECT_TRUE(dialogs.boxes[0].text.endsWith("Nothing was removed."));
    }
    EXPECT_EQ(sandbox.Snapshot(), before);
}

// Whatever text reaches a box (a product name, a prefix from the record) is shown with
// its control and format characters escaped: none can draw over the screen, reorder the
// line or make up lines of its own.
TEST(UninstallerProgram, EveryTextInABoxIsEscaped)
{
    struct Case
    {
        const char* name;
        QString product;
        QString recordedPrefix; // empty: the record stays as installed
        // What the box has to contain, with the backslash as a visible character: the single
        // character 0x1b becomes the four characters \x1b.
        const char* shown;
    };
    const Case cases[] = {
        {"a product name with control characters", QStringLiteral("Omb\x1b[2Jrel"), QString(), "Omb\\x1b[2Jrel"},
        {"a product name with a format character", QStringLiteral("Ombrel\u202e"), QString(), "Ombrel\\u202e"},
        {"a recorded prefix with control characters", QStringLiteral("Ombrel"),
         QStringLiteral("/opt/x\nUninstall Complete\x1b[2J"), "/opt/x\\nUninstall Complete\\x1b[2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UninstallSandbox sandbox;
        InstallOmbrel(sandbox);
        // Written after the installation, so it replaces the prefix recorded there.
        if (!c.recordedPrefix.isEmpty())
            sandbox.Registry().WriteRegistryText(RegistryRoot::LocalMachine, "Software/Caskel/Ombrel/installation",
                                                 "Prefix", c.recordedPrefix);
        RecordingUninstallerDialogs dialogs(false);

        // The status is left unchecked, since only the text of the first box matters here.
        RunUninstaller(sandbox, {Program, c.product});

        ASSERT_FALSE(dialogs.boxes.isEmpty());
        const QString text = dialogs.boxes[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
        // A line feed is a control character too, so this also proves that the recorded prefix
        // cannot start a line of its own.
        for (const QChar character : text)
            EXPECT_NE(character.category(), QChar::Other_Control) << text.toStdString();
        // U+202E is a format character, not a control character, so the loop above would let it
        // pass.
        EXPECT_FALSE(text.contains(QChar(0x202e))) << text.toStdString();
    }
}

} // namespace
