#include "product/RegisterProductDialog.h"

#include "bridge/CreateFilterDialog.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/OutputDialogs.h"
#include "product/save/SaveDialog.h"
#include "sharing/facebook/ToFacebookDialog.h"
#include "sharing/flickr/ToFlickrDialog.h"

namespace {

boost::shared_ptr<RunnableFilterDialog> MakeProductDialog(QWidget* parent)
{
    return boost::shared_ptr<RunnableFilterDialog>(new OmbrelDialog(parent));
}

// An upload dialog lives on the stack while it runs; the product window learns whether it
// was accepted and whether it covered every photo.
template <class UploadDialog>
OutputDialogs::Outcome RunUploadDialog(QWidget* parent, const QList<int>& selectedIds)
{
    UploadDialog dialog(parent, selectedIds);
    OutputDialogs::Outcome outcome;
    // Close accepts a run that left photos out too: only one that sent them all counts.
    outcome.accepted = dialog.exec() == QDialog::Accepted && dialog.UploadedEveryPhoto();
    outcome.coveredAllPhotos = !dialog.ProcessSelectionOnly() && dialog.LastBatchTookEveryPhoto();
    if (outcome.accepted)
        outcome.processedIds = dialog.BatchPhotoIds();
    return outcome;
}

} // namespace

void RegisterProductDialog()
{
    RegisterFilterDialogFactory(2, &MakeProductDialog);
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
    OutputDialogs::Register(OutputDialogs::Flickr, &RunUploadDialog<ToFlickrDialog>);
    OutputDialogs::Register(OutputDialogs::Facebook, &RunUploadDialog<ToFacebookDialog>);
}
