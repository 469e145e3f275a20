#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSharedMemory>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <signal.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "host/RunTestSupport.h"
#include "host/StandaloneHostAdapter.h"
#include "host/instance/SingleInstance.h"
#include "host/window/MainWindow.h"
#include "application/HostDialogService.h"
#include "support/RecordingDialogService.h"
#include "support/TestImageFiles.h"

namespace {

constexpr int ColorFilmType = 1;

// A key of the test's own, so that tests running at once never meet.
QString PrivateKey()
{
    return QStringLiteral("ombrel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The program itself (or another program file), started in the test's private session (in
// folder, when given, with more in its environment).
QProcess* StartProgram(const QStringList& arguments, QObject* parent, const QString& folder = QString(),
                       const QList<QPair<QString, QString>>& more = {},
                       QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
                       const QString& file = QStringLiteral(OMBREL_PROGRAM))
{
    auto* program = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& variable : more)
        environment.insert(variable.first, variable.second);
    program->setProcessEnvironment(environment);
    if (!folder.isEmpty())
        program->setWorkingDirectory(folder);
    program->setProcessChannelMode(channels);
    program->start(file, arguments);
    return program;
}

// The state letter /proc gives the process ('T' once it is stopped); 0 when it cannot be read.
char ProcessState(pid_t process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && nameEnd + 2 < line.size() ? line.at(nameEnd + 2) : 0;
}

// Waits for a later start to end while this process, the first instance, goes on: the
// later start ends only once its photos have reached this one's dialog.
bool EndsWhileTheFirstRuns(QProcess& program, int milliseconds = 20000)
{
    return QTest::qWaitFor([&program] { return program.state() == QProcess::NotRunning; }, milliseconds);
}

// Opens a named pipe for writing after a while, unless it is gone first: a reader waiting
// in open() for a writer then goes on, and a test that should never have waited ends.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const QString& pipe, int seconds = 20)
        : thread([this, pipe, seconds] {
              std::unique_lock<std::mutex> lock(mutex);
              if (woken.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; }))
                  return;
              const int descriptor = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
              if (descriptor >= 0) {
                  fired = true;
                  ::close(descriptor);
              }
          })
    {
    }
    ~PipeWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        woken.notify_all();
        thread.join();
    }
    bool Fired() const { return fired; }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    std::atomic<bool> fired{false};
    std::thread thread;
};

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

