/*
 * Registers one factory function each for types 0 and 1; a call creates a new dialog under the
 * given parent and returns it in a shared pointer.
 */
#include "dialog/RegisterFilterDialogs.h"

#include "bridge/CreateFilterDialog.h"
#include "dialog/film/BlackAndWhiteDialog.h"
#include "dialog/film/ColorFilmDialog.h"

namespace {

template <typename Dialog>
boost::shared_ptr<RunnableFilterDialog> MakeDialog(QWidget* parent)
{
    return boost::shared_ptr<RunnableFilterDialog>(new Dialog(parent));
}

} // namespace

void RegisterFilterDialogs()
{
    RegisterFilterDialogFactory(0, &MakeDialog<BlackAndWhiteDialog>);
    RegisterFilterDialogFactory(1, &MakeDialog<ColorFilmDialog>);
}
