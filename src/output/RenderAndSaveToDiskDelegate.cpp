#include "output/RenderAndSaveToDiskDelegate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <new>
#include <stdexcept>

#include "formats/codec/RowProgress.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "output/IHostAdapter.h"
#include "output/ImageRecord.h"
#include "output/TerminationRequest.h"
#include "platform/FileNameRules.h"
#include "platform/SameFile.h"

namespace {

// Every photo is saved at this JPEG quality.
constexpr float OutputQuality = 0.9f;

QString Text(const char* text)
{
    return QCoreApplication::translate("RenderAndSaveToDiskDelegate", text);
}

// Writes rendered at output as the result of inputPath; the line that says why it could
// not, or an empty one. A failed save names the file it could not write: naming the photo
// would read as if the photo itself had been written over. What the file system refused
// is said as the judge says it before the batch, in plain words. rows: as ImageIO::Save's.
QString WritePhoto(ImageIO& file, const QString& inputPath, const OutputPlace& output,
                   const boost::shared_ptr<BVImageBuffer>& rendered, const RowProgress* rows = nullptr)
{
    const QString outputPath = output.ShownPath();
    try {
        file.Save(inputPath, output.folder, output.leaf, rendered, OutputQuality, rows);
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

} // namespace

RenderAndSaveToDiskDelegate::RenderAndSaveToDiskDelegate(ProgressAbortDelegate* forwardTo,
                                                         const QString& outputFolder, const QString& suffix)
    : forwardTo(forwardTo), outputFolder(outputFolder), suffix(suffix), imageFile(boost::make_shared<ImageIO>())
{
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
    batchFiles = files;
    writtenPhotos.clear();
    placesLeftOut.clear();
    nextPhoto.Drop([this] { return IsAborted(); });
    givenOutputNames.clear();
    // Each folder is opened anew for a batch: one renamed or replaced since the last is
    // judged as it is now.
    places.ForgetFolders();
    namePlan = OutputNamePlan(files, [this](const QString& input, int number) {
        return GetOutputPlace(input, number);
    });
    refusedPhotos.clear();
    for (int place = 0; place < files.size(); ++place) {
        const OutputNamePlan::Entry* planned = namePlan.At(place, GetOutputPlace(files.at(place)));
        if (!planned || !planned->place.IsSet())
            continue;
        const QString why = WhyPlaceRefused(planned->place);
        if (!why.isEmpty())
            refusedPhotos.insert(place, RefusedLine(files.at(place), planned->place, why));
    }
    expectedVersions.clear();
    if (host && batchIds.size() == files.size()) {
        for (const int id : qAsConst(batchIds))
            expectedVersions << host->GetImageRecord(id).fileVersion;
    }
    return true;
}

QList<int> RenderAndSaveToDiskDelegate::WrittenPhotoIds() const
{
    QList<int> ids;
    for (const int place : writtenPhotos) {
        if (place >= 0 && place < batchIds.size())
            ids << batchIds.at(place);
    }
    return ids;
}

QStringList RenderAndSaveToDiskDelegate::UnwrittenFiles() const
{
    QStringList unwritten;
    for (int place = 0; place < batchFiles.size(); ++place) {
        if (!writtenPhotos.contains(place))
            unwritten << batchFiles.at(place);
    }
    return unwritten;
}

QList<int> RenderAndSaveToDiskDelegate::ChangedPhotos() const
{
    QList<int> changed;
    for (int place = 0; place < expectedVersions.size(); ++place) {
        const FileVersion& expected = expectedVersions.at(place);
        const FileVersion now = FileVersion::Of(batchFiles.at(place));
        if (expected.exists && now.exists && now != expected && !placesLeftOut.contains(place))
            changed << place;
    }
    return changed;
}

QList<int> RenderAndSaveToDiskDelegate::GonePhotos() const
{
    QList<int> gone;
    for (int place = 0; place < expectedVersions.size(); ++place) {
        if (expectedVersions.at(place).exists && !FileVersion::Of(batchFiles.at(place)).exists
            && !placesLeftOut.contains(place))
            gone << place;
    }
    return gone;
}

void RenderAndSaveToDiskDelegate::TakeFilesAsTheyAreNow(const QList<int>& places)
{
    for (const int place : places) {
        if (place >= 0 && place < expectedVersions.size())
            expectedVersions[place] = FileVersion::Of(batchFiles.at(place));
    }
}

void RenderAndSaveToDiskDelegate::LeaveOut(const QList<int>& places)
{
    for (const int place : places)
        placesLeftOut.insert(place);
}

QString RenderAndSaveToDiskDelegate::OutputVerb() const
{
    return Text("save");
}

QString RenderAndSaveToDiskDelegate::LeftOutLine() const
{
    if (!FileVersion::Of(currentInputPath).exists)
        return Text("'%1' was left out: its file is gone since it was added (moved, renamed or deleted).\n")
            .arg(currentInputPath);
    return Text("'%1' was left out: its file has changed since it was added, and the photo is still shown as it was "
                "then. Remove it and add it again to %2 it as it is now.\n")
        .arg(currentInputPath, OutputVerb());
}

bool RenderAndSaveToDiskDelegate::ReadAsExpected(QString& failure) const
{
    if (currentIndex < 0 || currentIndex >= expectedVersions.size() || batchFiles.at(currentIndex) != currentInputPath)
        return true;
    const FileVersion& expected = expectedVersions.at(currentIndex);
    // Compared with the file the pixels were decoded from, not with a look at the path.
    if (!expected.exists || imageFile->fileVersion == expected)
        return true;
    failure = LeftOutLine();
    return false;
}

bool RenderAndSaveToDiskDelegate::LastBatchTookEveryPhoto() const
{
    return host && batchFiles.size() == host->GetImageCount();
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
    refusedMetadataLine.clear();
    layout = PixelLayout{PixelLayout::AnyColourModel, 0, false, 1, 1, 0};
    filterRect = imageRect = inputBoundsRect = IntRect();
    // A photo read while its own result is still being written over it would be read as
    // it was before.
    if (pendingSave.Pending() && pendingOutput.Identity() == EntryIdentity(currentInputPath))
        FinishSaving(messages);
    if (placesLeftOut.contains(currentIndex)) {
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
    if (!LoadCurrentPhoto(failure)) {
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
        if (!imageFile->metadataRefused.isEmpty()) {
            FinishSaving(messages);
            refusedMetadataLine = Text("Some of the metadata of '%1' was left out: %2.\n")
                                      .arg(currentInputPath, imageFile->metadataRefused);
            messages += refusedMetadataLine;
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

bool RenderAndSaveToDiskDelegate::LoadCurrentPhoto(QString& failure)
{
    // Every read runs on a thread of its own while this one serves the dialog's events; a
    // cancel stops it.
    const PhotoReadAhead::Aborted aborted = [this] { return IsAborted(); };
    try {
        if (!host)
            throw std::logic_error("no host describes the photo's pixels");
        nextPhoto.HandOverOpened(pixelsAsTheyDecode);
        boost::shared_ptr<ImageIO> read = nextPhoto.Take(currentInputPath, aborted);
        if (!read)
            read = nextPhoto.Read(currentInputPath, aborted);
        // A new file object each time: the photo written behind still needs the one it
        // was read with.
        imageFile = read;
        return true;
    } catch (const ImageIOException& e) {
        failure = Text("Unable to load '%1': %2\n").arg(currentInputPath, e.Message());
    } catch (const std::bad_alloc&) {
        failure = Text("Unable to load '%1': Ran out of memory.\n").arg(currentInputPath);
    } catch (...) {
        failure = Text("Unable to load '%1'. Please verify that it is a valid TIFF image.\n").arg(currentInputPath);
    }
    // A read that failed as the user cancelled was stopped, or is no longer wanted.
    return !IsAborted();
}

void RenderAndSaveToDiskDelegate::ReadNextPhotoAhead()
{
    const int next = currentIndex + 1;
    if (next >= 0 && next < batchFiles.size())
        nextPhoto.Start(batchFiles.at(next), [this] { return IsAborted(); });
}

std::shared_ptr<const RowProgress> RenderAndSaveToDiskDelegate::DecodedRows() const
{
    return imageFile && imageFile->pixels ? imageFile->decodedRows : nullptr;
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
    // The photo before is accounted for first: its line comes before this one's.
    FinishSaving(messages);
    savingAsRendered = currentIndex;
    pendingOutput = currentPlace;
    pendingPlace = currentIndex;
    pendingSave.Start([file = imageFile, inputPath = currentInputPath, output = currentPlace, destination, rows] {
        return WritePhoto(*file, inputPath, output, destination, rows.get());
    });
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
    const bool savedAsRendered = savingAsRendered == currentIndex && pendingSave.Pending();
    savingAsRendered = -1;
    if (savedAsRendered && result != BVResult::Success)
        // Its write ended without a file once the render did; the render's line says why.
        pendingSave.Finish();
    // The photo before is accounted for first: its line comes before this one's.
    if (!savedAsRendered)
        FinishSaving(messages);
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
            messages += Text("Unable to load '%1': %2\n").arg(currentInputPath, imageFile->decodedRows->Why());
        else if (!renderLeftOut.isEmpty())
            messages += Text("Unable to save '%1' with every layer of its setting: %2.\n")
                            .arg(currentInputPath, renderLeftOut.join(QStringLiteral("; ")));
        else
            messages += Text("Failed rendering '%1' due to unknown error.").arg(currentInputPath) + '\n';
        return SaveOutcome::Failed;
    case BVResult::OutOfMemory:
        messages += Text("Ran out of memory while rendering '%1'.").arg(currentInputPath) + '\n';
        return SaveOutcome::Failed;
    default:
        // Cancelled: no file and no line, not even the one that told of the photo's
        // metadata as it was read, and the batch goes no further.
        if (!refusedMetadataLine.isEmpty()) {
            const int at = messages.lastIndexOf(refusedMetadataLine);
            if (at >= 0)
                messages.remove(at, refusedMetadataLine.size());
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
    const QString inputPath = currentInputPath;
    const OutputPlace output = currentPlace;
    auto write = [file = imageFile, inputPath, output, rendered] {
        return WritePhoto(*file, inputPath, output, rendered);
    };
    if (!writeBehind)
        return Account(currentIndex, write(), messages);
    pendingOutput = output;
    pendingPlace = currentIndex;
    pendingSave.Start(write);
    return SaveOutcome::Pending;
}

RenderAndSaveToDiskDelegate::SaveOutcome RenderAndSaveToDiskDelegate::FinishSaving(QString& messages)
{
    if (!pendingSave.Pending())
        return SaveOutcome::Failed;
    return Account(pendingPlace, pendingSave.Finish(), messages);
}

RenderAndSaveToDiskDelegate::SaveOutcome RenderAndSaveToDiskDelegate::Account(int place, const QString& failure,
                                                                              QString& messages)
{
    if (!failure.isEmpty()) {
        messages += failure;
        return SaveOutcome::Failed;
    }
    writtenPhotos << place;
    return SaveOutcome::Written;
}

void RenderAndSaveToDiskDelegate::ClaimCurrentPlace(QString& messages)
{
    claimedIndex = currentIndex;
    currentPlace = ClaimOutputPlace(messages);
    currentOutputPath = currentPlace.IsSet() ? currentPlace.ShownPath() : QString();
}

OutputPlace RenderAndSaveToDiskDelegate::ClaimOutputPlace(QString& messages)
{
    renamedLine.clear();
    const OutputPlace wanted = GetOutputPlace(currentInputPath);
    OutputPlace place;
    QString why;
    if (const OutputNamePlan::Entry* planned = namePlan.At(currentIndex, wanted)) {
        // Judged with the plan, for the place it still is.
        if (refusedPhotos.contains(currentIndex)) {
            messages += refusedPhotos.value(currentIndex);
            return OutputPlace();
        }
        place = planned->place;
        why = planned->why;
    } else {
        // Planned for another folder (each upload renders into a new one): planned there
        // now, alone. A name given to another result of the batch is taken, and so is a
        // numbered name that names anything yet, as no one was asked about replacing it;
        // its own name may replace a file.
        const OutputNamePlan alone(
            QStringList{currentInputPath},
            [this](const QString& input, int number) { return GetOutputPlace(input, number); },
            [this](const OutputPlace& candidate, int number) {
                const bool taken = givenOutputNames.contains(candidate.Identity())
                                   || (number > 1 && candidate.folder.EntryAt(candidate.leaf) != OpenFolder::Entry::None);
                return taken ? Text("'%1' is taken").arg(candidate.ShownPath()) : QString();
            });
        if (const OutputNamePlan::Entry* entry = alone.At(0, wanted)) {
            place = entry->place;
            why = entry->why;
        }
        const QString refused = place.IsSet() ? WhyPlaceRefused(place) : QString();
        if (!refused.isEmpty()) {
            messages += RefusedLine(currentInputPath, place, refused);
            return OutputPlace();
        }
    }
    if (!place.IsSet() || givenOutputNames.contains(place.Identity())) {
        messages += Text("Unable to save '%1': '%2' and the numbered names beside it are taken.\n")
                        .arg(currentInputPath, wanted.ShownPath());
        return OutputPlace();
    }
    if (place.leaf != wanted.leaf)
        renamedLine = Text("'%1' is saved as '%2', because %3.\n").arg(currentInputPath, place.ShownPath(), why);
    givenOutputNames.insert(place.Identity());
    return place;
}

QString RenderAndSaveToDiskDelegate::RefusedLine(const QString& input, const OutputPlace& place,
                                                 const QString& why) const
{
    return Text("Unable to save '%1' as '%2': %3\n").arg(input, place.ShownPath(), why);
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
    return places.PlaceIn(folderPath, OutputLeafName(inputPath, number));
}

QString RenderAndSaveToDiskDelegate::GetOutputFileName(const QString& inputPath, int number) const
{
    return GetOutputPlace(inputPath, number).ShownPath();
}

QList<OutputPlace> RenderAndSaveToDiskDelegate::GetExistingOutputFiles() const
{
    QList<OutputPlace> existing;
    QSet<QString> listed;
    for (int place = 0; place < batchFiles.size(); ++place) {
        const OutputNamePlan::Entry* planned = namePlan.At(place, GetOutputPlace(batchFiles.at(place)));
        if (!planned || !planned->place.IsSet() || placesLeftOut.contains(place) || refusedPhotos.contains(place))
            continue;
        const OpenFolder::Entry entry = planned->place.folder.EntryAt(planned->place.leaf);
        const QString identity = planned->place.Identity();
        if (entry != OpenFolder::Entry::None && entry != OpenFolder::Entry::Folder && !listed.contains(identity)) {
            listed.insert(identity);
            existing << planned->place;
        }
    }
    return existing;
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
