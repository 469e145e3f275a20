// What the window holds for the photo it shows, judged as it opens: by the work of the photo's
// own setting, and whether it could then be saved at its own size beside it.

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <algorithm>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

#include "filters/CreateFilter.h"
#include "filters/Filter.h"
#include "imaging/io/ImageIO.h"
#include "memory/KeptMemory.h"
#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryLedger.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "output/render/RenderWorkNeed.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"
#include "support/RoomForTest.h"
#include "threads/StartOnThread.h"

namespace {

constexpr int PhotoWidth = 3000;
constexpr int PhotoHeight = 2000;
constexpr std::uint64_t PictureBytes = std::uint64_t(PhotoWidth) * PhotoHeight * 3;

// The window's program with one photo of 3000 x 2000 pixels, not yet shown: a JPEG, or a
// 16-bit TIFF, which the preview is reduced from an 8-bit copy of.
struct ShownPhoto
{
    explicit ShownPhoto(bool sixteenBit = false)
    {
        if (sixteenBit) {
            TestTiffOptions options;
            options.width = PhotoWidth;
            options.height = PhotoHeight;
            options.bitsPerSample = 16;
            options.rowsPerStrip = 64;
            path = sandbox.folders.filePath(QStringLiteral("photo.tif"));
            WriteTestTiff(path, options);
        } else {
            TestJpegOptions options;
            options.width = PhotoWidth;
            options.height = PhotoHeight;
            options.quality = 75;
            path = sandbox.folders.filePath(QStringLiteral("photo.jpg"));
            WriteTestJpeg(path, options);
        }
        host.AddFiles({path});
        id = host.GetImageIds().value(0, -1);
    }

    // Shows the photo, read ahead on a thread of its own as the window does, or in its turn.
    bool Open(bool readAhead)
    {
        if (readAhead) {
            bool ready = false;
            host.ReadImageAhead(id, [&ready] { ready = true; });
            if (!QTest::qWaitFor([&ready] { return ready; }, 60000))
                return false;
        }
        return host.SetCurrentImage(id, true);
    }

    // Waits until the photo's preview pyramid is complete; false where it never was.
    bool WaitForPyramid()
    {
        return QTest::qWaitFor(
            [this] {
                const ImagePyramid& pyramid = host.Pyramid();
                return !pyramid.levels.empty() && pyramid.currentLevel == int(pyramid.levels.size());
            },
            60000);
    }

    StandaloneHostAdapter host{[] { return QByteArray(); }};
    FilterBridgeSandbox sandbox{OmbrelFilterType, &host};
    QString path;
    int id = -1;
};

// A save to a folder of its own that keeps its summary.
class FolderSave : public RenderAndSaveToDiskDelegate
{
public:
    explicit FolderSave(const QString& folder) : RenderAndSaveToDiskDelegate(nullptr, folder, QStringLiteral("_saved"))
    {
    }
    void EndRendering(QString& messages) override
    {
        summary = messages;
        written = WrittenCount();
    }

    QString summary;
    int written = -1;
};

} // namespace

// The photo the window opens is judged by what the window will hold for it with its own
// setting: a blur holds more beside the preview's tile than the film steps alone, and a
// photo read ahead is judged as one read in its turn. Every photo the window opened was
// judged by one figure whatever its setting.
TEST(ShownPhotoMemory, TheOpenIsJudgedByTheWorkOfThePhotosSetting)
{
    ShownPhoto shown;
    const auto setting = [&shown](bool blur) {
        ParameterMap parameters;
        CreateFilter(OmbrelFilterType)->GetDefaultParameters(parameters);
        parameters.insert(ParameterCodes::LensControlEnabled, blur);
        parameters.insert(ParameterCodes::BlurOpacity, blur ? 40.0 : 0.0);
        parameters.insert(ParameterCodes::FrameControlEnabled, false);
        return parameters;
    };
    MemoryNeed judged[2][2];
    for (const bool blur : {false, true}) {
        shown.host.SetImageParameters(shown.id, setting(blur));
        for (const bool readAhead : {false, true}) {
            SCOPED_TRACE(std::string(blur ? "a blur" : "the film steps alone") + (readAhead ? ", read ahead" : ""));
            ASSERT_TRUE(shown.Open(readAhead));
            ASSERT_TRUE(shown.host.CurrentImageIO());
            judged[blur][readAhead] = shown.host.CurrentImageIO()->judgedNeed;
            EXPECT_GE(judged[blur][readAhead].resident, PictureBytes);
        }
        EXPECT_EQ(judged[blur][true].resident, judged[blur][false].resident);
        EXPECT_EQ(judged[blur][true].mapped, judged[blur][false].mapped);
    }
    EXPECT_GT(judged[true][false].resident, judged[false][false].resident);
    EXPECT_GT(judged[true][false].mapped, judged[false][false].mapped);
}

