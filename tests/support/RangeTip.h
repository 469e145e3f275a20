#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

// The tip a number field shows under it to say which numbers it takes, while it shows;
// empty when none does.
inline QString ShownRangeTip(const QWidget& field)
{
    const QLabel* tip = field.findChild<QLabel*>(QStringLiteral("numberRangeTip"));
    return tip && tip->isVisible() ? tip->text() : QString();
}
