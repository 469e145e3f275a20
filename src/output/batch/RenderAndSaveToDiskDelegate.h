#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <memory>

#include "imaging/model/BVImageBuffer.h"
#include "imaging/model/BVResult.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "output/batch/BatchOutputPlaces.h"
#include "output/batch/BatchPhotoVersions.h"
#include "output/batch/BatchPhotoWrites.h"
#include "output/batch/OutputPlace.h"
#include "output/batch/OutputPlaceJudge.h"
#include "output/batch/PhotoReadAhead.h"
#include "output/batch/RenderDelegate.h"
#include "output/host/ProgressAbortDelegate.h"
#include "parameters/ParameterMap.h"
#include "platform/DisplayPath.h"

class Filter;
class IHostAdapter;
class ImageIO;
class RowProgress;
class WorkShare;

// What the batch loop asks of the dialog that runs it: whether to start, how to load each
// photo, how large to render it and what to do with the result. This base loads every
// photo with one image-file object of its own and writes each result as a new file next
// to its photo (or into a chosen folder) with a suffix added to its name. Each output's
// folder and name are decided once, here (GetOutputPlace), and judged before the photo is
// loaded (BatchOutputPlaces): a name the folder cannot take or a folder that takes no file
// leaves the photo out with one line, before any work is done for it. Failures never
// escape: each becomes one line of the messages text, naming the photo (or, for a save,
// the file that could not be written, BatchPhotoWrites), and the batch goes on. A photo
// whose file changed since it was added is left out with a line unless the user took it as
// it is now (BatchPhotoVersions); the next photo is read ahead while one renders
// (PhotoReadAhead). The save-to-disk and upload dialogs derive from it.
class RenderAndSaveToDiskDelegate : public RenderDelegate, public ProgressAbortDelegate
{
public:
    // An empty folder writes each result beside its photo. forwardTo, when set, answers
    // the cancel question and receives the progress.
    RenderAndSaveToDiskDelegate(ProgressAbortDelegate* forwardTo, const QString& outputFolder, const QString& suffix);
    ~RenderAndSaveToDiskDelegate() override;

    // True once forwardTo says so or the program was asked to end (TerminationRequest).
    bool IsAborted() override;
    void SetProgress(double fraction) override;

    // Called once with the paths of all photos before the batch; false cancels it. The base
    // plans the names the results are saved under (OutputNamePlan) and judges each of them
    // (RefusedPhotos).
    virtual bool BeginRendering(const QStringList& files);
    // The places in the batch of the photos whose planned output cannot be made, with the
    // line that says why (the folder is read-only, full or gone, the name too long): they
    // are neither loaded nor rendered. Known once BeginRendering has run.
    QMap<int, QString> RefusedPhotos() const { return outputs.Refused(); }
    // Called before each photo with its index, path and the parameters stored for it.
    virtual void BeginFile(int index, const QString& path, const ParameterMap& parameters);
    // Loads the current photo on a thread of its own, serving events meanwhile (the dialog
    // runs with its controls disabled, as during a render) and stopping the read once
    // IsAborted answers true. On failure pixels stay null and one line is appended, as for
    // a photo left out because its file changed since it was added; once
    // cancelled they stay null with no line; a photo whose metadata was refused loads
    // without it, and one line says so. The batch's next photo is then read on a thread of
    // its own while this one renders.
    virtual void LoadImage(boost::shared_ptr<BVImageBuffer>& pixels, QString& messages, PixelLayout& layout,
                           IntRect& filterRect, IntRect& imageRect, IntRect& inputBoundsRect);
    // Has LoadImage hand over a photo's pixels as soon as it is open, their rows still
    // decoding (DecodedRows tells which are in), for a caller that waits for the rows it
    // reads (the batch loop); unless set, the pixels are whole when LoadImage returns.
    void TakePixelsAsTheyDecode(bool asTheyDecode) { pixelsAsTheyDecode = asTheyDecode; }
    // Which rows of the pixels LoadImage gave last are decoded; null when it gave none.
    std::shared_ptr<const RowProgress> DecodedRows() const;
    // What the judgement of the photo LoadImage gave last granted for the parts its render
    // reads once it runs (its textures), for that render to draw on; null where it granted
    // none, and once taken.
    std::shared_ptr<WorkShare> TakeWorkShare();
    // The wanted length of the output's longer side; 0 keeps the photo's size.
    virtual int GetOutputSize();
    // What became of a rendered photo's output file (written, failed, or pending behind).
    using SaveOutcome = BatchPhotoWrites::Outcome;

