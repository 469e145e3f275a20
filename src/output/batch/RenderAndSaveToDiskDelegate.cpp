#include "output/batch/RenderAndSaveToDiskDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <new>
#include <stdexcept>
#include <utility>

#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "output/batch/TerminationRequest.h"
#include "output/host/IHostAdapter.h"
#include "output/host/ImageRecord.h"
#include "output/render/RenderWorkNeed.h"
#include "platform/SameFile.h"
#include "threads/RowProgress.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("RenderAndSaveToDiskDelegate", text);
}

} // namespace

RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate(ProgressAbortDelegate* forwardTo,
                                                         const QString& outputFolder, const QString& suffix)
    : forwardTo(forwardTo), outputFolder(outputFolder), suffix(suffix), imageFile(boost::make_shared<ImageIO>()),
      outputs([this](const QString& input, int number) { return GetOutputPlace(input, number); })
{
    nextPhoto.SetWorkNeed([this](const QString& path) { return WorkNeedOf(path); });
}

RenderAndSaveToDiskDelegate::~RenderAndSaveToDiskDelegate() = default;

bool RenderAndSaveToDiskDelegate::IsAborted()
{
    return TerminationRequest::IsRequested() || (forwardTo && forwardTo->IsAborted());
}

void RenderAndSaveToDiskDelegate::SetProgress(double fraction)
{
    if (forwardTo)
        forwardTo->SetProgress(fraction);
}

bool RenderAndSaveToDiskDelegate::BeginRendering(const QStringList& files)
{
    fileCount = files.size();
    writes.Begin();
    nextPhoto.Drop([this] { return IsAborted(); });
    outputs.Plan(files);
    QList<FileVersion> expected;
    if (host && batchIds.size() == files.size()) {
        for (const int id : qAsConst(batchIds))
            expected << host->GetImageRecord(id).fileVersion;
    }
    versions.Begin(files, expected);
    return true;
}

QList<int> RenderAndSaveToDiskDelegate::WrittenPhotoIds() const
{
    QList<int> ids;
    for (const int place : writes.Written()) {
        if (place >= 0 && place < batchIds.size())
            ids << batchIds.at(place);
    }
    return ids;
}

QStringList RenderAndSaveToDiskDelegate::UnwrittenFiles() const
{
    QStringList unwritten;
    const QStringList& files = versions.Files();
    for (int place = 0; place < files.size(); ++place) {
        if (!writes.Written().contains(place))
            unwritten << files.at(place);
    }
    return unwritten;
}

QString RenderAndSaveToDiskDelegate::OutputVerb() const
{
    return Text("save");
}

bool RenderAndSaveToDiskDelegate::ReadAsExpected(QString& failure) const
{
    // Compared with the file the pixels were decoded from, not with a look at the path.
    if (versions.ReadAsExpected(currentIndex, currentInputPath, imageFile->fileVersion))
        return true;
    failure = LeftOutLine();
    return false;
}

bool RenderAndSaveToDiskDelegate::LastBatchTookEveryPhoto() const
{
    return host && versions.Files().size() == host->GetImageCount();
}

void RenderAndSaveToDiskDelegate::BeginFile(int index, const QString& path, const ParameterMap& parameters)
{
    currentIndex = index;
    currentInputPath = path;
    currentParameters = parameters;
    renderLeftOut.clear();
    claimedIndex = -1;
    currentPlace = OutputPlace();
    currentOutputPath.clear();
}

