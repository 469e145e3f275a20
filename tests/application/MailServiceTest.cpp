#include "application/MailService.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <optional>

#include "support/DesktopHelperStandIns.h"
#include "support/HandledProcessEnds.h"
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
    const QString path = folder.writeFile("it's a \"$(touch pwned)\" `touch pwned`; name.f1s", "x");
    const QString subject = "--body $(touch pwned) ü";

    const MailService::Result result = Compose(path, subject);

    EXPECT_EQ(result.outcome, MailService::Outcome::Handed);
    EXPECT_EQ(mailer.Arguments(), QStringList({"--attach", path, "--subject", subject}));
    EXPECT_FALSE(QFile::exists(folder.filePath("pwned")));
    EXPECT_FALSE(QFile::exists("pwned"));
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
