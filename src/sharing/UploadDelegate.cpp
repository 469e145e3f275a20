#include "sharing/UploadDelegate.h"

#include <QCoreApplication>
#include <QProgressBar>

#include "dialog/selection/UploadOutcome.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("UploadDelegate", text);
}

} // namespace

UploadDelegate::UploadDelegate() : RenderAndSaveToDiskDelegate(nullptr, QString(), QString()) {}

RenderAndSaveToDiskDelegate::SaveOutcome UploadDelegate::SaveWhole(const boost::shared_ptr<BVImageBuffer>& rendered,
                                                                   BVResult result, QString& messages)
{
    SaveOutcome saved = SaveOutcome::Failed;
    if (!outputFolder.isEmpty())
        saved = RenderAndSaveToDiskDelegate::SaveImage(rendered, result, messages);
    else if (result == BVResult::Success)
        messages += Text("Could not make a temporary folder for '%1'.\n").arg(currentInputPath);
    if (saved == SaveOutcome::Pending)
        saved = FinishSaving(messages);
    return saved;
}

void UploadDelegate::ShowCounts(UploadOutcome& outcome, QProgressBar& bar, const QString& failures) const
{
    outcome.Show(chosenCount, acceptedCount, failures);
    bar.setFormat(outcome.AllDone() ? Text("Done") : Text("Ended: %1 of %2 uploaded").arg(acceptedCount).arg(chosenCount));
}

QString UploadDelegate::OutputVerb() const
{
    return Text("upload");
}
