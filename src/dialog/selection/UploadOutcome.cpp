/*
 * Turns an upload run's two counts and its failure text into an icon, a summary and a scrolling
 * list of failures. Show trims the text once and hands the same "is there a failure" flag to
 * ToneOf and SummaryOf, so icon, words and list agree. The tone it stores is what ShownTone and
 * AllDone answer from afterwards.
 */
#include "dialog/selection/UploadOutcome.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Room for a few failures' lines; more scroll. Few enough that the upload dialogs still fit
// the smallest screen the camera does.
constexpr int FailureLines = 3;
constexpr int IconSize = 32;

QStyle::StandardPixmap IconOf(UploadOutcome::Tone tone)
{
    switch (tone) {
    case UploadOutcome::Tone::Critical:
        return QStyle::SP_MessageBoxCritical;
    case UploadOutcome::Tone::Warning:
        return QStyle::SP_MessageBoxWarning;
    case UploadOutcome::Tone::Information:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

} // namespace

UploadOutcome::UploadOutcome(QWidget* parent) : QWidget(parent)
{
    icon = new QLabel;
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    summary = new QLabel;
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    failures = new QPlainTextEdit;
    failures->setReadOnly(true);
    failures->setFixedHeight(failures->fontMetrics().lineSpacing() * FailureLines + 2 * failures->frameWidth() + 8);
    failures->hide();
    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->addWidget(summary);
    words->addWidget(failures);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(words, 1);
    hide();
}

void UploadOutcome::Show(int chosen, int uploaded, const QString& failureLines)
{
    // Text of blanks or line ends alone counts as no failure.
    const QString lines = failureLines.trimmed();
    tone = ToneOf(chosen, uploaded, !lines.isEmpty());
    icon->setPixmap(style()->standardIcon(IconOf(tone), nullptr, this).pixmap(IconSize, IconSize));
    summary->setText(SummaryOf(chosen, uploaded, !lines.isEmpty()));
    failures->setPlainText(lines);
    failures->setVisible(!lines.isEmpty());
    show();
}

QString UploadOutcome::Summary() const
{
    return summary->text();
}

QString UploadOutcome::Failures() const
{
    // isHidden tells whether Show hid the list itself; isVisible would also be false while the
    // dialog around it is closed, and the failures would be lost.
    return failures->isHidden() ? QString() : failures->toPlainText();
}

QString UploadOutcome::SummaryOf(int chosen, int uploaded, bool anyFailure)
{
    // With 10 chosen and 7 uploaded this is 3, worded as "7 of 10 photos uploaded; 3 left out:".
    const int leftOut = chosen - uploaded;
    if (leftOut > 0)
        return tr("%1 of %2 photos uploaded; %3 left out:").arg(uploaded).arg(chosen).arg(leftOut);
    if (anyFailure)
        return tr("%1 of %2 photos uploaded, but not everything went as asked:").arg(uploaded).arg(chosen);
    return tr("%1 of %2 photos uploaded.").arg(uploaded).arg(chosen);
}

UploadOutcome::Tone UploadOutcome::ToneOf(int chosen, int uploaded, bool anyFailure)
{
    // Tested first, because nothing uploaded out of 5 would also pass the warning test below. A
    // run of 0 photos without a failure falls through to Information.
    if (uploaded == 0 && (chosen > 0 || anyFailure))
        return Tone::Critical;
    if (uploaded < chosen || anyFailure)
        return Tone::Warning;
    return Tone::Information;
}