// A photo the window opens but could not save at its own size is told as it opens, in the
// words the save's refusal would give, and one it could save is not: at 1 GB the window
// opened a 100-megapixel photo and no save of it was possible, with no word before the save
// was refused. The window's pictures of the photo give way to its save, so they count as
// room: counted as taken, a photo whose save then succeeded was told as one that could not
// be saved.
TEST(ShownPhotoMemory, APhotoThatCanBeViewedButNotSavedHereIsToldAsItOpens)
{
    // What the open and the save take, and what the preview's work holds beside the save,
    // with room to spare.
    MemoryNeed open;
    MemoryNeed save;
    MemoryNeed beside;
    {
        ShownPhoto shown;
        ASSERT_TRUE(shown.Open(false));
        EXPECT_EQ(shown.host.GetCurrentImageSaveNote(), QString());
        open = shown.host.CurrentImageIO()->judgedNeed;
        const boost::shared_ptr<Filter>& filter = shown.sandbox.Bridge().filter;
        const ParameterMap& setting = shown.sandbox.Current();
        const PhotoWorkNeed::Photo photo{PhotoWidth, PhotoHeight, 1, 0};
        save = RenderWorkNeed::ForBatch(filter, setting, 0)(photo);
        beside = RenderWorkNeed::BesideWindow(filter, setting, StandaloneHostAdapter::PreviewEdge())(photo);
    }
    // The test's room counts both kinds alike: the larger, the address space, decides.
    ASSERT_GE(save.mapped, save.resident);
    ASSERT_GE(open.mapped, open.resident);
    ASSERT_GE(beside.mapped, beside.resident);
    ASSERT_GT(beside.mapped, 0u);
    // Room for the save beside the preview's work once the photo shown has given way, but
    // not beside the photo too; and room for the open, but not for the save beside the
    // preview's work.
    const std::uint64_t onceLent = save.mapped + beside.mapped + (std::uint64_t(1) << 20);
    ASSERT_GE(onceLent, open.mapped) << "the open takes more than the save beside the preview's work";
    ASSERT_LT(onceLent, save.mapped + beside.mapped + PictureBytes);
    const std::uint64_t withoutPreview = std::max(open.mapped, save.mapped + beside.mapped / 2);
    ASSERT_LT(withoutPreview, save.mapped + beside.mapped) << "the open takes as much as the save beside the preview";
    const struct
    {
        const char* name;
        std::uint64_t room;
        bool told;
    } cases[] = {
        {"room for the save beside the photo shown and the preview's work",
         save.mapped + PictureBytes + beside.mapped + (std::uint64_t(1) << 20), false},
        {"room for the save beside the preview's work once the photo shown gives way", onceLent, false},
        {"room for the photo shown, not for its save beside the preview's work", withoutPreview, true},
    };
    for (const bool readAhead : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (readAhead ? ", read ahead" : ""));
            ShownPhoto shown;
            const RoomForTest room(c.room);
            ASSERT_TRUE(shown.Open(readAhead));
            // The room left with the photo shown, and what its picture holds again as it gives way.
            const boost::shared_ptr<BVImageBuffer> pixels = shown.host.CurrentPhotoPixels(shown.id);
            ASSERT_TRUE(pixels);
            const std::uint64_t spare =
                c.room - PictureBytes + std::uint64_t(pixels->rowBytes) * std::uint64_t(pixels->bounds.Height());
            const QString expected =
                c.told ? QStringLiteral("'%1' can be viewed, but not saved at its full size here: %2")
                             .arg(shown.path,
                                  PhotoMemoryBudget::RefusalSentence(PhotoWidth, PhotoHeight, save.resident,
                                                                     spare - std::min(spare, beside.resident),
                                                                     PhotoMemoryBudget::Limit::SystemMemory,
                                                                     PhotoMemoryBudget::Work::Batch))
                       : QString();
            EXPECT_EQ(shown.host.GetCurrentImageSaveNote().toStdString(), expected.toStdString());
            EXPECT_TRUE(shown.sandbox.dialogs.warnings.isEmpty());
        }
    }
}

