/*
 * Drives PhotoTransfers, which queues photo files and sends each through a curl process, against a
 * fake service or a fake curl found on PATH. A test enqueues files, calls StartNext with a target
 * address and waits for the Ended signal, whose arguments are the exit code, the exit status and a
 * failure text that is empty on success. The real curl shows what reaches the service; the fake
 * one shows the arguments and lets the tests choose a crash, an exit code or a hang. In these
 * tests the queued files are gone once a transfer has ended or been cancelled.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "sharing/facebook/PhotoTransfers.h"
#include "support/FakeHttpServer.h"
#include "support/FakeProgramOnPath.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace {

const QString Token = QStringLiteral("secret-token-42");

// A working folder of photo files, the transfers over it and a fake Graph service.
class PhotoTransfersTest : public ::testing::Test
{
protected:
    // The spy is built from transfers, so transfers has to be declared before it: members are
    // built in the order of their declaration.
    PhotoTransfersTest() : ended(&transfers, &PhotoTransfers::Ended)
    {
        transfers.SetToken(Token);
        FakeHttpServer::Reply accepted;
        accepted.body = R"({"id":"900"})";
        service.Route(QStringLiteral("/album17/photos"), accepted);
        FakeHttpServer::Reply refused;
        refused.status = 400;
        refused.body = R"({"error":{"message":"Photo refused"}})";
        service.Route(QStringLiteral("/refusing/photos"), refused);
    }

    // The content repeats the file's name, so a request body tells which photo it carries.
    QString AddPhoto(const QString& name) { return folder.writeFile(name, "JPEG bytes of " + name.toUtf8()); }

    QUrl Target(const QString& album) const { return QUrl(service.Address('/' + album + QStringLiteral("/photos"))); }

    // Starts every queued photo towards target as transfers come free, like the dialog.
    void RunAll(const QUrl& target, int expectedEnds)
    {
        // An ended transfer leaves a place free, and this connection fills it with the next
        // waiting photo.
        QObject::connect(&transfers, &PhotoTransfers::Ended, [this, target] { transfers.StartNext(target); });
        // StartNext returns false when no further photo can start, be it that the places are taken
        // or the queue is empty.
        while (transfers.StartNext(target)) {
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() >= expectedEnds; }, 20000));
    }

    TempFolder folder;
    PhotoTransfers transfers;
    QSignalSpy ended;
    FakeHttpServer service;
};

TEST_F(PhotoTransfersTest, SendsEachPhotoWithTokenAndCaptionThroughCurl)
{
    const QStringList files{AddPhoto("photo-1.jpg"), AddPhoto("photo-2.jpg"), AddPhoto("photo-3.jpg")};
    // Quotes, semicolons and non-ASCII letters have to survive curl's form syntax, where the first
    // two have a meaning of their own.
    transfers.Enqueue(files[0], "beach.jpg", QString::fromUtf8("beach\nFilm: Ærø \"A\"; x=1\nMood: OFF\nFrame: OFF\n"));
    // curl would read a form value with a leading @ as the name of a file to attach.
    transfers.Enqueue(files[1], "house.jpg", QStringLiteral("@/etc/passwd"));
    // An empty caption sends no message field, so two such fields are counted below for three
    // photos.
    transfers.Enqueue(files[2], "tree.jpg", QString());
    RunAll(Target("album17"), 3);

    for (const QList<QVariant>& end : ended)
        EXPECT_EQ(end.at(2).toString(), QString());
    ASSERT_EQ(service.requests.size(), 3);
    QList<QByteArray> bodies;
    for (const FakeHttpServer::Request& request : service.requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/album17/photos");
        EXPECT_FALSE(request.target.contains(Token.toUtf8()));
        EXPECT_TRUE(request.body.contains("name=\"access_token\"\r\n\r\n" + Token.toUtf8() + "\r\n")) << request.body.toStdString();
        bodies << request.body;
    }
    // Transfers overlap and may arrive in any order, so matching bodies are counted instead of
    // being looked up by position.
    auto bodyWith = [&](const QByteArray& bytes) {
        return std::count_if(bodies.begin(), bodies.end(), [&](const QByteArray& b) { return b.contains(bytes); });
    };
    EXPECT_EQ(bodyWith("JPEG bytes of photo-1.jpg"), 1);
    EXPECT_EQ(bodyWith(QString::fromUtf8("Film: Ærø \"A\"; x=1\nMood").toUtf8()), 1);
    // A caption that looks like a file reference is sent as the text it is.
    EXPECT_EQ(bodyWith("name=\"message\"\r\n\r\n@/etc/passwd\r\n"), 1);
    EXPECT_EQ(bodyWith("name=\"message\""), 2);
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
}

TEST_F(PhotoTransfersTest, RefusedPhotoIsReportedAndOthersArrive)
{
    const QString good = AddPhoto("photo-1.jpg");
    const QString bad = AddPhoto("photo-2.jpg");
    transfers.Enqueue(good, "good.jpg", QString());
    transfers.Enqueue(bad, "bad.jpg", QString());
    ASSERT_TRUE(transfers.StartNext(Target("album17")));
    // Photos leave the queue in the order they were added: good.jpg went to the accepting album,
    // bad.jpg goes to the refusing one.
    ASSERT_TRUE(transfers.StartNext(Target("refusing")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 2; }, 20000));

    QStringList lines;
    for (const QList<QVariant>& end : ended)
        lines << end.at(2).toString();
    // The two ends may come in either order; sorting puts the empty text of the success first.
    lines.sort();
    EXPECT_EQ(lines.at(0), QString());
    EXPECT_TRUE(lines.at(1).startsWith("Failed to upload photo bad.jpg.\n")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains("Photo refused")) << lines.at(1).toStdString();
    EXPECT_FALSE(QFile::exists(good));
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(PhotoTransfersTest, CrashingOrFailingUploaderIsReported)
{
    struct Case
    {
        int exitCode;
        const char* line;
    };
    for (const Case& c : {Case{FakeProgramOnPath::ExitBySignal, "Failed to upload photo a.jpg. The uploader crashed.\n"},
                          Case{7, "Failed to upload photo a.jpg.\n"}}) {
        FakeProgramOnPath curl("curl");
        curl.SetExitCode(c.exitCode);
        // Keeps the wait and the indexes below on this round's single end.
        ended.clear();
        const QString file = AddPhoto("photo-1.jpg");
        transfers.Enqueue(file, "a.jpg", QString());
        ASSERT_TRUE(transfers.StartNext(Target("album17")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 10000));
        EXPECT_TRUE(ended.at(0).at(2).toString().startsWith(c.line)) << ended.at(0).at(2).toString().toStdString();
        const bool crashed = c.exitCode == FakeProgramOnPath::ExitBySignal;
        EXPECT_EQ(ended.at(0).at(1).value<QProcess::ExitStatus>(), crashed ? QProcess::CrashExit : QProcess::NormalExit);
        // QProcess gives a meaningful exit code only for a process that ended normally.
        if (!crashed) {
            EXPECT_EQ(ended.at(0).at(0).toInt(), c.exitCode);
        }
        EXPECT_FALSE(QFile::exists(file));
        // The token never appears among the arguments; the file goes by its name alone.
        const QStringList arguments = curl.Arguments();
        EXPECT_FALSE(arguments.join(' ').contains(Token));
        // With "<-" curl reads the field's value from its standard input, which keeps the token
        // out of the process list.
        EXPECT_TRUE(arguments.contains("access_token=<-"));
        // A bare name is found only if curl runs in the photo's own folder.
        EXPECT_TRUE(arguments.contains("source=@photo-1.jpg"));
        // Makes curl exit with an error on an HTTP status of 400 or more and still print the body,
        // which carries the service's reason.
        EXPECT_TRUE(arguments.contains("--fail-with-body"));
    }
}

TEST_F(PhotoTransfersTest, AtMostFourRunAndCancelEndsHangingOnes)
{
    FakeProgramOnPath curl("curl");
    // Uploaders that never end keep their places taken, so the counts below cannot shift.
    curl.SetExitCode(FakeProgramOnPath::HangForever);
    QStringList files;
    for (int i = 1; i <= 5; ++i) {
        files << AddPhoto(QStringLiteral("photo-%1.jpg").arg(i));
        transfers.Enqueue(files.last(), QStringLiteral("%1.jpg").arg(i), QString());
    }
    while (transfers.StartNext(Target("album17"))) {
    }
    EXPECT_EQ(transfers.RunningCount(), PhotoTransfers::MaxRunning);
    EXPECT_EQ(transfers.WaitingCount(), 1);
    // Each uploader started with a photo of its own, in whatever order they started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return curl.Runs().size() == PhotoTransfers::MaxRunning; }, 10000));
    // A set drops duplicates, so a photo sent twice would leave fewer entries than runs.
    QSet<QString> sent;
    for (const QStringList& run : curl.Runs())
        for (const QString& argument : run.filter(QRegularExpression("^source=@")))
            sent << argument;
    EXPECT_EQ(sent.size(), PhotoTransfers::MaxRunning);

    // Cancel has to remove the files of running transfers and that of the photo still waiting.
    transfers.Cancel();
    EXPECT_EQ(transfers.RunningCount(), 0);
    EXPECT_EQ(transfers.WaitingCount(), 0);
    for (const QString& file : files)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    // The uploaders are gone, and the news of their end, had it been listened to, has been
    // handled: an end that has not been reported never will be.
    ASSERT_TRUE(QTest::qWaitFor([&] { return curl.AllRunsReaped(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.size(), 0);
}

TEST_F(PhotoTransfersTest, MissingUploaderStillEndsTheTransfer)
{
    const QByteArray path = qgetenv("PATH");
    // The folder holds photos but no curl, so the uploader cannot be found.
    qputenv("PATH", folder.path().toUtf8());
    const QString file = AddPhoto("photo-1.jpg");
    transfers.Enqueue(file, "a.jpg", QString());
    transfers.StartNext(Target("album17"));
    // The result is kept and asserted later: an ASSERT that failed here would return before PATH
    // is put back.
    const bool endedInTime = QTest::qWaitFor([&] { return ended.size() == 1; }, 5000);
    qputenv("PATH", path);
    ASSERT_TRUE(endedInTime);
    EXPECT_TRUE(ended.at(0).at(2).toString().startsWith("Failed to upload photo a.jpg.")) << ended.at(0).at(2).toString().toStdString();
    // No process ran, so this value stands where the exit code would be.
    EXPECT_EQ(ended.at(0).at(0).toInt(), PhotoTransfers::NotStarted);
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
