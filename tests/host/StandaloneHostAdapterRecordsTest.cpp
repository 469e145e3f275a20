/*
 * Exercises the standalone host's list of photos and the answers it gives the filter. The fixture
 * attaches signal spies to one host, and the tests add or remove files and then compare the ids
 * carried by the signals with the ids the host still lists. Several tests run a table of cases
 * against that same host, so each row starts from what the rows before it left behind. The tests
 * after the fixture's own build their own host and cover colour conversion, colour picking, the
 * fixed standalone answers, and progress and cancelling through the main window.
 */
#include "host/StandaloneHostAdapter.h"

#include <QFile>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <ctime>
#include <gtest/gtest.h>

#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "parameters/ParameterCodes.h"
#include "support/RecordingDialogService.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/WorkerPool.h"

namespace {

using namespace ParameterCodes;

// Gives a braced list a type: a bare {0, 1} is no expression that EXPECT_EQ could compare, and its
// comma would split the macro's arguments.
QList<int> Ids(std::initializer_list<int> ids)
{
    return QList<int>(ids);
}

// Unpacks the id list that is the first argument of emission number call, counted from 0.
// QSignalSpy::at needs that emission to exist, so the tests assert the count before they call
// this.
QList<int> SignalIds(const QSignalSpy& spy, int call)
{
    return spy.at(call).at(0).value<QList<int>>();
}

class RecordsTest : public ::testing::Test
{
protected:
    RecordsTest() : added(&host, &StandaloneHostAdapter::FilesAdded), removed(&host, &StandaloneHostAdapter::FilesRemoved) {}

