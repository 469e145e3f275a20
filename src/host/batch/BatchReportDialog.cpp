#include "host/batch/BatchReportDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "application/BaseGraphicsApplication.h"

namespace {

constexpr int MinimumReportWidth = 450;

} // namespace

BatchReportDialog::BatchReportDialog(QWidget* parent, const QString& report)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(BaseGraphicsApplication::ProductName());
    auto* ok = new QPushButton(tr("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* lines = new QTextEdit;
    lines->setObjectName(QStringLiteral("reportLines"));
    lines->setReadOnly(true);
    lines->setMinimumWidth(MinimumReportWidth);
    // The lines name files as they are called, and a name may hold anything, markup
    // included: shown as plain text it shows as it is.
    lines->setPlainText(report);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ok, 0, Qt::AlignRight);
    layout->addWidget(lines);
}
