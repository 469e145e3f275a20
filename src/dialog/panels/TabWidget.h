#pragma once

#include <QScrollArea>

class QVBoxLayout;

// One page of a film dialog's parameter panel: a column of controls and group boxes that
// scrolls vertically, never horizontally. FilterDialog::AddParameterPage builds it and the
// panel's building blocks fill its column, top to bottom.
class TabWidget : public QScrollArea
{
    Q_OBJECT

public:
    TabWidget();

    // Where controls and group boxes go: item 0 of the content widget's layout.
    QVBoxLayout* Column() const;
};
