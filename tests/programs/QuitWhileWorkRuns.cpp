// A program that returns from main while work it started on another thread still runs, as
// the program does when it quits during a thumbnail read: a photo read and resampled to a
// thumbnail. Its second read is held until the program's end has destroyed every object
// made after its first read began (the first read makes those the reads share: the
// resampling filters, the decoder's and the pixels' memory), and only then reads. Whatever it uses must still be there: run under valgrind, or built with the
// address sanitizer, it shows what was used after it went. Never installed.
//   ombrel_quit_while_work_runs PHOTO
// Exits 0 once the first read has made its thumbnail; 1 when it could not, 2 on bad use.
#include <QFile>
#include <QString>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "memory/JpegWorkingMemory.h"
#include "imaging/io/ImageIO.h"
#include "memory/PixelMemoryPool.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/Image.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "threads/StartOnThread.h"

namespace {

// Holds those who wait for it until it is opened.
class Gate
{
public:
    void Open()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// Never destroyed: it is opened as the program ends.
Gate& SecondRead()
{
    static Gate* const gate = new Gate;
    return *gate;
}

void LetTheSecondReadGoOn()
{
    SecondRead().Open();
}

// Reads the photo (of at most 2000 pixels across) whole, in sessions that keep the
// decoder's and the pixels' memory for the next read, as a batch does, and resamples it
// into a thumbnail for a box of 100 pixels.
void MakeThumbnail(const QString& photo)
{
    const JpegWorkingMemory::Session decoderMemory;
    const PixelMemoryPool::Session pixelMemory(std::size_t(64) << 20);
    ImageIO read;
    read.LoadReduced(photo, 2000);
    const PixelLayout layout{PixelLayout::AnyColourModel, read.pixels->channels, false, 1, 1, read.pixels->channels};
    const Image<unsigned char> pixels(layout, *read.pixels);
    Image<unsigned char> thumbnail(layout, IntRect(0, 0, 90, 68));
    ImageResize::ResizeImage(thumbnail, pixels, pixels.Bounds(), thumbnail.Bounds(), ResizeMethod::LanczosLobe);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PHOTO\n", argv[0]);
        return 2;
    }
    const QString photo = QFile::decodeName(argv[1]);
    Gate firstRead;
    Pending<void> first = StartOnThread([&firstRead, photo] {
        firstRead.Wait();
        MakeThumbnail(photo);
    });
    // The work started above has put its wait for the works still running at the program's
    // end in place. Run just before that wait, after every object made from here on (by the
    // first read among them) has been destroyed.
    std::atexit(LetTheSecondReadGoOn);
    firstRead.Open();
    try {
        first.Take();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the first read failed: %s\n", e.what());
        return 1;
    }
    // Let go of unanswered, as a window that closes lets go of a thumbnail being read.
    StartOnThread([photo] {
        SecondRead().Wait();
        MakeThumbnail(photo);
    });
    return 0;
}