// Weighing the save of the photo shown, once the preview has rendered a new setting, only
// asks: the preview's reduced levels count as room, as they give way to the save itself,
// and stay. Each weighing that found the room short had them given back, to be built again
// for every setting the user tried while only looking.
TEST(ShownPhotoMemory, WeighingTheSaveLeavesThePreviewsLevelsInPlace)
{
    ShownPhoto shown;
    ASSERT_TRUE(shown.Open(false));
    ASSERT_TRUE(shown.WaitForPyramid());
    const ImagePyramid& pyramid = shown.host.Pyramid();
    ASSERT_GT(pyramid.levels.size(), 1u);
    ASSERT_EQ(shown.host.GetCurrentImageSaveNote(), QString());
    // Room for the window's pictures, not for a save beside them.
    const RoomForTest room(PictureBytes);

    bool changed = false;
    shown.host.WeighCurrentImageSave([&changed] { changed = true; });
    WaitForWorksOnThreads();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(changed);
    EXPECT_TRUE(shown.host.GetCurrentImageSaveNote().startsWith("'" + shown.path + "' can be viewed"))
        << shown.host.GetCurrentImageSaveNote().toStdString();
    EXPECT_FALSE(pyramid.LevelsGivenBack());
    for (std::size_t level = 0; level < pyramid.levels.size(); ++level)
        EXPECT_TRUE(pyramid.levels[level]) << "level " << level << " was given back";
}