    // Called with the buffer a photo renders into before its render begins: where the
    // dialog writes behind, the file is written from now on, each row once rows says it
    // is rendered (the caller ends rows with the render's result, and SaveImage follows
    // as ever), while the photo before may still be being written. A render that fails
    // or is cancelled leaves no file; a line of the write's only where it had failed for
    // a reason of its own before a render that failed. False when the photo is left for
    // SaveImage to write (no thread could be started for the write).
    bool StartSavingAsRendered(const boost::shared_ptr<BVImageBuffer>& destination,
                               const std::shared_ptr<RowProgress>& rows, QString& messages);
    // Called after each render, before SaveImage, with what the render would have left
    // out of the effect the photo's setting asks for (FullSizeRenderRequest::leftOut): such
    // a render fails, and its line names each layer file and why.
    void SetRenderLeftOut(const QStringList& leftOut) { renderLeftOut = leftOut; }
    // Called after each render with its result; a successful one is written to the
    // output file (with writeBehind, on a thread of its own while the batch goes on), a
    // failed one becomes a line, a cancelled one leaves no trace.
    virtual SaveOutcome SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                                  QString& messages);
    // Called once after the batch with every collected line.
    virtual void EndRendering(QString& messages);

    // Waits for a photo still being written and appends its line when it could not be.
    // The batch loop calls it before EndRendering: the lines are then complete and every
    // file is whole. Written or Failed for the photo it waited for; Failed when none was
    // pending, as no file was written by it.
    SaveOutcome FinishSaving(QString& messages);
    // The files the last batch has written so far (all of them after FinishSaving).
    int WrittenCount() const { return writes.Written().size(); }
    // The ids of the photos whose files the last batch wrote, in the order written.
    QList<int> WrittenPhotoIds() const;
    // The photos of the last batch whose files it did not write, in batch order.
    QStringList UnwrittenFiles() const;
    // The ids of the last batch's photos, in batch order.
    QList<int> BatchPhotoIds() const { return batchIds; }
    // Whether the last batch took every photo its host holds now: a photo that arrived
    // while it ran (a second start's, a drop's) was not in it.
    bool LastBatchTookEveryPhoto() const;

    // How the batch's photos are read (tests: a reader that blocks until released).
    void SetPhotoReader(PhotoReadAhead::Reader reader) { nextPhoto.SetReader(std::move(reader)); }
    // How a write behind is given its thread (tests: one that refuses).
    void SetWriteThreadStarter(ThreadStarter starter) { writes.SetThreadStarter(std::move(starter)); }

    // The host whose photos the batch renders, and their ids in batch order: the host tells
    // the layout of their pixels and each photo's file as it was added. The batch loop sets
    // both before the batch begins; without ids no file is compared.
    void SetHost(IHostAdapter* batchHost, const QList<int>& ids = {})
    {
        host = batchHost;
        batchIds = ids;
    }
    // The filter the batch renders with: each photo is judged, before its pixels are
    // decoded, by what its render with its own parameters at the output size and its save
    // take (RenderWorkNeed). Without one, by the read's own figure.
    void JudgeWith(boost::shared_ptr<Filter> filter) { renderFilter = std::move(filter); }

    // The places in the batch of the photos whose files changed since they were added (a
    // file written in a photo's place): the strip and the preview still show them as they
    // were. A photo whose file is gone is none of them (GonePhotos).
    QList<int> ChangedPhotos() const { return versions.Changed(); }
    // The places in the batch of the photos whose files are gone since they were added
    // (moved, renamed or deleted): nothing is left to render them from.
    QList<int> GonePhotos() const { return versions.Gone(); }
    // These photos are rendered from their files as they are now; a change after this
    // still leaves them out.
    void TakeFilesAsTheyAreNow(const QList<int>& places) { versions.TakeAsTheyAreNow(places); }
    // These photos are left out of the batch, each with a line that says why (its file
    // changed, or is gone).
    void LeaveOut(const QList<int>& places) { versions.LeaveOut(places); }

    // Where the result of inputPath goes: the output folder (or the photo's own folder),
    // opened once per batch, and the name up to its last dot, the suffix, then the last
    // dot and the extension. A number in brackets after the suffix, from 2 on, makes
    // another name for it.
    OutputPlace GetOutputPlace(const QString& inputPath, int number = 1) const;
    // The same as the user reads it.
    QString GetOutputFileName(const QString& inputPath, int number = 1) const;
    // The file name alone: a suffix is part of it, never a way into another folder (the
    // judge refuses a name that holds a separator).
    QString OutputLeafName(const QString& inputPath, int number = 1) const;
    // Why no output can be made at place, or in a folder (OutputPlaceJudge).
    static QString WhyPlaceRefused(const OutputPlace& place) { return OutputPlaceJudge::WhyPlaceRefused(place); }
    static QString WhyFolderRefused(const OpenFolder& folder) { return OutputPlaceJudge::WhyFolderRefused(folder); }
    // The files the batch begun would replace, numbered names among them, each once, in
    // batch order; a photo left out replaces nothing.
    QList<OutputPlace> GetExistingOutputFiles() const
    {
        return outputs.ExistingFiles(versions.Files(), versions.LeftOut());
    }
    // The folders that have the output names of inputs, each once, in input order: their
    // photos are saved under other names.
    QStringList GetOutputFoldersInTheWay(const QStringList& inputs) const;

