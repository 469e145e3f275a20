#include "application/HostDialogService.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTextDocument>

#include "application/AddressToCopyDialog.h"
#include "application/BreakableText.h"
#include "application/MessageDialog.h"

namespace {

HostDialogService* installed = nullptr;

// A long file name or path in a box wraps at its edge rather than running past it. Rich
// text is left as it is: a break inside a link would change where it goes.
QString Wrapping(const QString& text)
{
    return Qt::mightBeRichText(text) ? text : BreakableText(text);
}

// Every box is one of ours rather than a QMessageBox: a QMessageBox grows with its text
// past the bottom of a small screen, buttons and all, where ours scrolls its text.
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    MessageDialog box(parent, icon, title, Wrapping(text), buttons, defaultButton);
    return box.Ask();
}

} // namespace

void HostDialogService::ShowWarning(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok);
}

void HostDialogService::ShowWarningToClose(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, QMessageBox::Warning, title, text, QMessageBox::Close);
}

void HostDialogService::ShowCritical(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, QMessageBox::Critical, title, text, QMessageBox::Ok);
}

void HostDialogService::ShowInformation(QWidget* parent, const QString& title, const QString& text)
{
    ShowBox(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

QMessageBox::StandardButton HostDialogService::Ask(QWidget* parent, const QString& title, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton)
{
    return ShowBox(parent, QMessageBox::Question, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton HostDialogService::AskWarning(QWidget* parent, const QString& title, const QString& text,
                                                          QMessageBox::StandardButtons buttons,
                                                          QMessageBox::StandardButton defaultButton)
{
    return ShowBox(parent, QMessageBox::Warning, title, text, buttons, defaultButton);
}

bool HostDialogService::AskToOpenAddress(QWidget* parent, const QString& title, const QString& text,
                                         const QString& address)
{
    AddressToCopyDialog dialog(parent, title, text, address);
    return dialog.exec() == QDialog::Accepted;
}

QColor HostDialogService::PickColor(const QColor& initial, QWidget* parent)
{
    return QColorDialog::getColor(initial, parent);
}

QString HostDialogService::GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                           const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList HostDialogService::GetOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                                const QString& filter)
{
    // The filter shows its name alone: its patterns are written for matching, each letter in
    // both cases (PhotoFileDialogFilter), not for reading.
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter, nullptr, QFileDialog::HideNameFilterDetails);
}

QString HostDialogService::GetSaveFileName(QWidget* parent, const QString& caption, const QString& path,
                                           const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, path, filter);
}

QString HostDialogService::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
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

QString HostDialogService::GetText(QWidget* parent, const QString& title, const QString& label, bool* ok)
{
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), ok);
}
