#pragma once

#include <QDialog>
#include <QMessageBox>

class QDialogButtonBox;
class QLabel;
class QScrollArea;

// A message box that always fits its screen: the icon, the text and the standard buttons
// of a QMessageBox, but the text sits in an area that scrolls once it is taller than the
// screen leaves room for, so that a list of long photo names never pushes the buttons off
// the bottom. Escape answers as a QMessageBox does: the one button, else the button that
// rejects (Cancel, Close), else No; with none of them it does nothing.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    MessageDialog(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);

    // Shows the box modally and answers the button pressed.
    QMessageBox::StandardButton Ask();

    QMessageBox::Icon Icon() const { return icon; }
    QString Text() const;
    QList<QMessageBox::StandardButton> Buttons() const;
    QAbstractButton* Button(QMessageBox::StandardButton which) const;
    QLabel* TextLabel() const { return textLabel; }
    QScrollArea* TextArea() const { return textArea; }

    void reject() override;

protected:
    // A button's underlined letter presses it without Alt, as in a QMessageBox ("n" for No).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sizes the text's area: as wide as the text wants up to a reading width, as tall as
    // it wraps to, up to what the screen leaves beside the buttons and the title bar.
    void FitTextArea();
    QMessageBox::StandardButton EscapeButton() const;

    QMessageBox::Icon icon;
    QLabel* textLabel = nullptr;
    QScrollArea* textArea = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
};