// A later start hears what became of the paths it handed over: shown once they reached
// the first instance's window, refused when that window closed before, or the first
// instance ended; a start with no paths is done at once. Once closed, the first instance
// takes no more, and later starts run by themselves.
TEST(SingleInstance, AHandOverIsAnsweredShownOrRefused)
{
    enum Step { Take, Show, Close, End };
    using Answer = SingleInstance::Answer;
    const struct
    {
        const char* name;
        QStringList paths;
        std::vector<Step> steps;
        Answer answer;
    } cases[] = {
        {"not taken yet", {"a.jpg"}, {}, Answer::Waiting},
        {"taken, not shown yet", {"a.jpg"}, {Take}, Answer::Waiting},
        {"shown", {"a.jpg"}, {Take, Show}, Answer::Shown},
        {"closed before it took them", {"a.jpg"}, {Close}, Answer::Refused},
        {"taken, closed before it showed them", {"a.jpg"}, {Take, Close}, Answer::Refused},
        {"shown, then closed", {"a.jpg"}, {Take, Show, Close}, Answer::Shown},
        {"the first instance ended", {"a.jpg"}, {End}, Answer::Refused},
        {"no paths", {}, {}, Answer::Shown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = PrivateKey();
        auto first = std::make_unique<SingleInstance>(key);
        ASSERT_EQ(first->Claim({}), SingleInstance::Role::First);
        SingleInstance later(key);
        ASSERT_EQ(later.Claim(c.paths), SingleInstance::Role::HandedOver);
        for (const Step step : c.steps) {
            if (step == Take) {
                EXPECT_EQ(first->TakeHandedOverPaths(), c.paths);
            }
            if (step == Show)
                first->MarkShown(first->Takes());
            if (step == Close)
                first->Close();
            if (step == End)
                first.reset();
        }
        EXPECT_EQ(later.HandOverAnswer(), c.answer);
        if (first && std::find(c.steps.begin(), c.steps.end(), Close) != c.steps.end()) {
            SingleInstance afterClosing(key);
            EXPECT_EQ(afterClosing.Claim({"b.jpg"}), SingleInstance::Role::Independent);
            EXPECT_TRUE(first->TakeHandedOverPaths().isEmpty());
        }
    }
}

// An earlier version running first answers nothing: the hand-over counts as done, as it
// always did.
TEST(SingleInstance, AHandOverToAnInstanceThatDoesNotAnswerIsDone)
{
    const QString key = PrivateKey();
    QSharedMemory earlier(key);
    ASSERT_TRUE(earlier.create(SingleInstance::SegmentSize));
    SingleInstance later(key);
    ASSERT_EQ(later.Claim({"a.jpg"}), SingleInstance::Role::HandedOver);
    EXPECT_EQ(later.HandOverAnswer(), SingleInstance::Answer::Shown);
    EXPECT_EQ(SingleInstance::Deserialize(static_cast<const char*>(earlier.constData()), 64), QStringList{"a.jpg"});
}

TEST(SingleInstance, TheKeyBelongsToTheUserAndTheSession)
{
    PrivateSession session;
    const QString key = SingleInstance::Key();
    EXPECT_TRUE(key.startsWith(QStringLiteral("rt-4x534:%1:").arg(getuid()))) << key.toStdString();
    PrivateSession other;
    EXPECT_NE(SingleInstance::Key(), key);
}

// Two processes: the program started again hands what it was given to this one (the first
// instance), made absolute (the two work in different folders), and ends at once. This one
// searches the paths, where the user sees it, and the photos reach the host once a dialog
// listens; what was left out is told.
TEST(SingleInstanceProcesses, ASecondStartHandsItsPhotosToTheFirst)
{
    PrivateSession session;
    RecordingDialogService dialogs;
    const QString photo = session.folders.filePath("photos/one.jpg");
    QDir().mkpath(session.folders.filePath("photos/more"));
    WriteTestJpeg(photo, TestJpegOptions{});
    WriteTestJpeg(session.folders.filePath("photos/more/two.jpg"), TestJpegOptions{});
    StandaloneHostAdapter host;
    MainWindow window(&host);
    ASSERT_FALSE(window.IsAnotherInstanceRunning());
    ScriptedDialog listening(nullptr);
    host.ConnectPyramidCompleted(&listening);

    QProcess* second = StartProgram({"photos/one.jpg", session.folders.filePath("photos/more"), "notes.txt"}, &window,
                                    session.folders.path());
    ASSERT_TRUE(EndsWhileTheFirstRuns(*second));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() == 2; }, 5000));
    QStringList received;
    for (int id : host.GetImageIds())
        received << host.GetImageRecord(id).fileName;
    EXPECT_EQ(received, QStringList({photo, session.folders.filePath("photos/more/two.jpg")}));
    EXPECT_TRUE(QTest::qWaitFor([&dialogs] { return dialogs.warnings.size() == 1; }, 5000));
    EXPECT_TRUE(dialogs.warnings.value(0).endsWith(session.folders.filePath("notes.txt")
                                                   + ": there is no such file or folder"))
        << dialogs.warnings.value(0).toStdString();
}

