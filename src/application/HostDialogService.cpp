#include "application/HostDialogService.h"

#include <QColorDialog>
#include <QMessageBox>

namespace {
HostDialogService* installed = nullptr;
}

void HostDialogService::ShowWarning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QColor HostDialogService::PickColor(const QColor& initial, QWidget* parent)
{
    return QColorDialog::getColor(initial, parent);
}

HostDialogService& HostDialogService::Current()
{
    static HostDialogService realDialogs;
    return installed ? *installed : realDialogs;
}

void HostDialogService::Install(HostDialogService* replacement)
{
    installed = replacement;
}
