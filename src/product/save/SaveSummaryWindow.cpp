/*
 * Fills a dialog with the given messages in a read-only box, the OK button above it at the right.
 */
#include "product/save/SaveSummaryWindow.h"

#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "application/BaseGraphicsApplication.h"

namespace {

// Wide enough for a photo's path and the reason on one line.
constexpr int MinimumTextWidth = 450;

} // namespace

SaveSummaryWindow::SaveSummaryWindow(QWidget* parent, const QString& messages)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(BaseGraphicsApplication::ProductName());
    // Built on the dialog, the layout hands it ownership of the widgets added below, so neither
    // needs deleting.
    auto* layout = new QVBoxLayout(this);
    auto* ok = new QPushButton(tr("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    text = new QTextEdit;
    text->setReadOnly(true);
    text->setMinimumWidth(MinimumTextWidth);
    // Plain text keeps characters such as < or & in a path literal.
    text->setPlainText(messages);
    layout->addWidget(text);
}

QString SaveSummaryWindow::Messages() const
{
    return text->toPlainText();
}