void RenderAndSaveToDiskDelegate::LoadImage(boost::shared_ptr<BVImageBuffer>& pixels, QString& messages,
                                            PixelLayout& layout, IntRect& filterRect, IntRect& imageRect,
                                            IntRect& inputBoundsRect)
{
    pixels.reset();
    // The photo before lets go of its pixels first, whatever became of it (a dialog's own
    // save may not have come here): the photo read ahead may be waiting for their memory.
    LetGoOfPhotoPixels();
    readNoteLines.clear();
    layout = PixelLayout{PixelLayout::AnyColourModel, 0, false, 1, 1, 0};
    filterRect = imageRect = inputBoundsRect = IntRect();
    // A photo read while its own result is still being written over it would be read as
    // it was before.
    if (writes.PendingAt(EntryIdentity(currentInputPath)))
        FinishSaving(messages);
    if (versions.IsLeftOut(currentIndex)) {
        FinishSaving(messages);
        messages += LeftOutLine();
        ReadNextPhotoAhead();
        return;
    }
    // Where its result goes is settled before any work is done for the photo: one that
    // cannot be saved is not loaded or rendered.
    QString claimLine;
    ClaimCurrentPlace(claimLine);
    if (!claimLine.isEmpty()) {
        // The lines stay in the order of the photos.
        FinishSaving(messages);
        messages += claimLine;
    }
    if (!currentPlace.IsSet()) {
        ReadNextPhotoAhead();
        return;
    }
    QString failure;
    if (!LoadCurrentPhoto(failure, messages)) {
        // Cancelled: no pixels and no line, and nothing more is read.
        return;
    }
    if (failure.isEmpty() && !ReadAsExpected(failure)) {
        LetGoOfPhotoPixels();
        nextPhoto.StopDecoding([this] { return IsAborted(); });
    }
    if (failure.isEmpty()) {
        layout = host->GetPixelLayout(imageFile->pixels);
        filterRect = imageRect = inputBoundsRect = imageFile->pixels->bounds;
        pixels = imageFile->pixels;
        if (!imageFile->pictureNote.isEmpty())
            readNoteLines = Text("'%1' %2.\n").arg(ShownInput(), imageFile->pictureNote);
        if (!imageFile->metadataRefused.isEmpty())
            readNoteLines += Text("Some of the metadata of '%1' was left out: %2.\n")
                                 .arg(ShownInput(), imageFile->metadataRefused);
        if (!readNoteLines.isEmpty()) {
            FinishSaving(messages);
            messages += readNoteLines;
        }
    } else {
        // The lines stay in the order of the photos.
        FinishSaving(messages);
        messages += failure;
    }
    ReadNextPhotoAhead();
}

void RenderAndSaveToDiskDelegate::LetGoOfPhotoPixels()
{
    // Looked at first: a write behind may be using the object (never its pixels).
    if (imageFile->pixels)
        imageFile->pixels.reset();
}

bool RenderAndSaveToDiskDelegate::LoadCurrentPhoto(QString& failure, QString& messages)
{
    // Every read runs on a thread of its own while this one serves the dialog's events; a
    // cancel stops it.
    const PhotoReadAhead::Aborted aborted = [this] { return IsAborted(); };
    try {
        if (!host)
            throw std::logic_error("no host describes the photo's pixels");
        nextPhoto.HandOverOpened(pixelsAsTheyDecode);
        boost::shared_ptr<ImageIO> read;
        try {
            read = nextPhoto.Take(currentInputPath, aborted);
        } catch (const ImageIOException& e) {
            // Read ahead, the photo was judged beside the memory the photo before took to
            // render and still takes to be written: it is judged again alone, once that write
            // is done, and refused only if it does not fit then.
            if (e.ReadCause() != ImageIOException::Cause::Memory)
                throw;
            FinishSaving(messages);
        }
        if (!read)
            read = nextPhoto.Read(currentInputPath, aborted);
        // A new file object each time: the photo written behind still needs the one it
        // was read with.
        imageFile = read;
        return true;
    } catch (const ImageIOException& e) {
        // A photo refused for want of memory was read well enough to be judged: what could
        // not be done is its save here, and the file is as good as before.
        failure = e.ReadCause() == ImageIOException::Cause::Memory
                      ? Text("Unable to save '%1': %2\n").arg(ShownInput(), e.Message())
                      : Text("Unable to load '%1': %2\n").arg(ShownInput(), e.Message());
    } catch (const std::bad_alloc&) {
        failure = Text("Unable to save '%1': Ran out of memory.\n").arg(ShownInput());
    } catch (...) {
        failure = Text("Unable to load '%1'. Please verify that it is a valid TIFF image.\n").arg(ShownInput());
    }
    // A read that failed as the user cancelled was stopped, or is no longer wanted.
    return !IsAborted();
}

