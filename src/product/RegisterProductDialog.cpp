#include "product/RegisterProductDialog.h"

#include "bridge/CreateFilterDialog.h"
#include "product/dialog/OmbrelDialog.h"

namespace {

boost::shared_ptr<RunnableFilterDialog> MakeProductDialog(QWidget* parent)
{
    return boost::shared_ptr<RunnableFilterDialog>(new OmbrelDialog(parent));
}

} // namespace

void RegisterProductDialog()
{
    RegisterFilterDialogFactory(2, &MakeProductDialog);
}
