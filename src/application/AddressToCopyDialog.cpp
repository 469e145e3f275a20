#include "application/AddressToCopyDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough to read the text in a few lines, narrow enough for the smallest screen.
constexpr int TextWidth = 420;

} // namespace

AddressToCopyDialog::AddressToCopyDialog(QWidget* parent, const QString& title, const QString& text,
                                         const QString& address)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    setWindowTitle(title);
    auto* message = new QLabel(text);
    message->setObjectName(QStringLiteral("addressMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFixedWidth(TextWidth);

    // A field, not a label: the address is long and must be taken whole, never wrapped
    // into pieces the user would have to join.
    addressField = new QLineEdit(address);
    addressField->setObjectName(QStringLiteral("addressField"));
    addressField->setReadOnly(true);
    copyButton = new QPushButton(tr("Copy Address"));
    copyButton->setObjectName(QStringLiteral("copyAddressButton"));
    copyButton->setAutoDefault(false);
    connect(copyButton, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(addressField->text());
        SelectAddress();
    });
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(addressField, 1);
    addressRow->addWidget(copyButton);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(addressRow);
    layout->addWidget(buttons);
    addressField->setFocus();
    SelectAddress();
}

void AddressToCopyDialog::SelectAddress()
{
    // All of it, with its beginning in view: the end of a long address says nothing of
    // where it leads.
    const int length = addressField->text().size();
    addressField->setSelection(length, -length);
}
