#pragma once

#include <QDialog>

// The batch's failures, one line each, in a modal window titled with the product's name:
// an OK button above a read-only box with the lines.
class BatchReportDialog : public QDialog
{
    Q_OBJECT

public:
    BatchReportDialog(QWidget* parent, const QString& report);
};