// The word after a new setting stands exactly where the save would not fit: its need and
// what the preview's work adds beside it, against the room, the window's pictures of the
// photo and what is kept for reuse (all of which give way to the save), each counted once.
TEST(ShownPhotoMemory, TheWordStandsWhereTheSaveBesideThePreviewNoLongerFits)
{
    const struct
    {
        const char* name;
        std::uint64_t less;
        bool told;
    } cases[] = {
        {"room exactly for the save beside the preview's work", 0, false},
        {"a byte less", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownPhoto shown;
        ASSERT_TRUE(shown.Open(false));
        ASSERT_TRUE(shown.WaitForPyramid());
        WaitForWorksOnThreads();
        const PhotoWorkNeed::Photo photo{PhotoWidth, PhotoHeight, 1, 0};
        const boost::shared_ptr<Filter>& filter = shown.sandbox.Bridge().filter;
        const MemoryNeed save = RenderWorkNeed::ForBatch(filter, shown.sandbox.Current(), 0)(photo);
        const MemoryNeed beside =
            RenderWorkNeed::BesideWindow(filter, shown.sandbox.Current(), StandaloneHostAdapter::PreviewEdge())(photo);
        const boost::shared_ptr<BVImageBuffer> pixels = shown.host.CurrentPhotoPixels(shown.id);
        ASSERT_TRUE(pixels);
        const std::uint64_t lent = std::uint64_t(pixels->rowBytes) * std::uint64_t(pixels->bounds.Height());
        const std::uint64_t kept = KeptMemory::Keeping().mapped;
        // The test's room counts both kinds alike: the larger, the address space, decides.
        ASSERT_GE(save.mapped + beside.mapped, save.resident + beside.resident);
        ASSERT_GT(save.mapped + beside.mapped, lent + kept + c.less);
        const RoomForTest room(save.mapped + beside.mapped - lent - kept - c.less);

        bool changed = false;
        shown.host.WeighCurrentImageSave([&changed] { changed = true; });
        WaitForWorksOnThreads();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(changed, c.told);
        EXPECT_EQ(shown.host.GetCurrentImageSaveNote().startsWith("'" + shown.path + "' can be viewed"), c.told)
            << shown.host.GetCurrentImageSaveNote().toStdString();
    }
}

// What the window keeps for the photo it shows gives way to a save that would not fit
// beside it, and the photo comes back once the save has ended: the window's picture of the
// photo counted against the limit as the save was judged, and a photo the window had opened
// was refused its save at its own size. Where the save fits beside it, the picture stays.
TEST(ShownPhotoMemory, ThePhotoShownGivesWayToASaveThatWouldNotFitBesideIt)
{
    MemoryNeed open;
    MemoryNeed save;
    {
        ShownPhoto shown;
        ASSERT_TRUE(shown.Open(false));
        open = shown.host.CurrentImageIO()->judgedNeed;
        const PhotoWorkNeed::Photo photo{PhotoWidth, PhotoHeight, 1, 0};
        save = RenderWorkNeed::ForBatch(shown.sandbox.Bridge().filter, shown.sandbox.Current(), 0)(photo);
    }
    // The test's room counts both kinds alike: the larger, the address space, decides.
    ASSERT_GE(save.mapped, save.resident);
    ASSERT_GE(open.mapped, open.resident);
    ASSERT_LT(open.mapped, save.mapped - PictureBytes / 2) << "no room opens the photo but not its save";
    const struct
    {
        const char* name;
        std::uint64_t room;
        bool saved;
        bool pictureStays;
    } cases[] = {
        {"room for the save beside the photo shown", save.mapped + PictureBytes + (std::uint64_t(1) << 20), true,
         true},
        {"room for the save once the photo shown gives way", save.mapped + PictureBytes / 2, true, false},
        {"room for the save not even then", save.mapped - PictureBytes / 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownPhoto shown;
        const RoomForTest room(c.room);
        shown.host.SetImageParameters(shown.id, shown.sandbox.Current());
        ASSERT_TRUE(shown.Open(true));
        boost::shared_ptr<BVImageBuffer> before = shown.host.CurrentPhotoPixels(shown.id);
        ASSERT_TRUE(before);
        const boost::weak_ptr<BVImageBuffer> shownBefore = before;
        const IntRect bounds = before->bounds;
        before.reset();
        ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.host.Pyramid().IsRunning(); }, 60000));

        const QString folder = shown.sandbox.folders.filePath(QStringLiteral("saved"));
        ASSERT_TRUE(QDir().mkpath(folder));
        FolderSave delegate(folder);
        RenderAndSaveToDisk(&shown.host, &delegate, {shown.id}, OmbrelFilterType);
        EXPECT_EQ(delegate.written, c.saved ? 1 : 0) << delegate.summary.toStdString();
        EXPECT_EQ(delegate.summary.contains(QStringLiteral("Unable to save")), !c.saved)
            << delegate.summary.toStdString();
        EXPECT_EQ(!shownBefore.expired(), c.pictureStays);

        // The photo shown comes back, read again where it gave way, and its preview pyramid
        // with it; meanwhile the window still tells its size.
        EXPECT_EQ(shown.host.GetImageRect(), bounds);
        EXPECT_EQ(shown.host.GetCurrentImageIndex(), shown.id);
        ASSERT_TRUE(QTest::qWaitFor(
            [&shown] {
                const ImagePyramid& pyramid = shown.host.Pyramid();
                return shown.host.CurrentPhotoPixels(shown.id) && !pyramid.levels.empty()
                       && pyramid.currentLevel == int(pyramid.levels.size());
            },
            60000));
        EXPECT_EQ(shown.host.CurrentPhotoPixels(shown.id)->bounds, bounds);
        EXPECT_EQ(shown.host.Pyramid().levels.at(0)->Bounds(), bounds);
        EXPECT_EQ(shown.host.GetImageRect(), bounds);
        EXPECT_TRUE(shown.sandbox.dialogs.warnings.isEmpty());
    }
}

