/*
 * Shows warnings in Qt's modal boxes unless a global pointer, null at first, names a replacement.
 */
#include "host/MessageBoxService.h"

#include <QMessageBox>

namespace {
MessageBoxService* installed = nullptr;
}

void MessageBoxService::ShowWarning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

MessageBoxService& MessageBoxService::Current()
{
    // Made on the first call and kept until exit, so the reference outlives the call.
    static MessageBoxService realBoxes;
    return installed ? *installed : realBoxes;
}

void MessageBoxService::Install(MessageBoxService* replacement)
{
    installed = replacement;
}
