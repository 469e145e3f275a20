#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Tells the user to open a web address themselves, where the program could not hand it to
// a browser: the text says what to do there, the address stands in a read-only field
// ready to select, and Copy Address puts it on the clipboard. OK goes on with what the
// address is for, Cancel gives it up.
class AddressToCopyDialog : public QDialog
{
    Q_OBJECT

public:
    AddressToCopyDialog(QWidget* parent, const QString& title, const QString& text, const QString& address);

    QLineEdit* AddressField() const { return addressField; }
    QPushButton* CopyButton() const { return copyButton; }

private:
    void SelectAddress();

    QLineEdit* addressField = nullptr;
    QPushButton* copyButton = nullptr;
};