// While a save runs, the preview still has the photo's size and draws from the pyramid's
// reduced levels that are left, never from pictures gone; pictures that gave way meanwhile are read again once it has ended, and
// those that did not are handed back as they were.
TEST(ShownPhotoMemory, ThePreviewDrawsFromWhatIsLeftWhileThePhotoIsLent)
{
    for (const bool sixteenBit : {false, true})
    for (const bool givesWay : {false, true}) {
        SCOPED_TRACE(std::string(sixteenBit ? "16 bits" : "8 bits")
                     + (givesWay ? ", the pictures give way" : ", the pictures stay"));
        ShownPhoto shown(sixteenBit);
        ASSERT_TRUE(shown.Open(true));
        ASSERT_TRUE(shown.WaitForPyramid());
        const boost::weak_ptr<BVImageBuffer> photo = shown.host.CurrentPhotoPixels(shown.id);
        const boost::weak_ptr<Image<unsigned char>> eightBit = shown.host.Pyramid().levels.at(0);
        ASSERT_FALSE(photo.expired());
        const IntRect bounds = shown.host.GetImageRect();
        const int depth = sixteenBit ? 2 : 1;
        ASSERT_EQ(shown.host.GetBytesPerChannel(), depth);

        shown.host.SaveBegins();
        if (givesWay)
            KeptMemory::GiveBack();
        EXPECT_EQ(photo.expired(), givesWay);
        EXPECT_EQ(eightBit.expired(), givesWay);
        EXPECT_FALSE(shown.host.CurrentPhotoPixels(shown.id));
        EXPECT_EQ(shown.host.GetImageRect(), bounds);
        EXPECT_EQ(shown.host.GetBytesPerChannel(), depth);
        // Asked for the whole photo, the largest level left stands in for it; where the
        // reduced levels gave way too, the preview is told that nothing can be drawn yet.
        const BVResult drawn = givesWay ? BVResult::Failed : BVResult::Success;
        for (const int reduction : {10, 1}) {
            const IntPoint size(PhotoWidth / reduction, PhotoHeight / reduction);
            Image<unsigned char> scaled(shown.host.GetPixelLayout(nullptr), IntRect(0, 0, size.x, size.y));
            EXPECT_EQ(shown.host.GetScaledImage(scaled, size, 1), drawn) << "reduced " << reduction << " times";
        }

        shown.host.SaveEnded();
        ASSERT_TRUE(QTest::qWaitFor([&shown] { return bool(shown.host.CurrentPhotoPixels(shown.id)); }, 60000));
        EXPECT_EQ(shown.host.CurrentPhotoPixels(shown.id) == photo.lock(), !givesWay);
        EXPECT_EQ(shown.host.CurrentPhotoPixels(shown.id)->bounds, bounds);
        EXPECT_EQ(shown.host.GetBytesPerChannel(), depth);
        ASSERT_TRUE(shown.WaitForPyramid());
        ASSERT_TRUE(shown.host.Pyramid().levels.at(0));
        EXPECT_EQ(shown.host.Pyramid().levels.at(0)->Bounds(), bounds);
        EXPECT_TRUE(shown.sandbox.dialogs.warnings.isEmpty());
    }
}

