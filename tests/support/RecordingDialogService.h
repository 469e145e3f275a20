#pragma once

#include <QList>
#include <QStringList>
#include <QTest>

#include "application/HostDialogService.h"
#include "support/ShownModal.h"

// Stands in for the real dialogs while installed: records every message box (title and
// text) and answers questions, file choosers and the colour picker from preset answers.
// Questions take their answers in order; when none is left the default button answers.
// With showRealBoxes set, each message box and question is also shown as the program shows
// it, read as the user sees it (realBoxes) and closed.
class RecordingDialogService : public HostDialogService
{
public:
    RecordingDialogService() { HostDialogService::Install(this); }
    ~RecordingDialogService() override { HostDialogService::Install(nullptr); }

    void ShowWarning(QWidget* parent, const QString& title, const QString& text) override
    {
        warningParents.append(parent);
        titles.append(title);
        warnings.append(text);
        warningButtons.append(QMessageBox::Ok);
        ShowReal([&] { HostDialogService::ShowWarning(parent, title, text); });
    }
    void ShowWarningToClose(QWidget* parent, const QString& title, const QString& text) override
    {
        ShowReal([&] { HostDialogService::ShowWarningToClose(parent, title, text); });
        titles.append(title);
        warnings.append(text);
        warningButtons.append(QMessageBox::Close);
    }
    void ShowCritical(QWidget* parent, const QString& title, const QString& text) override
    {
        ShowReal([&] { HostDialogService::ShowCritical(parent, title, text); });
        titles.append(title);
        criticals.append(text);
    }
    void ShowInformation(QWidget* parent, const QString& title, const QString& text) override
    {
        ShowReal([&] { HostDialogService::ShowInformation(parent, title, text); });
        titles.append(title);
        informations.append(text);
    }
    QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override
    {
        ShowReal([&] { HostDialogService::AskWarning(parent, title, text, buttons, defaultButton); });
        titles.append(title);
        questions.append(text);
        return answers.isEmpty() ? defaultButton : answers.takeFirst();
    }
    QMessageBox::StandardButton AskWarning(QWidget* parent, const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) override
    {
        ++warningQuestions;
        return Ask(parent, title, text, buttons, defaultButton);
    }
    bool AskToOpenAddress(QWidget*, const QString& title, const QString& text, const QString& address) override
    {
        titles.append(title);
        addressTexts.append(text);
        addresses.append(address);
        return addressAnswers.isEmpty() ? true : addressAnswers.takeFirst();
    }
    QColor PickColor(const QColor& initial, QWidget*) override
    {
        pickedFrom = initial;
        return answer;
    }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++fileDialogs;
        return openFiles.value(0);
    }
    QStringList GetOpenFileNames(QWidget*, const QString& caption, const QString& folder,
                                 const QString& filter) override
    {
        ++fileDialogs;
        openCaption = caption;
        openFolder = folder;
        openFilter = filter;
        return openFiles;
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        ++fileDialogs;
        return saveFile;
    }
    QString GetExistingDirectory(QWidget*, const QString&, const QString&) override
    {
        ++fileDialogs;
        return folder;
    }
    QString GetText(QWidget*, const QString& title, const QString& label, bool* ok) override
    {
        titles.append(title);
        textQuestions.append(label);
        // A null answer cancels; none left cancels too.
        const QString answer = textAnswers.isEmpty() ? QString() : textAnswers.takeFirst();
        *ok = !answer.isNull();
        return answer;
    }

    void ShowReal(const std::function<void()>& show)
    {
        if (showRealBoxes)
            realBoxes << ReadModalShownBy(show);
    }

    // Photos that fail to load are told a moment later, together in one message: true once
    // at least `count` warnings were shown.
    bool WaitForWarnings(int count)
    {
        return QTest::qWaitFor([this, count] { return warnings.size() >= count; }, 10000);
    }

    bool showRealBoxes = false;
    QList<ShownModal> realBoxes;
    QStringList titles;
    QStringList warnings;
    // The window each warning was shown over (null: centred on the screen).
    QList<QWidget*> warningParents;
    // The one button of each warning, in order.
    QList<QMessageBox::StandardButton> warningButtons;
    QStringList criticals;
    QStringList informations;
    QStringList questions;
    // How many of the questions were asked as warnings.
    int warningQuestions = 0;
    QList<QMessageBox::StandardButton> answers;
    // The addresses offered to copy, with their texts, and the answers (OK when none is left).
    QStringList addressTexts;
    QStringList addresses;
    QList<bool> addressAnswers;
    QColor pickedFrom;
    QColor answer;
    QStringList openFiles;
    // What the last multiple-file chooser was opened with.
    QString openCaption;
    QString openFolder;
    QString openFilter;
    QString saveFile;
    QString folder;
    int fileDialogs = 0;
    QStringList textQuestions;
    QStringList textAnswers;
};