// The program with the film window in place of the camera is a program of its own: started
// while the product runs, it opens its own window on its photo (and, asked for a picture
// of it, saves one and ends) instead of handing the photo to the product.
TEST(SingleInstanceProcesses, TheFilmWindowProgramRunsBesideTheProduct)
{
    PrivateSession session;
    RecordingDialogService dialogs;
    // The product, running first, with a dialog that takes what is handed over.
    struct
    {
        StandaloneHostAdapter host;
        MainWindow window{&host};
        ScriptedDialog listening{nullptr};
    } product;
    ASSERT_FALSE(product.window.IsAnotherInstanceRunning());
    product.host.ConnectPyramidCompleted(&product.listening);

    const QString photo = session.folders.filePath("one.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    const QString picture = session.folders.filePath("film-window.png");
    QProcess* film = StartProgram({photo}, &product.window, QString(), {{"OMBREL_SCREENSHOT", picture}},
                                  QProcess::SeparateChannels, QStringLiteral(OMBREL_FILM_WINDOW_PROGRAM));
    ASSERT_TRUE(film->waitForFinished(150000));
    EXPECT_EQ(film->exitStatus(), QProcess::NormalExit);
    // Its window settled, and the picture was taken (or, with no screen to take it from, the
    // program says it could not be).
    const QString said = QString::fromLocal8Bit(film->readAllStandardError());
    EXPECT_TRUE(QFileInfo(picture).size() > 0 || said.contains("Cannot save the screen to " + picture))
        << "the film window never showed: " << said.toStdString();

    product.window.CheckForClients();
    ASSERT_TRUE(QTest::qWaitFor([&product] { return !product.window.PhotosOnTheirWay(); }, 10000));
    EXPECT_EQ(product.host.GetImageCount(), 0);
}

// An argument starting with '-' is an option: --help and --version answer on standard
// output, anything else is named with the usage on standard error, and none of them is
// handed to the running instance as a photo. A photo handed over afterwards arrives alone,
// so nothing was handed over before it.
TEST(SingleInstanceProcesses, OptionsAreAnsweredAndNeverHandedOver)
{
    PrivateSession session;
    RecordingDialogService dialogs;
    const QString photo = session.folders.filePath("one.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    StandaloneHostAdapter host;
    MainWindow window(&host);
    ASSERT_FALSE(window.IsAnotherInstanceRunning());
    ScriptedDialog listening(nullptr);
    host.ConnectPyramidCompleted(&listening);

    const struct
    {
        QStringList arguments;
        int exitCode;
        const char* output;
        const char* error;
    } cases[] = {
        {{"--help"}, 0, "Usage: ombrel [PHOTO|FOLDER ...]\n", ""},
        {{"one.jpg", "--version"}, 0, "Ombrel ", ""},
        {{"--bogus", "one.jpg"}, 2, "", "ombrel: unknown option '--bogus'\nUsage: ombrel [PHOTO|FOLDER ...]\n"},
        {{"one.jpg", "-"}, 2, "", "ombrel: unknown option '-'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess* program = StartProgram(c.arguments, &window, session.folders.path(), {}, QProcess::SeparateChannels);
        ASSERT_TRUE(program->waitForFinished(20000));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), c.exitCode);
        const QString output = QString::fromUtf8(program->readAllStandardOutput());
        const QString error = QString::fromUtf8(program->readAllStandardError());
        // Standard error may carry the toolkit's own warnings besides ours.
        EXPECT_TRUE(*c.output ? output.startsWith(c.output) : output.isEmpty()) << output.toStdString();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }

    QProcess* later = StartProgram({"one.jpg"}, &window, session.folders.path());
    ASSERT_TRUE(EndsWhileTheFirstRuns(*later));
    ASSERT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() > 0; }, 5000));
    QStringList received;
    for (int id : host.GetImageIds())
        received << host.GetImageRecord(id).fileName;
    EXPECT_EQ(received, QStringList{photo});
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.join('\n').toStdString();
}