protected:
    // What the dialog does with the photos, as the line of a photo left out words it ("to
    // save it as it is now").
    virtual QString OutputVerb() const;

    ProgressAbortDelegate* forwardTo;
    QString outputFolder;
    QString suffix;
    QString currentInputPath;
    // The current photo as the lines about it name it.
    QString ShownInput() const { return DisplayPath(currentInputPath); }
    // The parameters stored for the current photo, and what its render would have left out
    // of their effect (known once it has rendered).
    ParameterMap currentParameters;
    QStringList renderLeftOut;
    int fileCount = 0;
    int currentIndex = 0;
    boost::shared_ptr<ImageIO> imageFile;
    // Where the current photo's result goes, claimed before it is loaded, and that place as
    // the user reads it.
    OutputPlace currentPlace;
    QString currentOutputPath;
    // Whether SaveImage may return before the file is complete (answering Pending), writing
    // it while the next photo renders.
    bool writeBehind = false;

private:
    // Loads the current photo, or sets failure to the line that says why it could not be.
    // False when the user cancelled meanwhile: the photo is then neither loaded nor failed.
    // A photo read ahead but refused for memory is read again once the photo before is
    // written (its line added to messages).
    bool LoadCurrentPhoto(QString& failure, QString& messages);
    // Frees the pixels the current photo was read with, once nothing else holds them.
    void LetGoOfPhotoPixels();
    // What the work on the batch's photo at path takes, for its read's judgement.
    PhotoWorkNeed::Of WorkNeedOf(const QString& path);
    void ReadNextPhotoAhead();
    // Claims the current photo's place (currentPlace, currentOutputPath), once per photo.
    void ClaimCurrentPlace(QString& messages);
    // Whether the photo just read is the file as it was added (or as the user took it);
    // if not, failure says that it is left out.
    bool ReadAsExpected(QString& failure) const;
    QString LeftOutLine() const { return BatchPhotoVersions::LeftOutLine(currentInputPath, OutputVerb()); }

    IHostAdapter* host = nullptr;
    QList<int> batchIds;
    boost::shared_ptr<Filter> renderFilter;
    // The batch's photos in order, as BeginRendering named them, each file's version as it
    // was added and the photos left out.
    BatchPhotoVersions versions;
    PhotoReadAhead nextPhoto;
    BatchOutputPlaces outputs;
    // Why the current photo's result is not at its own output name, told once it is saved.
    QString renamedLine;
    // The place in the batch of the photo whose output place was claimed last.
    int claimedIndex = -1;
    BatchPhotoWrites writes;
    // The lines that told of the current photo as it was read (its picture's note, its
    // refused metadata), taken back when its render is cancelled: the photo is then never
    // written.
    QString readNoteLines;
    bool pixelsAsTheyDecode = false;
    // The place of the photo whose file is being written as it renders.
    int savingAsRendered = -1;
};
