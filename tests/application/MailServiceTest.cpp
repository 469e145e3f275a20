#include "application/MailService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTest>
#include <optional>

#include "support/DesktopHelperStandIns.h"
#include "support/HandledProcessEnds.h"
#include "support/PrivateSystemTemporaryFolder.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace {

// Hands a file to the mail program and waits for the outcome.
MailService::Result Compose(const QString& path, const QString& subject)
{
    QObject receiver;
    std::optional<MailService::Result> result;
    MailService::Current().ComposeWithAttachment(path, subject, &receiver,
                                                 [&](const MailService::Result& outcome) { result = outcome; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 10000));
    return result.value_or(MailService::Result{});
}

TEST(MailService, HandsPathAndSubjectOverAsSeparateArgumentsWithoutAShell)
{
    TempFolder folder;
    FakeXdgEmail mailer;
    const QString path = folder.writeFile("it is a $(touch pwned) name.f1s", "x");
    const QString subject = "--body $(touch pwned) ü";

    const MailService::Result result = Compose(path, subject);

    EXPECT_EQ(result.outcome, MailService::Outcome::Handed);
    const QStringList arguments = mailer.Arguments();
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0], "--attach");
    EXPECT_EQ(QFileInfo(arguments[1]).fileName(), "it is a_touch pwned_name.f1s");
    EXPECT_EQ(arguments.mid(2), QStringList({"--subject", subject}));
    EXPECT_FALSE(QFile::exists(folder.filePath("pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
}

// The mail helper pastes the attachment's path into the mail program's command line inside
// quotes, in a comma-separated list, after an unquoted shell expansion: a file whose name
// would end the path there, or change it, goes as a copy under a plain name, in a folder of
// its own that only its user can open; a plain name goes as it is.
TEST(MailService, ANameThatIsNotPlainGoesAsACopyUnderAPlainName)
{
    const struct
    {
        const char* name;
        const char* handed;
    } cases[] = {
        {"Warm Summer.f1s", nullptr},
        {"Été_1-b.f1s", nullptr},
        {"Soft',to='someone@example.invalid',attachment='a,b.f1s",
         "Soft_to_someone_example.invalid_attachment_a_b.f1s"},
        {"it's a \"$(touch pwned)\" `touch pwned`; name.f1s", "it_s a_touch pwned_touch pwned_name.f1s"},
        {"two  spaces.f1s", "two_spaces.f1s"},
        {" leading.f1s", "_leading.f1s"},
        {"every*.f1s", "every_.f1s"},
    };
    FakeXdgEmail mailer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = folder.writeFile(QString::fromUtf8(c.name), "setting bytes");
        ASSERT_EQ(Compose(path, QString()).outcome, MailService::Outcome::Handed);
        const QStringList arguments = mailer.Arguments();
        ASSERT_EQ(arguments.size(), 2);
        const QString handed = arguments[1];
        if (!c.handed) {
            EXPECT_EQ(handed, path);
            continue;
        }
        EXPECT_EQ(QFileInfo(handed).fileName(), QString::fromUtf8(c.handed));
        QFile copy(handed);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), "setting bytes");
        EXPECT_EQ(QFileInfo(QFileInfo(handed).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther
                                                                       | QFile::ExeGroup | QFile::ExeOther),
                  QFile::Permissions());
        QDir(QFileInfo(handed).path()).removeRecursively();
    }
}

// xdg-email ends with 1 on an option without its text, before any mail program opens.
TEST(MailService, AnEmptySubjectIsLeftOutAndTheMailProgramOpens)
{
    TempFolder folder;
    FakeXdgEmail mailer;
    const QString path = folder.writeFile("a.f1s", "x");
    for (const QString& subject : {QString(), QStringLiteral("")}) {
        const MailService::Result result = Compose(path, subject);
        EXPECT_EQ(result.outcome, MailService::Outcome::Handed);
        EXPECT_EQ(result.code, 0);
        EXPECT_EQ(mailer.Arguments(), QStringList({"--attach", path}));
    }
}

TEST(MailService, ExitCodesBecomeOutcomes)
{
    const struct
    {
        int exitCode;
        MailService::Outcome outcome;
        int code;
    } cases[] = {
        {0, MailService::Outcome::Handed, 0},
        {3, MailService::Outcome::NoMailProgram, 3},
        {1, MailService::Outcome::Failed, 1},
        {4, MailService::Outcome::Failed, 4},
        {FakeProgramOnPath::ExitBySignal, MailService::Outcome::Cancelled, 0},
    };
    TempFolder folder;
    const QString path = folder.writeFile("a.f1s", "x");
    FakeXdgEmail mailer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        mailer.SetExitCode(c.exitCode);
        const MailService::Result result = Compose(path, QString());
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.code, c.code);
    }
}

// A copy made under a plain name is the mail program's to read when the message is sent,
// which may be long after the helper answered: it stays where the helper handed the message
// on, or was stopped and may have. Where the helper handed nothing on (it failed, found no
// mail program, or never started) nobody will read it, and it goes with its folder once the
// helper's end is handled.
TEST(MailService, ACopyStaysOnlyWhereTheHelperMayHaveHandedTheMessageOn)
{
    const struct
    {
        const char* why;
        int exitCode;
        bool starts;
        bool stays;
    } cases[] = {
        {"handed on", 0, true, true},
        {"stopped by a signal", FakeProgramOnPath::ExitBySignal, true, true},
        {"no mail program", 3, true, false},
        {"arguments refused", 1, true, false},
        {"the mail program failed", 4, true, false},
        {"the helper cannot be started", 0, false, false},
    };
    TempFolder folder;
    const QString path = folder.writeFile("not plain?.f1s", "setting bytes");
    FakeXdgEmail mailer;
    // A helper first on PATH whose interpreter is missing: found, but never started.
    TempFolder unstartable;
    QFile::setPermissions(unstartable.writeFile("xdg-email", "#!/nonexistent/interpreter\n"),
                          QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray searchPath = qgetenv("PATH");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const PrivateSystemTemporaryFolder temporary;
        mailer.SetExitCode(c.exitCode);
        qputenv("PATH", c.starts ? searchPath : QFile::encodeName(unstartable.path()) + ':' + searchPath);
        HandledProcessEnds ends;

        Compose(path, QString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return ends.Count() == 1; }, 10000));

        qputenv("PATH", searchPath);
        const QStringList left =
            QDir(temporary.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!c.stays) {
            EXPECT_EQ(left, QStringList());
            continue;
        }
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(QDir(temporary.Path() + '/' + left.first()).entryList(QDir::Files), QStringList{"not plain_.f1s"});
    }
}

TEST(MailService, AMissingHelperIsReportedAndAGoneReceiverHearsNothing)
{
    TempFolder folder;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8());
    EXPECT_EQ(Compose(folder.writeFile("a.f1s", "x"), QString()).outcome, MailService::Outcome::ProgramMissing);
    qputenv("PATH", path);

    FakeXdgEmail mailer;
    HandledProcessEnds ends;
    bool called = false;
    {
        QObject receiver;
        MailService::Current().ComposeWithAttachment(folder.filePath("a.f1s"), QString(), &receiver,
                                                     [&](const MailService::Result&) { called = true; });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailer.WasRun(); }, 10000));
    // Once its end has been handled, an answer that has not come never will.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ends.Count() == 1; }, 10000));
    EXPECT_FALSE(called);
}

} // namespace
