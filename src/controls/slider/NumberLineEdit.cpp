#include "controls/slider/NumberLineEdit.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QToolTip>

#include "controls/UndoRedoKeys.h"

namespace {

// Long enough to read the sentence after the key that brought it.
constexpr int TipMilliseconds = 6000;

// What a key press leaves of the field: a refused key changes none of it.
struct FieldState
{
    QString text;
    int cursor;
    int selectionStart;
    QString selected;

    explicit FieldState(const QLineEdit& field)
        : text(field.text()), cursor(field.cursorPosition()), selectionStart(field.selectionStart()),
          selected(field.selectedText())
    {
    }
    bool operator==(const FieldState& other) const
    {
        return text == other.text && cursor == other.cursor && selectionStart == other.selectionStart
               && selected == other.selected;
    }
};

// A key that types a character, not a shortcut or an editing key.
bool TypesText(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers shortcut = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return !event.text().isEmpty() && event.text().at(0).isPrint() && !(event.modifiers() & shortcut);
}

bool IsEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

NumberLineEdit::NumberLineEdit(QWidget* parent) : QLineEdit(parent)
{
    tipShown.setSingleShot(true);
    tipShown.setInterval(TipMilliseconds);
    connect(&tipShown, &QTimer::timeout, this, [this] {
        if (tip)
            tip->hide();
    });
}

bool NumberLineEdit::event(QEvent* event)
{
    return LeaveUndoRedoToShortcuts(*event) || QLineEdit::event(event);
}

void NumberLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (ForwardUndoRedoKey(*this, *event))
        return;
    if (IsEnter(*event))
        JudgeTypedText();
    const FieldState before(*this);
    QLineEdit::keyPressEvent(event);
    if (TypesText(*event) && FieldState(*this) == before)
        ShowRange();
}

void NumberLineEdit::focusOutEvent(QFocusEvent* event)
{
    JudgeTypedText();
    emit Left();
    QLineEdit::focusOutEvent(event);
}

void NumberLineEdit::hideEvent(QHideEvent* event)
{
    // The tip is a window of its own, which would stay on the screen without the field.
    if (tip)
        tip->hide();
    QLineEdit::hideEvent(event);
}

void NumberLineEdit::JudgeTypedText()
{
    // Only what the user typed: a text the program wrote (a zoom with its "%") is none.
    if (isModified() && !hasAcceptableInput())
        ShowRange();
}

void NumberLineEdit::ShowRange()
{
    const QPair<QString, QString> range = rangeOf ? rangeOf() : ValidatorRange();
    if (!tip) {
        tip = new QLabel(this, Qt::ToolTip);
        tip->setObjectName(QStringLiteral("numberRangeTip"));
        tip->setForegroundRole(QPalette::ToolTipText);
        tip->setBackgroundRole(QPalette::ToolTipBase);
        tip->setPalette(QToolTip::palette());
        tip->setFont(QToolTip::font());
        tip->setMargin(3);
        tip->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    tip->setText(range.first.isEmpty() ? tr("Type a number.")
                                       : tr("Type a number from %1 to %2.").arg(range.first, range.second));
    tip->adjustSize();
    tip->move(mapToGlobal(QPoint(0, height())));
    tip->show();
    tipShown.start();
}

QPair<QString, QString> NumberLineEdit::ValidatorRange() const
{
    // Written as the validator reads them, without the group separators no field shows.
    QLocale locale = validator() ? validator()->locale() : this->locale();
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    if (const auto* whole = qobject_cast<const QIntValidator*>(validator()))
        return {locale.toString(whole->bottom()), locale.toString(whole->top())};
    if (const auto* decimal = qobject_cast<const QDoubleValidator*>(validator()))
        return {locale.toString(decimal->bottom(), 'f', QLocale::FloatingPointShortest),
                locale.toString(decimal->top(), 'f', QLocale::FloatingPointShortest)};
    return {};
}