PhotoWorkNeed::Of RenderAndSaveToDiskDelegate::WorkNeedOf(const QString& path)
{
    if (!renderFilter)
        return {};
    // The photo being loaded has its parameters from BeginFile; one read ahead, its record's.
    if (path == currentInputPath)
        return RenderWorkNeed::ForBatch(renderFilter, currentParameters, GetOutputSize());
    const int place = versions.Files().indexOf(path);
    if (!host || place < 0 || place >= batchIds.size())
        return {};
    return RenderWorkNeed::ForBatch(renderFilter, host->GetImageRecord(batchIds.at(place)).parameters,
                                    GetOutputSize());
}

void RenderAndSaveToDiskDelegate::ReadNextPhotoAhead()
{
    const int next = currentIndex + 1;
    if (next >= 0 && next < versions.Files().size())
        nextPhoto.Start(versions.Files().at(next), [this] { return IsAborted(); });
}

std::shared_ptr<const RowProgress> RenderAndSaveToDiskDelegate::DecodedRows() const
{
    return imageFile && imageFile->pixels ? imageFile->decodedRows : nullptr;
}

std::shared_ptr<WorkShare> RenderAndSaveToDiskDelegate::TakeWorkShare()
{
    return imageFile ? std::exchange(imageFile->workShare, nullptr) : nullptr;
}

int RenderAndSaveToDiskDelegate::GetOutputSize()
{
    return 0;
}

bool RenderAndSaveToDiskDelegate::StartSavingAsRendered(const boost::shared_ptr<BVImageBuffer>& destination,
                                                        const std::shared_ptr<RowProgress>& rows, QString& messages)
{
    if (!writeBehind || !destination || !rows || claimedIndex != currentIndex || !currentPlace.IsSet())
        return false;
    // The photo before may still be being written: this one renders meanwhile, and its
    // save accounts for that photo first.
    if (writes.Write(currentIndex, imageFile, currentInputPath, currentPlace, destination, true, messages, rows)
        != BatchPhotoWrites::Outcome::Pending)
        return false;
    savingAsRendered = currentIndex;
    return true;
}

