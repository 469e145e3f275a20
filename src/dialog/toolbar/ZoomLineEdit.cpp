#include "dialog/toolbar/ZoomLineEdit.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Two decimals, as the field shows a zoom below 100 %.
constexpr int PercentDecimals = 2;

} // namespace

ZoomLineEdit::ZoomLineEdit(QWidget* parent) : NumberLineEdit(parent)
{
    // The field writes and reads its percentages the one way, with a decimal point, in any
    // language: a German comma would be taken for a thousands separator.
    QLocale written = QLocale::c();
    written.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    auto* percentages = new QDoubleValidator(MinimumZoom * 100.0, MaximumZoom * 100.0, PercentDecimals, this);
    percentages->setNotation(QDoubleValidator::StandardNotation);
    percentages->setLocale(written);
    setValidator(percentages);
    connect(this, &NumberLineEdit::Left, this, &ZoomLineEdit::textModified);
}

void ZoomLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Return sets the typed zoom; let through, it would press the dialog's OK and apply the
    // filter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        JudgeTypedText();
        textModified();
        event->accept();
        return;
    }
    NumberLineEdit::keyPressEvent(event);
}

void ZoomLineEdit::textModified()
{
    if (text() == lastText)
        return;
    lastText = text();
    QString number = lastText;
    number.replace(QLatin1Char('%'), QLatin1Char(' '));
    bool isNumber = false;
    const double percent = number.trimmed().toDouble(&isNumber);
    if (isNumber)
        emit NewZoomLevel(qBound(MinimumZoom, percent / 100.0, MaximumZoom));
    else
        emit NewZoomLevel(zoom);
}

void ZoomLineEdit::newZoomValue(double newZoom)
{
    const QSignalBlocker blocker(this);
    zoom = newZoom;
    // Below 100 % the fraction matters (12.50 %); above, whole percents do.
    if (newZoom < 1.0)
        setText(QStringLiteral("%1 %").arg(newZoom * 100.0, 0, 'f', 2));
    else
        setText(QStringLiteral("%1 %").arg(int(newZoom * 100.0)));
    lastText = text();
}
