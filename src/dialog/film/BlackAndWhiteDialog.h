#pragma once

#include "dialog/core/FilterDialog.h"

// The filter window of the black-and-white film. It adds no data to FilterDialog; its
// parameter pages and the rules between its controls come with the film panels.
class BlackAndWhiteDialog : public FilterDialog
{
    Q_OBJECT

public:
    explicit BlackAndWhiteDialog(QWidget* parent) : FilterDialog(parent) {}
};
