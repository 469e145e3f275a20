#include "product/RegisterProductDialog.h"

#include "bridge/CreateFilterDialog.h"
#include "product/dialog/OmbrelDialog.h"
#include "product/dialog/OutputDialogs.h"
#include "product/save/SaveDialog.h"

namespace {

boost::shared_ptr<RunnableFilterDialog> MakeProductDialog(QWidget* parent)
{
    return boost::shared_ptr<RunnableFilterDialog>(new OmbrelDialog(parent));
}

} // namespace

void RegisterProductDialog()
{
    RegisterFilterDialogFactory(2, &MakeProductDialog);
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
}
