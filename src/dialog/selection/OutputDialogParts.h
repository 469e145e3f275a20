#pragma once

#include <QString>
#include <Qt>

class QLabel;
class QWidget;

// Pieces the save and upload dialogs build their forms from, so that the three look alike.

// The caption of a form row, right-aligned against its control.
QLabel* RowLabel(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// The picture across a dialog's top, from the program's resources.
QLabel* HeaderPicture(const QString& resource);

// A dialog that grew (a run's last words added to it) moves up as far as it must to stay
// within its screen's available area, title bar and all.
void KeepOnScreen(QWidget* window);