RenderAndSaveToDiskDelegate::SaveOutcome
RenderAndSaveToDiskDelegate::SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                                       QString& messages)
{
    // The render is done with the pixels the photo was read with, whatever came of it; the
    // write needs the photo's metadata alone. Held on, they would keep a photo-sized buffer
    // alive while the next photo renders, or after the batch.
    LetGoOfPhotoPixels();
    const bool savedAsRendered = savingAsRendered == currentIndex && writes.Pending();
    savingAsRendered = -1;
    // The photo before is accounted for first: its line comes before this one's.
    if (!savedAsRendered)
        FinishSaving(messages);
    else if (result == BVResult::Success)
        writes.FinishEarlier(messages);
    else
        // Its write ended without a file once the render did; the render's line says why,
        // after the write's own reason where it had failed first.
        writes.Discard(messages, result == BVResult::Aborted);
    // Its decoding is of no more use, if it still runs.
    if (result != BVResult::Success)
        nextPhoto.StopDecoding([this] { return IsAborted(); });
    switch (result.Code()) {
    case BVResult::Success:
        break;
    case BVResult::Failed:
        // A photo whose decoding failed as it rendered is told as one that could not be
        // read; one saved with every layer its setting asks for, or not at all.
        if (imageFile->decodedRows
            && imageFile->decodedRows->WaitFor(imageFile->decodedRows->Rows(), 0) == RowProgress::Outcome::Failed)
            messages += Text("Unable to load '%1': %2\n").arg(ShownInput(), imageFile->decodedRows->Why());
        else if (!renderLeftOut.isEmpty())
            messages += Text("Unable to save '%1' with every layer of its setting: %2.\n")
                            .arg(ShownInput(), renderLeftOut.join(QStringLiteral("; ")));
        else
            messages += Text("Failed rendering '%1' due to unknown error.").arg(ShownInput()) + '\n';
        return SaveOutcome::Failed;
    case BVResult::OutOfMemory:
        messages += Text("Ran out of memory while rendering '%1'.").arg(ShownInput()) + '\n';
        return SaveOutcome::Failed;
    default:
        // Cancelled: no file and no line, not even those that told of the photo as it was
        // read, and the batch goes no further.
        if (!readNoteLines.isEmpty()) {
            const int at = messages.lastIndexOf(readNoteLines);
            if (at >= 0)
                messages.remove(at, readNoteLines.size());
        }
        nextPhoto.Drop([this] { return IsAborted(); });
        return SaveOutcome::Failed;
    }

    // A caller that saves without loading through LoadImage claims the place here.
    if (claimedIndex != currentIndex)
        ClaimCurrentPlace(messages);
    if (!currentPlace.IsSet())
        return SaveOutcome::Failed;
    messages += renamedLine;
    if (savedAsRendered)
        return SaveOutcome::Pending;
    return writes.Write(currentIndex, imageFile, currentInputPath, currentPlace, rendered, writeBehind, messages);
}

RenderAndSaveToDiskDelegate::SaveOutcome RenderAndSaveToDiskDelegate::FinishSaving(QString& messages)
{
    return writes.Finish(messages);
}

void RenderAndSaveToDiskDelegate::ClaimCurrentPlace(QString& messages)
{
    claimedIndex = currentIndex;
    currentPlace = outputs.Claim(currentIndex, currentInputPath, messages, renamedLine);
    currentOutputPath = currentPlace.IsSet() ? currentPlace.ShownPath() : QString();
}

void RenderAndSaveToDiskDelegate::EndRendering(QString&) {}

QString RenderAndSaveToDiskDelegate::OutputLeafName(const QString& inputPath, int number) const
{
    const QFileInfo input(inputPath);
    const QString numbered = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    // The suffix goes before the last extension: "2024.06.01 Beach.jpg" keeps its dots.
    const QString extension = input.suffix().isEmpty() ? QString() : QLatin1Char('.') + input.suffix();
    // A photo named "..jpg" has only dots before its extension: kept, they would hide its
    // result ("._film.jpg", a name some systems also take for their own leftovers).
    const QString base = input.completeBaseName();
    const bool onlyDots = !base.isEmpty() && base.count(QLatin1Char('.')) == base.size();
    const QString added = suffix + numbered;
    return (onlyDots && !added.isEmpty() ? QString() : base) + added + extension;
}

OutputPlace RenderAndSaveToDiskDelegate::GetOutputPlace(const QString& inputPath, int number) const
{
    const QString folderPath = outputFolder.isEmpty() ? QFileInfo(inputPath).absolutePath() : outputFolder;
    return outputs.PlaceIn(folderPath, OutputLeafName(inputPath, number));
}

QString RenderAndSaveToDiskDelegate::GetOutputFileName(const QString& inputPath, int number) const
{
    return GetOutputPlace(inputPath, number).ShownPath();
}

QStringList RenderAndSaveToDiskDelegate::GetOutputFoldersInTheWay(const QStringList& inputs) const
{
    QStringList folders;
    QSet<QString> listed;
    for (const QString& input : inputs) {
        const OutputPlace output = GetOutputPlace(input);
        if (output.folder.EntryAt(output.leaf) == OpenFolder::Entry::Folder && !listed.contains(output.Identity())) {
            listed.insert(output.Identity());
            folders << output.ShownPath();
        }
    }
    return folders;
}