// A pipe named like a photo, handed over by a later start, would hold the running instance
// in open() for ever, with its unsaved work. It is refused and said; the photo beside it
// loads. Should the instance wait all the same, the pipe is opened from the other side
// after a while, so that the test ends and fails.
TEST(SingleInstanceProcesses, APipeHandedOverIsRefusedAndTheFirstInstanceGoesOn)
{
    PrivateSession session;
    RecordingDialogService dialogs;
    const QString photo = session.folders.filePath("one.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    const QString pipe = session.folders.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const PipeWatchdog watchdog(pipe);
    StandaloneHostAdapter host;
    MainWindow window(&host);
    ASSERT_FALSE(window.IsAnotherInstanceRunning());
    ScriptedDialog listening(nullptr);
    host.ConnectPyramidCompleted(&listening);
    // As the camera does: every photo that arrives is loaded.
    QObject::connect(&host, &StandaloneHostAdapter::FilesAdded, [&host](QList<int> ids) {
        for (int id : ids)
            host.SetCurrentImage(id, true);
    });

    QProcess* second = StartProgram({pipe, photo}, &window);
    ASSERT_TRUE(EndsWhileTheFirstRuns(*second));
    ASSERT_TRUE(QTest::qWaitFor([&dialogs] { return dialogs.warnings.size() == 1; }, 10000));
    EXPECT_TRUE(dialogs.warnings.value(0).endsWith(pipe + ": not a file that can be read (a pipe, a device or a "
                                                          "broken link)"))
        << dialogs.warnings.value(0).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&host] { return host.GetImageCount() == 1; }, 5000));
    EXPECT_EQ(host.GetCurrentFileName(), photo);
    EXPECT_FALSE(watchdog.Fired());
}

