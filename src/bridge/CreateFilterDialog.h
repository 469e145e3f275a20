#pragma once

#include <boost/shared_ptr.hpp>

#include "bridge/RunnableFilterDialog.h"

class QWidget;

// Makes the dialog of one filter type (0 black-and-white film, 1 colour film, 2 the
// product) as a child of parent. May throw, std::bad_alloc among others.
using FilterDialogFactory = boost::shared_ptr<RunnableFilterDialog> (*)(QWidget* parent);

// The dialog classes sit in folders above the bridge, so they tell it how to make them:
// the film dialogs register from the dialog folder, the product dialog from the product
// folder. A later registration for a type replaces the earlier one; null removes it.
void RegisterFilterDialogFactory(int filterType, FilterDialogFactory factory);

// A new dialog of the class registered for filterType, or null when no class is.
boost::shared_ptr<RunnableFilterDialog> CreateFilterDialog(QWidget* parent, int filterType);
