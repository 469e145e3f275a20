#pragma once

#include "dialog/core/FilterDialog.h"

// The filter window of the colour film. It adds no data to FilterDialog; its parameter
// pages and the rules between its controls come with the film panels.
class ColorFilmDialog : public FilterDialog
{
    Q_OBJECT

public:
    explicit ColorFilmDialog(QWidget* parent) : FilterDialog(parent) {}
};
