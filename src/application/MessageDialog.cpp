/*
 * Builds a modal message box whose text area is measured against the screen and scrolls when the
 * text is too tall. The constructor assembles icon, text and buttons, then sizes the text last,
 * since that needs the finished layout. A click, a shortcut letter and Escape all end in done()
 * with a standard button's value, which is also kept in answer for Ask to return.
 */
#include "application/MessageDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Wide enough to read a sentence in one line, narrow enough to leave the smallest screen a
// margin either side.
constexpr int ReadingWidth = 480;
// Kept free above the box for the window manager's title bar, and below it for its frame.
constexpr int WindowFrameAllowance = 40;
// Kept free between scrolling text and its scroll bar, so that no letter touches the bar.
constexpr int ScrollBarGap = 8;

QStyle::StandardPixmap IconPixmap(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStyle::SP_MessageBoxInformation;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
    case QMessageBox::NoIcon:
        break;
    }
    // Question arrives here; NoIcon does not, because the constructor then asks for no pixmap.
    return QStyle::SP_MessageBoxQuestion;
}

// The screen's area a window may take, less its frame.
QRect RoomOnScreen(const QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 800, 600);
    return screen->availableGeometry().adjusted(0, 0, 0, -WindowFrameAllowance);
}

} // namespace

MessageDialog::MessageDialog(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      icon(icon)
{
    setWindowTitle(title);
    auto* iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("messageIcon"));
    if (icon != QMessageBox::NoIcon) {
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(IconPixmap(icon), nullptr, this).pixmap(iconSize, iconSize));
    }

    textLabel = new QLabel(text);
    textLabel->setObjectName(QStringLiteral("messageText"));
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textLabel->setTextInteractionFlags(
        Qt::TextInteractionFlags(style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
    textArea = new QScrollArea;
    textArea->setObjectName(QStringLiteral("messageTextArea"));
    textArea->setFrameShape(QFrame::NoFrame);
    textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textArea->setWidgetResizable(true);
    textArea->setWidget(textLabel);

    // The cast works because QMessageBox and QDialogButtonBox give their standard buttons the same
    // values.
    buttonBox = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(buttons)));
    connect(buttonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        answer = QMessageBox::StandardButton(buttonBox->standardButton(button));
        done(answer);
    });
    // Button gives null for NoButton or for a button the box does not have; no default is set here
    // then.
    if (QAbstractButton* button = Button(defaultButton)) {
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setDefault(true);
        button->setFocus();
    }

    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(iconLabel, 0, Qt::AlignTop);
    messageRow->addWidget(textArea, 1);
    auto* layout = new QVBoxLayout(this);
    // Ties the window to the layout's size hint, so it follows the fixed size FitTextArea gives
    // the text area and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(messageRow);
    layout->addWidget(buttonBox);
    FitTextArea();
}

// Measures the text unwrapped, wraps it to the chosen width, then takes whatever the whole dialog
// exceeds the screen by off the text area alone, so icon and buttons keep their size.
void MessageDialog::FitTextArea()
{
    const QRect room = RoomOnScreen(parentWidget());
    textLabel->setWordWrap(false);
    const int natural = textLabel->sizeHint().width();
    textLabel->setWordWrap(true);
    // At most three quarters of the screen's width: text 900 wide gets 480 on a screen 1920 wide,
    // but 450 on one 600 wide.
    const int width = std::min({natural, ReadingWidth, room.width() / 2 + room.width() / 4});
    const int height = textLabel->heightForWidth(width);
    textArea->setFixedSize(width, height);
    // Makes the layout take in the new fixed size; the size hint read next could otherwise still
    // be the old one.
    layout()->activate();
    const int excess = sizeHint().height() - room.height();
    if (excess <= 0)
        return;
    // The list scrolls instead: the scroll bar takes its width beside the text, which
    // keeps the width it wrapped to.
    const int scrollBarWidth = textArea->verticalScrollBar()->sizeHint().width();
    textLabel->setContentsMargins(0, 0, ScrollBarGap, 0);
    // With a hint of 1000 and room for 700, text 800 tall gets an area of 500. Three lines stay
    // visible at least, even if the box then exceeds the room.
    textArea->setFixedSize(width + ScrollBarGap + scrollBarWidth,
                           std::max(height - excess, textLabel->fontMetrics().height() * 3));
    textArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QMessageBox::StandardButton MessageDialog::Ask()
{
    // Clears the answer of an earlier showing, so a box closed without any button answers
    // NoButton.
    answer = QMessageBox::NoButton;
    exec();
    return answer;
}

QString MessageDialog::Text() const
{
    return textLabel->text();
}

QList<QMessageBox::StandardButton> MessageDialog::Buttons() const
{
    QList<QMessageBox::StandardButton> shown;
    for (QAbstractButton* button : buttonBox->buttons())
        shown << QMessageBox::StandardButton(buttonBox->standardButton(button));
    return shown;
}

QAbstractButton* MessageDialog::Button(QMessageBox::StandardButton which) const
{
    return which == QMessageBox::NoButton ? nullptr
                                          : buttonBox->button(QDialogButtonBox::StandardButton(int(which)));
}

void MessageDialog::keyPressEvent(QKeyEvent* event)
{
    // Shift is not among these modifiers, so a capital letter works too. The shortcut is held as
    // Alt plus a letter; masking the modifiers off leaves the bare key to compare.
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))) {
        for (QAbstractButton* button : buttonBox->buttons()) {
            const QKeySequence shortcut = button->shortcut();
            if (!shortcut.isEmpty() && event->key() == int(shortcut[0] & ~Qt::KeyboardModifierMask)) {
                button->animateClick();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

// QDialog calls this for Escape and for the window's close button. Returning without done() keeps
// the box open, so where no button stands for Escape, one has to be pressed.
void MessageDialog::reject()
{
    const QMessageBox::StandardButton escape = EscapeButton();
    if (escape == QMessageBox::NoButton)
        return;
    answer = escape;
    done(answer);
}

QMessageBox::StandardButton MessageDialog::EscapeButton() const
{
    const QList<QAbstractButton*> buttons = buttonBox->buttons();
    if (buttons.size() == 1)
        return QMessageBox::StandardButton(buttonBox->standardButton(buttons.first()));
    // The outer loop goes by role, so a rejecting button wins wherever it stands: Yes, No and
    // Cancel give Cancel, Yes and No give No, Save and Discard give NoButton.
    for (const QDialogButtonBox::ButtonRole role : {QDialogButtonBox::RejectRole, QDialogButtonBox::NoRole}) {
        for (QAbstractButton* button : buttons) {
            if (buttonBox->buttonRole(button) == role)
                return QMessageBox::StandardButton(buttonBox->standardButton(button));
        }
    }
    return QMessageBox::NoButton;
}
