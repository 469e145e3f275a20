#include "bridge/CreateFilterDialog.h"

#include <QHash>

namespace {

// Filled at start-up on the GUI thread, read when a run begins.
QHash<int, FilterDialogFactory>& Factories()
{
    static QHash<int, FilterDialogFactory> factories;
    return factories;
}

} // namespace

void RegisterFilterDialogFactory(int filterType, FilterDialogFactory factory)
{
    if (factory)
        Factories().insert(filterType, factory);
    else
        Factories().remove(filterType);
}

boost::shared_ptr<RunnableFilterDialog> CreateFilterDialog(QWidget* parent, int filterType)
{
    const FilterDialogFactory factory = Factories().value(filterType, nullptr);
    return factory ? factory(parent) : boost::shared_ptr<RunnableFilterDialog>();
}
