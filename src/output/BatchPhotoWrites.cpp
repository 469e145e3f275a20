#include "output/BatchPhotoWrites.h"

#include <QCoreApplication>
#include <new>

#include "formats/codec/RowProgress.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "platform/DisplayPath.h"
#include "platform/FileNameRules.h"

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
                   const boost::shared_ptr<BVImageBuffer>& rendered, const RowProgress* rows)
{
    const QString outputPath = DisplayPath(output.ShownPath());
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

BatchPhotoWrites::Outcome BatchPhotoWrites::Write(int place, const boost::shared_ptr<ImageIO>& file,
                                                  const QString& inputPath, const OutputPlace& output,
                                                  const boost::shared_ptr<BVImageBuffer>& rendered, bool writeBehind,
                                                  QString& messages, const std::shared_ptr<const RowProgress>& rows)
{
    auto write = [file, inputPath, output, rendered, rows] {
        return WritePhoto(*file, inputPath, output, rendered, rows.get());
    };
    if (!writeBehind && !rows)
        return Account(place, write(), messages);
    // A write that waits for rows still to be rendered runs beside the render, never
    // in its place: there it would wait for ever.
    if (rows) {
        if (!behind.StartBeside(write))
            return Outcome::Failed;
    } else {
        behind.Start(write);
    }
    pendingOutput = output;
    pendingPlace = place;
    return Outcome::Pending;
}

BatchPhotoWrites::Outcome BatchPhotoWrites::Finish(QString& messages)
{
    if (!behind.Pending())
        return Outcome::Failed;
    return Account(pendingPlace, behind.Finish(), messages);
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
