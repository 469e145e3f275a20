#pragma once

#include <QDialog>

class QTextEdit;

// The end of a save that left photos unsaved: one line per photo that could not be
// loaded, rendered or written, read-only, behind an OK button.
class SaveSummaryWindow : public QDialog
{
    Q_OBJECT

public:
    SaveSummaryWindow(QWidget* parent, const QString& messages);

    QString Messages() const;

private:
    QTextEdit* text = nullptr;
};
