#include "product/RegisterProductDialog.h"

#include "bridge/CreateFilterDialog.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/OutputDialogs.h"
#include "product/save/SaveDialog.h"
#include "sharing/flickr/ToFlickrDialog.h"

namespace {

boost::shared_ptr<RunnableFilterDialog> MakeProductDialog(QWidget* parent)
{
    return boost::shared_ptr<RunnableFilterDialog>(new OmbrelDialog(parent));
}

OutputDialogs::Outcome RunFlickrDialog(QWidget* parent, const QList<int>& selectedIds)
{
    ToFlickrDialog dialog(parent, selectedIds);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    return OutputDialogs::Outcome{accepted, !dialog.ProcessSelectionOnly()};
}

} // namespace

void RegisterProductDialog()
{
    RegisterFilterDialogFactory(2, &MakeProductDialog);
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
    OutputDialogs::Register(OutputDialogs::Flickr, &RunFlickrDialog);
}
