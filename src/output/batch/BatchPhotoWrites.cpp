#include "output/batch/BatchPhotoWrites.h"

#include <QCoreApplication>
#include <new>

#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "platform/DisplayPath.h"
#include "platform/FileNameRules.h"
#include "threads/RowProgress.h"
#include "threads/WaitServingEvents.h"

namespace {

// Every photo is saved at this JPEG quality.
constexpr float OutputQuality = 0.9f;

QString Text(const char* text)
{
    return QCoreApplication::translate("BatchPhotoWrites", text);
}

// Writes rendered at output as the result of inputPath; the line that says why it could
// not, or an empty one. A failed save names the file it could not write: naming the photo
// would read as if the photo itself had been written over. What the file system refused
// is said as the judge says it before the batch, in plain words. rows: as ImageIO::Save's.
QString WritePhoto(ImageIO& file, const QString& inputPath, const OutputPlace& output,
                   boost::shared_ptr<BVImageBuffer> rendered, const RowProgress* rows)
{
    const QString outputPath = DisplayPath(output.ShownPath());
    try {
        // Handed over: the save lets go of the pixels once they are encoded.
        file.Save(inputPath, output.folder, output.leaf, std::move(rendered), OutputQuality, rows);
        return QString();
    } catch (const ImageIOException& e) {
        if (e.TargetFileSystemError() != 0)
            return Text("Unable to save '%1': %2\n")
                .arg(outputPath, FileWriteSentence(e.TargetFileSystemError(), output.folder.Path(), output.leaf));
        return Text("Unable to save '%1': %2\n").arg(outputPath, e.Message());
    } catch (const std::bad_alloc&) {
        return Text("Unable to save '%1': Ran out of memory.\n").arg(outputPath);
    } catch (...) {
        return Text("Unable to save '%1'. Please verify that it is a valid TIFF image.").arg(outputPath) + '\n';
    }
}

// The rendered pixels as a write is given them: once it has let go of them, letGo is told.
boost::shared_ptr<BVImageBuffer> TellingWhenLetGo(boost::shared_ptr<BVImageBuffer> rendered, WorkEnd letGo)
{
    BVImageBuffer* const pixels = rendered.get();
    return boost::shared_ptr<BVImageBuffer>(pixels, [rendered, letGo](BVImageBuffer*) mutable {
        rendered.reset();
        letGo.Set();
    });
}

// Whether the making of rows ended without all of them: a write waiting for the rest
// gave up for that reason.
bool EndedWithoutAllRows(const RowProgress& rows)
{
    const RowProgress::Outcome end = rows.WaitFor(rows.Rows(), 0);
    return end == RowProgress::Outcome::Failed || end == RowProgress::Outcome::Cancelled;
}

} // namespace

// One write still pending: its photo's place and output file, whether it gave up because
// the render it took its rows from ended without them (set by the write, read once its
// answer is in), and when it let go of the rendered pixels.
struct BatchPhotoWrites::PendingWrite
{
    PhotoWriteBehind writer;
    OutputPlace output;
    int place = -1;
    std::shared_ptr<bool> rowsNeverCame = std::make_shared<bool>(false);
    // Ended once the write holds the rendered pixels no more (encoded, or given up).
    WorkEnd pixelsLetGo;
};

BatchPhotoWrites::BatchPhotoWrites() = default;

BatchPhotoWrites::~BatchPhotoWrites() = default;

BatchPhotoWrites::Outcome BatchPhotoWrites::Write(int place, const boost::shared_ptr<ImageIO>& file,
                                                  const QString& inputPath, const OutputPlace& output,
                                                  const boost::shared_ptr<BVImageBuffer>& rendered, bool writeBehind,
                                                  QString& messages, const std::shared_ptr<const RowProgress>& rows)
{
    // A photo written as it renders leaves the one before to finish its file beside it;
    // any other write comes after all of them.
    const std::size_t keptPending = rows ? 1 : 0;
    while (pending.size() > keptPending)
        FinishOldest(messages);
    if (!writeBehind && !rows)
        return Account(place, WritePhoto(*file, inputPath, output, rendered, nullptr), messages);
    // The photo before has its pixels encoded first: held on beside the render of this
    // one, they would have it map its working memory afresh (a photo's worth more at
    // the batch's peak). What is left of that write (its metadata, the flush to disk, the
    // rename) needs no pixels and goes on beside the render.
    // One file at a time, in the order of the photos: a later file never appears before an
    // earlier one. Both ends are taken before the wait: the events it serves may finish
    // the pending writes, so the list is not looked at again after it.
    WorkEnd before;
    if (!pending.empty()) {
        before = pending.back()->writer.Running();
        const WorkEnd pixelsLetGo = pending.back()->pixelsLetGo;
        WaitServingEvents(pixelsLetGo, {});
    }

    auto entry = std::make_unique<PendingWrite>();
    entry->writer.SetThreadStarter(startThread);
    entry->output = output;
    entry->place = place;
    entry->pixelsLetGo = WorkEnd::Fresh();
    auto write = [file, inputPath, output, pixels = TellingWhenLetGo(rendered, entry->pixelsLetGo), rows, before,
                  rowsNeverCame = entry->rowsNeverCame]() mutable {
        before.Wait();
        const QString failure = WritePhoto(*file, inputPath, output, std::move(pixels), rows.get());
        *rowsNeverCame = !failure.isEmpty() && rows && EndedWithoutAllRows(*rows);
        return failure;
    };
    // A write that waits for rows still to be rendered runs beside the render, never
    // in its place: there it would wait for ever.
    if (rows) {
        if (!entry->writer.StartBeside(std::move(write)))
            return Outcome::Failed;
    } else {
        entry->writer.Start(std::move(write));
    }
    pending.push_back(std::move(entry));
    return Outcome::Pending;
}

BatchPhotoWrites::Outcome BatchPhotoWrites::Finish(QString& messages)
{
    Outcome last = Outcome::Failed;
    while (!pending.empty())
        last = FinishOldest(messages);
    return last;
}

void BatchPhotoWrites::FinishEarlier(QString& messages)
{
    while (pending.size() > 1)
        FinishOldest(messages);
}

void BatchPhotoWrites::Discard(QString& messages, bool cancelled)
{
    FinishEarlier(messages);
    if (pending.empty())
        return;
    const std::unique_ptr<PendingWrite> last = std::move(pending.front());
    pending.pop_front();
    const QString failure = last->writer.Finish();
    // A write whose rows were all made before its render ended wrote its file whole.
    if (failure.isEmpty() || (!cancelled && !*last->rowsNeverCame))
        Account(last->place, failure, messages);
}

bool BatchPhotoWrites::PendingAt(const QString& identity) const
{
    for (const auto& entry : pending)
        if (entry->output.Identity() == identity)
            return true;
    return false;
}

BatchPhotoWrites::Outcome BatchPhotoWrites::FinishOldest(QString& messages)
{
    const std::unique_ptr<PendingWrite> oldest = std::move(pending.front());
    pending.pop_front();
    return Account(oldest->place, oldest->writer.Finish(), messages);
}

BatchPhotoWrites::Outcome BatchPhotoWrites::Account(int place, const QString& failure, QString& messages)
{
    if (!failure.isEmpty()) {
        messages += failure;
        return Outcome::Failed;
    }
    written << place;
    return Outcome::Written;
}
