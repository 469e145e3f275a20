#include "host/batch/RenderAndSaveBatch.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <new>

#include "application/assertions/ReportAssertionFailure.h"
#include "bridge/IGeneralFilter.h"
#include "host/StandaloneHostAdapter.h"
#include "host/batch/BatchProgress.h"
#include "host/batch/BatchReportDialog.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/ImageIOException.h"
#include "output/batch/WrittenSentence.h"
#include "output/host/ImageRecord.h"

namespace {

// Photos are saved at this JPEG quality.
constexpr float OutputQuality = 0.9f;

QString Text(const char* text)
{
    return QCoreApplication::translate("StandaloneHostAdapter", text);
}

// Writes the current photo's rendered pixels over its own file. The file is replaced only
// once the new one is complete, so a failure leaves the photo as it was. True when the
// photo was written.
bool RenderAndSaveImage(StandaloneHostAdapter& host)
{
    const QString path = host.GetImageRecord(host.GetCurrentImageIndex()).fileName;
    const boost::shared_ptr<ImageIO> file = host.CurrentImageIO();
    // A photo made current has the file object it was read with.
    BV_ASSERT(file);
    if (!file)
        return false;
    try {
        file->Save(path, path, nullptr, OutputQuality);
        return true;
    } catch (const ImageIOException& e) {
        host.errorLog += Text("Unable to save '%1': %2\n").arg(path, e.Message());
    } catch (const std::bad_alloc&) {
        host.errorLog += Text("Unable to save '%1': Ran out of memory.\n").arg(path);
    } catch (...) {
        host.errorLog += Text("Unable to save '%1'. Please verify that it is a valid TIFF image.\n").arg(path);
    }
    return false;
}

// A render that failed leaves its photo unwritten; the user learns which, and why where a
// layer its setting asks for could not be read.
void ReportRenderFailure(StandaloneHostAdapter& host, BVResult result, const QStringList& leftOut)
{
    const QString path = host.GetImageRecord(host.GetCurrentImageIndex()).fileName;
    if (result == BVResult::OutOfMemory)
        host.errorLog += Text("Ran out of memory while rendering '%1'.\n").arg(path);
    else if (!leftOut.isEmpty())
        host.errorLog += Text("Unable to save '%1' with every layer of its setting: %2.\n")
                             .arg(path, leftOut.join(QStringLiteral("; ")));
    else
        host.errorLog += Text("Failed rendering '%1' due to unknown error.\n").arg(path);
}

// The report opens as every save summary does: how many photos were written, and where
// (each over its own file), before the lines that name the rest. A cancelled batch says so
// first and names every photo it did not write: each keeps its file as it was.
QString Report(const StandaloneHostAdapter& host, const QStringList& photos, const QSet<int>& writtenPlaces,
               bool cancelled)
{
    QString report = WrittenSentence(writtenPlaces.size(), photos.size(),
                                     {Text("over its own file"), Text("over their own files")});
    if (cancelled) {
        QStringList unwritten;
        for (int place = 0; place < photos.size(); ++place) {
            if (!writtenPlaces.contains(place))
                unwritten << photos.at(place);
        }
        report = Text("The batch was cancelled. %1").arg(report);
        if (!unwritten.isEmpty())
            report += QStringLiteral("\n\n") + Text("Not written, left as they were:\n%1").arg(unwritten.join('\n'));
    }
    return report + QStringLiteral("\n\n") + host.errorLog;
}

} // namespace

BVResult RenderAndSaveBatch(StandaloneHostAdapter& host, BatchProgress& progress, IGeneralFilter& filter)
{
    host.errorLog.clear();
    BVResult result = BVResult::Success;
    const int count = host.GetImageCount();
    progress.SetFileCount(count);
    // The list as it stands now: a photo that fails to load leaves it on the way.
    const QList<int> ids = host.GetImageIds();
    QStringList photos;
    for (const int id : ids)
        photos << host.GetImageRecord(id).fileName;
    QSet<int> writtenPlaces;
    for (int i = 0; i < ids.size(); ++i) {
        progress.SetFilesProcessed(i);
        // A photo that cannot be loaded has been dropped from the list with its line.
        if (!host.SetCurrentImage(ids.at(i), false))
            continue;
        const ImageRecord record = host.GetImageRecord(ids.at(i));
        progress.SetCurrentFileName(QFileInfo(record.fileName).fileName());
        filter.LoadSetting(record.parameters);
        result = filter.RenderFullImage();
        if (result == BVResult::Aborted)
            break;
        if (result != BVResult::Success)
            ReportRenderFailure(host, result, filter.LeftOutOfLastRender());
        else if (RenderAndSaveImage(host))
            writtenPlaces.insert(i);
    }
    progress.SetRenderProgress(1.0);
    progress.SetFilesProcessed(host.GetImageCount());
    // A cancel is reported even when nothing failed: the user stopped the batch part way
    // and must learn which photos were changed and which were not.
    const bool cancelled = result == BVResult::Aborted;
    if (cancelled || !host.errorLog.isEmpty()) {
        BatchReportDialog report(QApplication::activeWindow(), Report(host, photos, writtenPlaces, cancelled));
        report.exec();
    }
    return result;
}
