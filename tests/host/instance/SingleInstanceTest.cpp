#include <gtest/gtest.h>

#include <QProcess>
#include <QSharedMemory>
#include <QTest>
#include <QUuid>
#include <unistd.h>

#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/instance/SingleInstance.h"
#include "host/window/MainWindow.h"
#include "support/TestImageFiles.h"

namespace {

// A key of the test's own, so that tests running at once never meet.
QString PrivateKey()
{
    return QStringLiteral("ombrel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The program itself, started in the test's private session.
QProcess* StartProgram(const QStringList& arguments, QObject* parent)
{
    auto* program = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program->setProcessEnvironment(environment);
    program->setProcessChannelMode(QProcess::ForwardedChannels);
    program->start(QStringLiteral(OMBREL_PROGRAM), arguments);
    return program;
}

TEST(SingleInstance, LaterStartsAppendToTheListInOrderAndTheFirstTakesItOnce)
{
    const QString key = PrivateKey();
    SingleInstance first(key);
    ASSERT_EQ(first.Claim({"ignored.jpg"}), SingleInstance::Role::First);
    EXPECT_TRUE(first.TakeHandedOverPaths().isEmpty());
    {
        SingleInstance second(key);
        EXPECT_EQ(second.Claim({"a.jpg", QString::fromUtf8("été/b.jpg")}), SingleInstance::Role::HandedOver);
        SingleInstance third(key);
        EXPECT_EQ(third.Claim({"c.jpg"}), SingleInstance::Role::HandedOver);
        SingleInstance empty(key);
        EXPECT_EQ(empty.Claim({}), SingleInstance::Role::HandedOver);
    }
    EXPECT_EQ(first.TakeHandedOverPaths(), QStringList({"a.jpg", QString::fromUtf8("été/b.jpg"), "c.jpg"}));
    EXPECT_TRUE(first.TakeHandedOverPaths().isEmpty());
}

// The segment's bytes are what earlier versions of the program read and write.
TEST(SingleInstance, TheListKeepsQt4sDataStreamForm)
{
    const QByteArray expected("\x00\x00\x00\x02"
                              "\x00\x00\x00\x04\x00\x61\x00\xe9"
                              "\xff\xff\xff\xff",
                              16);
    EXPECT_EQ(SingleInstance::Serialize({QString::fromUtf8("aé"), QString()}), expected);
    EXPECT_EQ(SingleInstance::Deserialize(expected.constData(), expected.size()), QStringList({QString::fromUtf8("aé"), QString()}));
    // A count beyond the data stops at its end; so does a cut path.
    const QByteArray cut = expected.left(10);
    EXPECT_EQ(SingleInstance::Deserialize(cut.constData(), cut.size()), QStringList());
    QByteArray overCounted = expected;
    overCounted[3] = 9;
    EXPECT_EQ(SingleInstance::Deserialize(overCounted.constData(), overCounted.size()).size(), 2);
}

// Paths that do not fit leave the running instance's list alone; the later start then
// shows its photos itself rather than losing them.
TEST(SingleInstance, ATooLongListIsNotWrittenAndTheLaterStartRunsItself)
{
    const QString key = PrivateKey();
    const int size = 4096;
    SingleInstance first(key, size);
    ASSERT_EQ(first.Claim({}), SingleInstance::Role::First);
    SingleInstance fits(key, size);
    EXPECT_EQ(fits.Claim({"kept.jpg"}), SingleInstance::Role::HandedOver);
    SingleInstance tooLong(key, size);
    EXPECT_EQ(tooLong.Claim({QString(size, 'x')}), SingleInstance::Role::Independent);
    EXPECT_EQ(first.TakeHandedOverPaths(), QStringList{"kept.jpg"});
}

TEST(SingleInstance, TheKeyBelongsToTheUserAndTheSession)
{
    PrivateSession session;
    const QString key = SingleInstance::Key();
    EXPECT_TRUE(key.startsWith(QStringLiteral("rt-4x534:%1:").arg(getuid()))) << key.toStdString();
    PrivateSession other;
    EXPECT_NE(SingleInstance::Key(), key);
}

// Two processes: the program started again hands its photos to this one (the first
// instance), ends at once, and the photos reach the host once a dialog listens.
TEST(SingleInstanceProcesses, ASecondStartHandsItsPhotosToTheFirst)
{
    PrivateSession session;
    const QString photo = session.folders.filePath("photos/one.jpg");
    QDir().mkpath(session.folders.filePath("photos/more"));
    WriteTestJpeg(photo, TestJpegOptions{});
    WriteTestJpeg(session.folders.filePath("photos/more/two.jpg"), TestJpegOptions{});
    StandaloneHostAdapter host;
    MainWindow window(&host);
    ASSERT_FALSE(window.IsAnotherInstanceRunning());
    ScriptedDialog listening(nullptr);
    host.ConnectPyramidCompleted(&listening);

    QProcess* second = StartProgram({photo, session.folders.filePath("photos/more"), "notes.txt"}, &window);
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() == 2; }, 5000));
    QStringList received;
    for (int id : host.GetImageIds())
        received << host.GetImageRecord(id).fileName;
    EXPECT_EQ(received, QStringList({photo, session.folders.filePath("photos/more/two.jpg")}));
}

// System V segments stay after their owner is killed. The next start must not take such a
// segment for a running instance, hand its photos to nobody and end.
TEST(SingleInstanceProcesses, AStaleSegmentOfAKilledInstanceDoesNotStopTheNextStart)
{
    PrivateSession session;
    QObject owner;
    QProcess* killed = StartProgram({}, &owner);
    ASSERT_TRUE(killed->waitForStarted(10000));
    const auto segmentExists = [] {
        QSharedMemory probe(SingleInstance::Key());
        const bool attached = probe.attach(QSharedMemory::ReadOnly);
        if (attached)
            probe.detach();
        return attached;
    };
    ASSERT_TRUE(QTest::qWaitFor(segmentExists, 20000));
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(10000));

    SingleInstance next(SingleInstance::Key());
    EXPECT_EQ(next.Claim({"photo.jpg"}), SingleInstance::Role::First);
    // And the start after it hands its photos to this one, as to any running instance.
    SingleInstance later(SingleInstance::Key());
    EXPECT_EQ(later.Claim({"later.jpg"}), SingleInstance::Role::HandedOver);
    EXPECT_EQ(next.TakeHandedOverPaths(), QStringList{"later.jpg"});
}

} // namespace
