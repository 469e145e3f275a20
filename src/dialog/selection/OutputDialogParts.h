#pragma once

#include <QString>
#include <Qt>

class QLabel;

// Pieces the save and upload dialogs build their forms from, so that the three look alike.

// The caption of a form row, right-aligned against its control.
QLabel* RowLabel(const QString& text, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter);

// The picture across a dialog's top, from the program's resources.
QLabel* HeaderPicture(const QString& resource);