// Started with a pipe named like a photo, the program goes on answering instead of waiting
// in open() for ever: it still takes what a later start hands it (its GUI thread empties
// the list once a second).
TEST(SingleInstanceProcesses, AStartWithAPipeKeepsTheProgramAnswering)
{
    PrivateSession session;
    const QString pipe = session.folders.filePath("pipe.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QObject owner;
    QProcess* program = StartProgram({pipe}, &owner);
    ASSERT_TRUE(program->waitForStarted(10000));
    QSharedMemory segment(SingleInstance::Key());
    ASSERT_TRUE(QTest::qWaitFor([&segment] { return segment.attach(QSharedMemory::ReadOnly); }, 20000));
    const auto listEmptied = [&segment] {
        segment.lock();
        const bool empty =
            SingleInstance::Deserialize(static_cast<const char*>(segment.constData()), segment.size()).isEmpty();
        segment.unlock();
        return empty;
    };
    // A first hand-over taken shows the window up and its start, the pipe among it, behind it.
    SingleInstance first(SingleInstance::Key());
    ASSERT_EQ(first.Claim({session.folders.filePath("first.jpg")}), SingleInstance::Role::HandedOver);
    ASSERT_TRUE(QTest::qWaitFor(listEmptied, 20000)) << "the program never answered";
    SingleInstance later(SingleInstance::Key());
    ASSERT_EQ(later.Claim({session.folders.filePath("later.jpg")}), SingleInstance::Role::HandedOver);
    EXPECT_TRUE(QTest::qWaitFor(listEmptied, 20000)) << "the program no longer answers";
    segment.detach();
    program->kill();
    program->waitForFinished(10000);
}

// A first instance killed while a later start waits for its answer never shows the photos:
// the later start hears so, and shows them itself. The first instance is held (stopped) from
// the moment it answers hand-overs until it is killed, so that it can take none: stopped while
// the test holds the segment's lock, it holds no lock itself, and the hand-over goes through.
TEST(SingleInstanceProcesses, AFirstInstanceKilledRefusesWhatWasHandedToIt)
{
    PrivateSession session;
    QObject owner;
    QProcess* first = StartProgram({}, &owner);
    ASSERT_TRUE(first->waitForStarted(10000));
    // Its segment tells that it runs as the first instance. A probe that claimed would itself
    // be the first while the program started, and the program would hand over to it.
    QSharedMemory segment(SingleInstance::Key());
    ASSERT_TRUE(QTest::qWaitFor([&segment] { return segment.attach(QSharedMemory::ReadOnly); }, 20000));
    // Its answers are there once it has written them under the lock, which the test then keeps
    // until the program has stopped: a stop sent meanwhile takes hold before it could take the
    // lock, and never leaves it holding that.
    ASSERT_TRUE(QTest::qWaitFor(
        [&segment] {
            if (!segment.lock())
                return false;
            const bool answering = SingleInstance::HoldsAnswers(segment);
            if (!answering)
                segment.unlock();
            return answering;
        },
        20000));
    const pid_t program = pid_t(first->processId());
    const bool stopped = ::kill(program, SIGSTOP) == 0
                         && QTest::qWaitFor([program] { return ProcessState(program) == 'T'; }, 20000);
    segment.unlock();
    ASSERT_TRUE(stopped);
    segment.detach();
    SingleInstance later(SingleInstance::Key());
    ASSERT_EQ(later.Claim({session.folders.filePath("never.jpg")}), SingleInstance::Role::HandedOver);
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(later.HandOverAnswer(), SingleInstance::Answer::Refused);
}

// Two photos handed over while the first window asks whether to close (its photos are
// unsaved) wait behind the question. Answered Discard, the window closes without them,
// and the start that brought them shows them in a window of its own (asked for a picture
// of it, it saves one and ends); answered Cancel, they reach the first window, and the
// later start ends with nothing of its own shown.
TEST(SingleInstanceProcesses, PhotosHandedToAWindowThatClosesAreShownByTheStartThatBroughtThem)
{
    const struct
    {
        const char* answer;
        int photosInTheFirst;
        bool laterStartShowsThem;
    } cases[] = {{"Discard", 0, true}, {"Cancel", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PrivateSession session;
        const QStringList photos = {session.folders.filePath("one.jpg"), session.folders.filePath("two.jpg")};
        for (const QString& photo : photos)
            WriteTestJpeg(photo, TestJpegOptions{});
        const QString picture = session.folders.filePath("later-start.png");
        StandaloneHostAdapter host;
        MainWindow window(&host);
        host.SetMainWindow(&window, &window);
        ASSERT_FALSE(window.IsAnotherInstanceRunning());
        QProcess* later = nullptr;
        ScriptedDialogRegistration dialog(ColorFilmType, QDialog::Rejected, [&] {
            // The dialog takes the photos, as the camera does once it runs.
            QWidget* camera = QApplication::activeModalWidget();
            host.ConnectPyramidCompleted(camera);
            later = StartProgram(photos, &window, QString(), {{"OMBREL_SCREENSHOT", picture}}, QProcess::SeparateChannels);
            // The question is answered once the photos have come to this instance.
            QTimer answering;
            QObject::connect(&answering, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box || box == camera || (window.GetFileNames().size() < 2 && host.GetImageCount() < 2))
                    return;
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    if (button->text().remove('&') == c.answer)
                        button->click();
            });
            answering.start(10);
            HostDialogService::Current().AskWarning(camera, "Ombrel",
                                                    "The photos have not been saved yet, and their effects will be "
                                                    "discarded.",
                                                    QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
            answering.stop();
            if (QString(c.answer) == "Cancel") {
                EXPECT_TRUE(QTest::qWaitFor([&] { return host.GetImageCount() == 2; }, 10000));
            }
        });

        window.RunFilter(ColorFilmType);

        ASSERT_TRUE(later);
        ASSERT_TRUE(EndsWhileTheFirstRuns(*later, 150000));
        EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later->exitCode(), 0);
        EXPECT_EQ(host.GetImageCount(), c.photosInTheFirst);
        const QString said = QString::fromLocal8Bit(later->readAllStandardError());
        const bool shown = QFileInfo(picture).size() > 0 || said.contains("Cannot save the screen to " + picture);
        EXPECT_EQ(shown, c.laterStartShowsThem) << said.toStdString();
    }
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