// A photo read ahead for the window and not taken once it had arrived (the window that
// asked for it went) goes as a save begins: it held a whole photo beside the save's.
TEST(ShownPhotoMemory, APhotoReadAheadThatNobodyTookGoesAsASaveBegins)
{
    ShownPhoto shown;
    const std::uint64_t heldBefore = PhotoMemoryLedger::Process().Held();
    bool ready = false;
    shown.host.ReadImageAhead(shown.id, [&ready] { ready = true; });
    ASSERT_TRUE(QTest::qWaitFor([&ready] { return ready; }, 60000));
    ASSERT_GE(PhotoMemoryLedger::Process().Held(), heldBefore + PictureBytes);

    shown.host.SaveBegins();
    EXPECT_LT(PhotoMemoryLedger::Process().Held(), heldBefore + PictureBytes);
    shown.host.SaveEnded();
    // Shown later all the same, read in its turn.
    ASSERT_TRUE(shown.host.SetCurrentImage(shown.id, true));
    EXPECT_EQ(shown.host.GetImageRect(), IntRect(0, 0, PhotoWidth, PhotoHeight));
}

// The save of the photo shown is weighed again, in the background, for the setting the user
// has come to, and a weighing tells only of the photo and setting it was asked for: one that
// ends after another photo was shown, or after the setting changed again, is dropped. It was
// weighed only as the photo opened.
TEST(ShownPhotoMemory, TheSaveIsWeighedAgainForTheSettingShownAndForNothingElse)
{
    // What happens before the weighing asked for has ended.
    enum Meanwhile { Nothing, AnotherPhoto, AnotherSetting };
    const struct
    {
        const char* name;
        Meanwhile meanwhile;
        bool told;
    } cases[] = {
        {"nothing", Nothing, true},
        {"another photo shown", AnotherPhoto, false},
        {"the setting changed again", AnotherSetting, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownPhoto shown;
        const int small = shown.sandbox.AddPhotos(1).value(0, -1);
        ASSERT_TRUE(shown.Open(false));
        ASSERT_EQ(shown.host.GetCurrentImageSaveNote(), QString());
        // Room for the small photo and its save, not for the large one's save.
        const boost::shared_ptr<Filter>& filter = shown.sandbox.Bridge().filter;
        const ParameterMap& setting = shown.sandbox.Current();
        const int edge = StandaloneHostAdapter::PreviewEdge();
        const auto whole = [&](int width, int height) {
            const PhotoWorkNeed::Photo photo{width, height, 1, 0};
            return RenderWorkNeed::ForBatch(filter, setting, 0)(photo).mapped
                   + RenderWorkNeed::BesideWindow(filter, setting, edge)(photo).mapped;
        };
        const std::uint64_t smallWhole = whole(32, 16) + (std::uint64_t(4) << 20);
        ASSERT_LT(smallWhole, whole(PhotoWidth, PhotoHeight)) << "the photos weigh alike";
        const RoomForTest room(smallWhole);

        bool changed = false;
        shown.host.WeighCurrentImageSave([&changed] { changed = true; });
        if (c.meanwhile == AnotherPhoto) {
            ASSERT_TRUE(shown.host.SetCurrentImage(small, true));
        }
        if (c.meanwhile == AnotherSetting) {
            ParameterMap& current = shown.sandbox.Current();
            current.insert(ParameterCodes::FrameControlEnabled, !current.value(ParameterCodes::FrameControlEnabled).toBool());
        }
        // Its result is in the event queue once its thread has ended.
        WaitForWorksOnThreads();
        QCoreApplication::sendPostedEvents();
        const QString note = shown.host.GetCurrentImageSaveNote();
        EXPECT_EQ(changed, c.told);
        if (c.told) {
            EXPECT_TRUE(note.startsWith("'" + shown.path + "' can be viewed, but not saved at its full size here: "))
                << note.toStdString();
        } else {
            EXPECT_EQ(note.toStdString(), "");
        }
        // The setting come to is weighed in its turn.
        if (c.meanwhile == AnotherSetting) {
            shown.host.WeighCurrentImageSave([&changed] { changed = true; });
            ASSERT_TRUE(QTest::qWaitFor([&changed] { return changed; }, 30000))
                << "the setting come to was never weighed";
            EXPECT_TRUE(shown.host.GetCurrentImageSaveNote().startsWith("'" + shown.path + "' can be viewed"));
        }
    }
}