    // Members are built in this order and destroyed in reverse: the dialog recorder outlives the
    // host, and the host exists before the spies connect to it and until they are gone. Moving a
    // spy above the host would connect it to an object not yet built.
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    QSignalSpy added;
    QSignalSpy removed;
};

// a.jpg and b.jpg take 0 and 1. After 0 is removed, c.jpg takes 2 instead of filling the gap, so
// an id kept from earlier can't come to mean another photo.
TEST_F(RecordsTest, IdsCountUpAndAreNeverReused)
{
    host.AddFiles({"a.jpg", "b.jpg"});
    host.RemoveImages(Ids({0}));
    host.AddFiles({"c.jpg"});
    // Adding nothing still emits FilesAdded, with an empty list, which makes the third emission
    // counted below.
    host.AddFiles({});
    ASSERT_EQ(added.count(), 3);
    EXPECT_EQ(SignalIds(added, 0), Ids({0, 1}));
    EXPECT_EQ(SignalIds(added, 1), Ids({2}));
    EXPECT_TRUE(SignalIds(added, 2).isEmpty());
    EXPECT_EQ(host.GetImageIds(), Ids({1, 2}));
    EXPECT_EQ(host.GetImageCount(), 2);
    EXPECT_TRUE(host.HasMultipleImages());
    EXPECT_EQ(host.GetImageRecord(2).fileName, "c.jpg");
}

TEST_F(RecordsTest, RemovingReportsOnlyWhatWasRemovedOnce)
{
    host.AddFiles({"0", "1", "2", "3", "4", "5"});
    // The rows build on each other. {5, 5, 9} reports 5 once and drops the unknown 9; {9} alone
    // then emits nothing. {3, 1} is reported in the order asked for, not in list order, and 0, 2
    // and 4 remain.
    const struct
    {
        QList<int> request;
        bool emits;
        QList<int> reported;
    } cases[] = {{Ids({5, 5, 9}), true, Ids({5})}, {Ids({9}), false, {}}, {Ids({3, 1}), true, Ids({3, 1})}, {{}, false, {}}};
    for (const auto& c : cases) {
        removed.clear();
        host.RemoveImages(c.request);
        ASSERT_EQ(removed.count(), c.emits ? 1 : 0);
        if (c.emits) {
            EXPECT_EQ(SignalIds(removed, 0), c.reported);
        }
    }
    EXPECT_EQ(host.GetImageIds(), Ids({0, 2, 4}));
}

TEST_F(RecordsTest, NewRecordsHaveAnEmptyMapAndADistinctSeedInRange)
{
    host.AddFiles({"one.jpg", "two.jpg"});
    const ImageRecord first = host.GetImageRecord(0);
    const ImageRecord second = host.GetImageRecord(1);
    EXPECT_EQ(second.fileName, "two.jpg");
    EXPECT_TRUE(first.parameters.isEmpty());
    EXPECT_NE(first.randomSeed, second.randomSeed);
    for (const ImageRecord& record : {first, second}) {
        // The lower bound keeps 0 out, which is what an unknown id answers as its seed.
        EXPECT_GE(record.randomSeed, 1);
        EXPECT_LE(record.randomSeed, 2147483646);
        EXPECT_EQ(record.pixelLayout, PixelLayout());
        EXPECT_FALSE(record.scaledImage);
    }
    EXPECT_EQ(host.GetImageRandomSeed(1), second.randomSeed);
}

// A photo is listed once, however its path is spelt: named again, it is pointed out (the
// dialog then shows it) instead of being added a second time, which a save of all photos
// would write twice under one name.
TEST_F(RecordsTest, APhotoListedAlreadyIsPointedOutInsteadOfAddedAgain)
{
    TempFolder folder;
    const QString photo = folder.writeFile("photos/a.jpg", "a");
    // This name differs from the first only in case, so the test needs a file system that tells
    // the two apart; there it is a photo of its own and gets a new id below.
    folder.writeFile("photos/A.jpg", "another photo");
    folder.writeFile("photos/b.jpg", "b");
    ASSERT_TRUE(QFile::link(photo, folder.filePath("link.jpg")));
    const QString f = folder.path() + "/";
    host.AddFiles({photo, f + "photos/b.jpg"});
    // The string form of the signal is matched at run time: if its parameter type stops matching
    // the declaration, the spy stays invalid and counts nothing, though the code still compiles.
    QSignalSpy listedAlready(&host, SIGNAL(FilesListedAlready(QList<int>)));
    added.clear();

    // Run in order on one host that lists a.jpg as 0 and b.jpg as 1. Hence A.jpg becomes 2 and
    // c.jpg becomes 3. No c.jpg is ever written, so two spellings of a path must be matched even
    // when there is no file behind them.
    const struct
    {
        const char* name;
        QStringList paths;
        QList<int> added;
        QList<int> pointedOut; // only when nothing was added
    } cases[] = {
        {"the same path", {photo}, {}, Ids({0})},
        {"another spelling", {f + "photos/../photos/./a.jpg"}, {}, Ids({0})},
        {"a link to it", {f + "link.jpg"}, {}, Ids({0})},
        {"two listed photos, each once", {f + "photos/b.jpg", photo, photo}, {}, Ids({1, 0})},
        {"a new photo with a listed one", {photo, f + "photos/A.jpg"}, Ids({2}), {}},
        {"a new photo named twice in one call", {f + "c.jpg", f + "./c.jpg"}, Ids({3}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        added.clear();
        listedAlready.clear();
        host.AddFiles(c.paths);
        // FilesAdded comes once per call even if every path was listed already; its list is then
        // empty. FilesListedAlready comes only when the call added nothing, so a mixed call
        // reports just the new photo.
        ASSERT_EQ(added.count(), 1);
        EXPECT_EQ(SignalIds(added, 0), c.added);
        ASSERT_EQ(listedAlready.count(), c.pointedOut.isEmpty() ? 0 : 1);
        if (!c.pointedOut.isEmpty()) {
            EXPECT_EQ(SignalIds(listedAlready, 0), c.pointedOut);
        }
    }
    EXPECT_EQ(host.GetImageIds(), Ids({0, 1, 2, 3}));
}

// Seeds differ within one call, but the first seed of two calls is the same when both fall in the
// same second. A seed therefore can't serve to tell photos apart.
TEST_F(RecordsTest, CallsWithinOneSecondDrawTheSameSeeds)
{
    // Retried across a second boundary of the clock.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Taken before both calls and compared after them: if the value is unchanged, both calls
        // ran within that one second.
        const std::time_t before = std::time(nullptr);
        host.AddFiles({"x"});
        host.AddFiles({"y"});
        if (std::time(nullptr) != before)
            continue;
        const QList<int> ids = host.GetImageIds();
        EXPECT_EQ(host.GetImageRandomSeed(ids.at(ids.size() - 2)), host.GetImageRandomSeed(ids.last()));
        return;
    }
    FAIL() << "the clock kept changing";
}

// Writing to an id that isn't listed must not create a record for it: id 4 is set twice here and
// the list still holds only 0. Reading it gives an empty name, an empty map and seed 0 rather than
// an error.
TEST_F(RecordsTest, UnknownIdsChangeNothingAndReadAsDefaults)
{
    host.AddFiles({"a.jpg"});
    ImageRecord record;
    record.fileName = "other.jpg";
    record.randomSeed = 7;
    host.SetImageRecord(4, record);
    ParameterMap parameters;
    parameters.insert(SharpenAmount, 3);
    host.SetImageParameters(4, parameters);
    EXPECT_EQ(host.GetImageIds(), Ids({0}));

    const ImageRecord missing = host.GetImageRecord(4);
    EXPECT_TRUE(missing.fileName.isEmpty());
    EXPECT_EQ(missing.randomSeed, 0);
    EXPECT_EQ(missing.parameters, ParameterMap());
    EXPECT_EQ(host.GetImageRandomSeed(4), 0);
}

TEST_F(RecordsTest, ParametersOfAnUnknownPhotoAreTheRunningFiltersCurrentOnes)
{
    host.AddFiles({"a.jpg"});
    EXPECT_EQ(host.GetImageParameters(7), ParameterMap()) << "without a running filter";
    // Creating the filter also sets the global CurrentGeneralFilter, from which the host takes its
    // answer for unknown ids. The filter is released through its own delete function, passed here
    // as the deleter.
    const boost::shared_ptr<IGeneralFilter> bridge(CreateGeneralFilter(&host, 2), GeneralFilter::DeleteGeneralFilter);
    ASSERT_NE(CurrentGeneralFilter, nullptr);
    // Makes the filter's map differ from the empty map of photo 0; with both empty, the comparison
    // below could not tell which one was returned.
    CurrentGeneralFilter->currentParameters.insert(GrainStrength, 42);
    const struct
    {
        int id;
        bool filtersMap;
    } cases[] = {{7, true}, {0, false}};
    for (const auto& c : cases) {
        const ParameterMap answer = host.GetImageParameters(c.id);
        EXPECT_EQ(answer == CurrentGeneralFilter->currentParameters, c.filtersMap) << c.id;
    }
    EXPECT_TRUE(host.GetImageParameters(0).isEmpty()) << "a listed photo answers its own, empty map";
}

// SetImageParameters replaces the map and keeps the seed, while SetImageRecord replaces the
// record's name and seed together. Code that wants to change one field reads the record first, as
// done here.
TEST_F(RecordsTest, SettersReplaceTheirFields)
{
    host.AddFiles({"a.jpg"});
    const int seed = host.GetImageRandomSeed(0);
    ParameterMap parameters;
    parameters.insert(SharpenAmount, 3);
    host.SetImageParameters(0, parameters);
    EXPECT_EQ(host.GetImageParameters(0), parameters);
    EXPECT_EQ(host.GetImageRecord(0).randomSeed, seed);

    ImageRecord record = host.GetImageRecord(0);
    record.fileName = "renamed.jpg";
    record.randomSeed = 99;
    host.SetImageRecord(0, record);
    EXPECT_EQ(host.GetImageRecord(0).fileName, "renamed.jpg");
    EXPECT_EQ(host.GetImageRandomSeed(0), 99);
}

// A setting whose layers name files the render cannot read (a GIF frame, a texture too
// large) is told by the preview's caption, as for a damaged file: setting it, at every
// choice of its preset and every slider step, reads no file and brings no message box, now
// or later.
TEST_F(RecordsTest, LayersTheRenderLeavesOutBringNoMessageBox)
{
    TempFolder folder;
    WritePixelBombJpeg(folder.filePath("huge.jpg"), 9000, 9000);
    const QString gif = folder.writeFile("frame.gif", QByteArray("GIF89a and then some more bytes"));
    host.AddFiles({"photo.jpg"});
    ParameterMap parameters;
    // Fields are separated by *^* and the file's path is the fourth of the ten.
    parameters.insert(MultipleExposureLayers,
                      QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(folder.filePath("huge.jpg")));
    parameters.insert(TextureAndFrameLayers, QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(gif));
    for (int step = 0; step < 3; ++step) {
        // Changes the map at every step, so no call hands over the same settings as the one
        // before.
        parameters.insert(SharpenAmount, step);
        host.SetImageParameters(0, parameters);
    }
    // The order matters: the workers finish first, so anything they posted to this thread is
    // already queued when the events are processed. The other way round, a late report could go
    // unnoticed.
    WorkerPool::Shared().WaitForIdle();
    QCoreApplication::processEvents();
    // Found by object name, and asserted to exist, so that renaming the timer fails the test
    // instead of making the check below pass for nothing.
    const QTimer* report = host.findChild<QTimer*>(QStringLiteral("loadFailureReport"));
    ASSERT_NE(report, nullptr);
    // An empty list of warnings isn't enough, since a running timer would still bring a box after
    // the test had looked.
    EXPECT_FALSE(report->isActive()) << "a message is on its way";
    EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.value(0).toStdString();
}

// The output starts as -7 throughout, so a pair of models the host can't convert shows as values
// left alone. Gray is the plain mean rounded down, written to all four components: (10 + 11 + 13)
// / 3 = 34 / 3 gives 11, and 1 / 3 gives 0. Full CMYK components give white, so here 255 stands
// for no ink.
TEST(HostColorTest, ConvertsBetweenModelsOnlyWhereItKnowsHow)
{
    StandaloneHostAdapter host;
    const short untouched = -7;
    const struct
    {
        const char* name;
        int from;
        short in[4];
        int to;
        short out[4];
    } cases[] = {
        {"same model copies", 1, {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
        {"RGB to gray", 0, {10, 11, 13, 0}, 4, {11, 11, 11, 11}},
        {"RGB to gray rounds down", 0, {0, 0, 1, 0}, 4, {0, 0, 0, 0}},
        {"CMYK all full to RGB", 2, {255, 255, 255, 255}, 0, {255, 255, 255, 255}},
        {"CMYK to RGB", 2, {0, 255, 255, 255}, 0, {0, 255, 255, 255}},
        {"RGB to HSB untouched", 0, {1, 2, 3, 4}, 1, {untouched, untouched, untouched, untouched}},
        {"gray to RGB untouched", 4, {1, 2, 3, 4}, 0, {untouched, untouched, untouched, untouched}},
        {"RGB to CMYK untouched", 0, {1, 2, 3, 4}, 2, {untouched, untouched, untouched, untouched}},
    };
    for (const auto& c : cases) {
        short out[4] = {untouched, untouched, untouched, untouched};
        host.ConvertColor(c.from, c.in, c.to, out);
        EXPECT_EQ(std::vector<short>(out, out + 4), std::vector<short>(c.out, c.out + 4)) << c.name;
    }
}

TEST(HostColorTest, PickingAndTheHostsColours)
{
    RecordingDialogService dialogs;
    StandaloneHostAdapter host;
    int model = 3;
    short values[4] = {10, 20, 30, 40};
    // No answer has been set, so the pick counts as aborted and must leave both model and values
    // as they were. The dialog is still offered the first three values as red, green and blue,
    // although the model is 3.
    EXPECT_EQ(host.PickColor(&model, values), BVResult(BVResult::Aborted));
    EXPECT_EQ(dialogs.pickedFrom, QColor(10, 20, 30));
    EXPECT_EQ(model, 3);
    EXPECT_EQ(std::vector<short>(values, values + 4), std::vector<short>({10, 20, 30, 40}));

    dialogs.answer = Qt::red;
    // An accepted colour comes back as RGB: the model changes from 3 to 0, three components are
    // written and the fourth keeps its 40.
    EXPECT_EQ(host.PickColor(&model, values), BVResult(BVResult::Success));
    EXPECT_EQ(model, 0);
    EXPECT_EQ(std::vector<short>(values, values + 4), std::vector<short>({255, 0, 0, 40}));

    short colour[4] = {1, 1, 1, 9};
    host.GetForegroundColor(&model, colour);
    EXPECT_EQ(std::vector<short>(colour, colour + 4), std::vector<short>({170, 170, 170, 9}));
    // The model is already 0 by now; setting it to 2 shows that the call itself writes 0 back.
    model = 2;
    host.GetBackgroundColor(&model, colour);
    EXPECT_EQ(model, 0);
    EXPECT_EQ(std::vector<short>(colour, colour + 4), std::vector<short>({85, 85, 85, 9}));
}

TEST(HostAnswersTest, StandaloneAnswersAndTheInterfaceCast)
{
    StandaloneHostAdapter host;
    EXPECT_TRUE(host.IsStandalone());
    EXPECT_FALSE(host.SupportsNewLayerOutput() || host.IsFlag25(1) || host.IsFlag27() || host.IsFlag28()
                 || host.IsFlag30() || host.IsFlag35() || host.IsFlag41() || host.HasSelection());
    EXPECT_EQ(host.GetCurrentImageIndex(), -1);
    EXPECT_EQ(host.GetMainWindow(), nullptr);
    EXPECT_EQ(host.GetMainWindowId(), WId(0));
    EXPECT_EQ(host.GetImageRect(), IntRect());
    EXPECT_TRUE(host.GetCurrentFileName().isEmpty());
    EXPECT_FALSE(host.IsAborted());
    IHostAdapter* asInterface = &host;
    EXPECT_EQ(qobject_cast<StandaloneHostAdapter*>(asInterface->GetQObject()), &host);
    // qt_metacast returns a void pointer, so nothing adjusts it afterwards: it must already point
    // at the IHostAdapter part of the object, or the static_cast would yield a wrong address.
    EXPECT_EQ(static_cast<IHostAdapter*>(host.qt_metacast("IHostAdapter")), asInterface);
}

TEST(HostAnswersTest, ProgressAndCancelGoThroughTheMainWindow)
{
    // Stands in for the main window's progress display, keeping each fraction it is given and
    // answering IsAborted from a flag. It and the widget are declared before the host, so the
    // pointers the host receives stay valid until it is destroyed.
    struct Window : ProgressAbortDelegate
    {
        bool IsAborted() override { return cancelRequested; }
        void SetProgress(double fraction) override { shown.push_back(fraction); }
        bool cancelRequested = false;
        std::vector<double> shown;
    } progress;
    QWidget window;
    StandaloneHostAdapter host;
    host.SetProgress(0.25); // before the window exists: nowhere to show it
    host.SetMainWindow(&window, &progress);
    host.SetProgress(0.5);
    // Only 0.5 arrives: the earlier 0.25 was dropped, not kept for the window to show later.
    EXPECT_EQ(progress.shown, std::vector<double>({0.5}));
    EXPECT_FALSE(host.IsAborted());
    progress.cancelRequested = true;
    EXPECT_TRUE(host.IsAborted());
    EXPECT_EQ(host.GetMainWindow(), &window);
    EXPECT_EQ(host.GetMainWindowId(), window.winId());
}

} // namespace
