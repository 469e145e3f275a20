#pragma once

#include <QSpinBox>

#include "controls/slider/GestureSpinBox.h"

// The whole-number box of a slider row (and of the channel mixer, curve and layer
// controls). Leaving it commits what was typed, held to the range, even when Qt's own
// validation would have thrown the text away.
class IntSpinBox : public GestureSpinBox<QSpinBox>
{
    Q_OBJECT

public:
    explicit IntSpinBox(QWidget* parent = nullptr);

protected:
    void CommitOnLeave() override;
};
