#include "output/RenderAndSaveToDiskDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <boost/make_shared.hpp>
#include <new>
#include <stdexcept>

#include "imaging/ImageIO.h"
#include "imaging/ImageIOException.h"
#include "output/IHostAdapter.h"

namespace {

// Every photo is saved at this JPEG quality.
constexpr float OutputQuality = 0.9f;

QString Text(const char* text)
{
    return QCoreApplication::translate("RenderAndSaveToDiskDelegate", text);
}

// One spelling per file, so that two ways of naming it count as the same file.
QString FileKey(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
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
    return forwardTo && forwardTo->IsAborted();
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
    nextPhoto.Drop();
    // Each photo of the batch owns its own file: no other photo's result may replace it
    // before it has been read.
    outputOwners.clear();
    for (const QString& file : files)
        outputOwners.insert(FileKey(file), file);
    return true;
}

void RenderAndSaveToDiskDelegate::BeginFile(int index, const QString& path, const ParameterMap&)
{
    currentIndex = index;
    currentInputPath = path;
}

void RenderAndSaveToDiskDelegate::LoadImage(boost::shared_ptr<BVImageBuffer>& pixels, QString& messages,
                                            PixelLayout& layout, IntRect& filterRect, IntRect& imageRect,
                                            IntRect& inputBoundsRect)
{
    pixels.reset();
    layout = PixelLayout{PixelLayout::AnyColourModel, 0, false, 1, 1, 0};
    filterRect = imageRect = inputBoundsRect = IntRect();
    try {
        if (!host)
            throw std::logic_error("no host describes the photo's pixels");
        const boost::shared_ptr<ImageIO> readAhead = nextPhoto.Take(currentInputPath);
        if (readAhead)
            imageFile = readAhead;
        else
            imageFile->Load(currentInputPath);
        layout = host->GetPixelLayout(imageFile->pixels);
        filterRect = imageRect = inputBoundsRect = imageFile->pixels->bounds;
        pixels = imageFile->pixels;
        if (!imageFile->metadataRefused.isEmpty())
            messages += Text("Some of the metadata of '%1' was left out: %2.\n")
                            .arg(currentInputPath, imageFile->metadataRefused);
    } catch (const ImageIOException& e) {
        messages += Text("Unable to load '%1': %2\n").arg(currentInputPath, e.Message());
    } catch (const std::bad_alloc&) {
        messages += Text("Unable to load '%1': Ran out of memory.\n").arg(currentInputPath);
    } catch (...) {
        messages += Text("Unable to load '%1'. Please verify that it is a valid TIFF image.\n").arg(currentInputPath);
    }
    ReadNextPhotoAhead();
}

void RenderAndSaveToDiskDelegate::ReadNextPhotoAhead()
{
    const int next = currentIndex + 1;
    if (next >= 0 && next < batchFiles.size())
        nextPhoto.Start(batchFiles.at(next));
}

int RenderAndSaveToDiskDelegate::GetOutputSize()
{
    return 0;
}

bool RenderAndSaveToDiskDelegate::SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                                            QString& messages)
{
    switch (result.Code()) {
    case BVResult::Success:
        break;
    case BVResult::Failed:
        messages += Text("Failed rendering '%1' due to unknown error.").arg(currentInputPath) + '\n';
        return false;
    case BVResult::OutOfMemory:
        messages += Text("Ran out of memory while rendering '%1'.").arg(currentInputPath) + '\n';
        return false;
    default:
        // Cancelled: no file and no line, and the batch goes no further.
        nextPhoto.Drop();
        return false;
    }

    currentOutputPath = GetOutputFileName(currentInputPath);
    const QString outputKey = FileKey(currentOutputPath);
    const QString owner = outputOwners.value(outputKey);
    if (!owner.isEmpty() && FileKey(owner) != FileKey(currentInputPath)) {
        messages += Text("Unable to save '%1': its output '%2' belongs to '%3' of this batch.\n")
                        .arg(currentInputPath, currentOutputPath, owner);
        return false;
    }
    // A failed save names the file it could not write: naming the photo would read as if
    // the photo itself had been written over.
    try {
        imageFile->Save(currentInputPath, currentOutputPath, rendered, OutputQuality);
        outputOwners.insert(outputKey, currentInputPath);
        return true;
    } catch (const ImageIOException& e) {
        messages += Text("Unable to save '%1': %2\n").arg(currentOutputPath, e.Message());
    } catch (const std::bad_alloc&) {
        messages += Text("Unable to save '%1': Ran out of memory.\n").arg(currentOutputPath);
    } catch (...) {
        messages += Text("Unable to save '%1'. Please verify that it is a valid TIFF image.").arg(currentOutputPath)
                    + '\n';
    }
    return false;
}

void RenderAndSaveToDiskDelegate::EndRendering(QString&) {}

QString RenderAndSaveToDiskDelegate::GetOutputFileName(const QString& inputPath) const
{
    const QFileInfo input(inputPath);
    const QString folder = outputFolder.isEmpty() ? input.absolutePath() : outputFolder;
    return folder + '/' + input.baseName() + suffix + '.' + input.completeSuffix();
}

QStringList RenderAndSaveToDiskDelegate::GetExistingOutputFiles(const QStringList& inputs) const
{
    QStringList existing;
    for (const QString& input : inputs) {
        const QString output = GetOutputFileName(input);
        if (QFile::exists(output))
            existing << output;
    }
    return existing;
}
