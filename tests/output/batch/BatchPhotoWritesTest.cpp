#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <atomic>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "imaging/io/ImageIO.h"
#include "output/batch/BatchPhotoWrites.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "threads/RowProgress.h"

namespace {

using Outcome = BatchPhotoWrites::Outcome;

boost::shared_ptr<BVImageBuffer> RenderedGrey(unsigned char grey)
{
    auto rendered = boost::make_shared<BVImageBuffer>(0, 0, 64, 32, 1, 3);
    for (int y = 0; y < 32; ++y)
        std::memset(rendered->PixelAddress(0, y), grey, 64 * 3);
    return rendered;
}

// A 64 x 32 photo written at path, as the batch reads it: its metadata goes with each write.
boost::shared_ptr<ImageIO> LoadedPhoto(const QString& path)
{
    TestJpegOptions options;
    options.width = 64;
    options.height = 32;
    WriteTestJpeg(path, options);
    const auto file = boost::make_shared<ImageIO>();
    file->Load(path);
    return file;
}

// A photo written as it renders begins only once the photo written before it has let go of
// its pixels: held beside the new render, they would add a photo's worth to the batch's
// peak. Here the write before is held before it begins until an event lets it go, which
// only a wait that serves events handles.
TEST(BatchPhotoWritesTest, APhotoWrittenAsItRendersBeginsOnceTheOneBeforeHasLetGoOfItsPixels)
{
    TempFolder folder;
    const QString input = folder.filePath("photo.jpg");
    const boost::shared_ptr<ImageIO> file = LoadedPhoto(input);
    const OpenFolder outputs(folder.path());

    BatchPhotoWrites writes;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> started{0};
    std::atomic<bool> heldToItsEnd{false};
    writes.SetThreadStarter([&started, &heldToItsEnd, released](std::function<void()> body) {
        const bool first = started++ == 0;
        std::thread([first, released, &heldToItsEnd, body = std::move(body)] {
            if (first && released.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
                heldToItsEnd = true;
            body();
        }).detach();
    });
    QString messages;

    boost::shared_ptr<BVImageBuffer> first = RenderedGrey(60);
    const boost::weak_ptr<BVImageBuffer> firstPixels = first;
    const auto firstRows = std::make_shared<RowProgress>(32);
    firstRows->CompleteAll();
    ASSERT_EQ(writes.Write(0, file, input, OutputPlace(outputs, "first.jpg"), first, true, messages, firstRows),
              Outcome::Pending);
    first.reset();
    QTimer::singleShot(0, [&release] { release.set_value(); });
    // Not yet rendered: its write waits for its rows.
    const auto secondRows = std::make_shared<RowProgress>(32);
    ASSERT_EQ(writes.Write(1, file, input, OutputPlace(outputs, "second.jpg"), RenderedGrey(200), true, messages,
                           secondRows),
              Outcome::Pending);

    EXPECT_TRUE(firstPixels.expired()) << "the next photo began beside the pixels of the one before";
    EXPECT_FALSE(heldToItsEnd) << "the wait for the photo before served no events";
    secondRows->CompleteAll();
    EXPECT_EQ(writes.Finish(messages), Outcome::Written);
    EXPECT_EQ(messages.toStdString(), "");
    EXPECT_EQ(writes.Written(), QList<int>({0, 1}));
    EXPECT_TRUE(QFile::exists(folder.filePath("first.jpg")));
    EXPECT_TRUE(QFile::exists(folder.filePath("second.jpg")));
}

} // namespace
