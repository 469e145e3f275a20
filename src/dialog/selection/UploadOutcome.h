#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The last words of an upload run, in the upload dialog itself: how many of the chosen
// photos went up and, when something went wrong, what and why, one line each, under the
// icon that fits (information when everything went up, a warning when something was left
// out or could not be filed, critical when nothing went up). Hidden until shown.
class UploadOutcome : public QWidget
{
    Q_OBJECT

public:
    enum class Tone
    {
        Information,
        Warning,
        Critical
    };

    explicit UploadOutcome(QWidget* parent = nullptr);

    // chosen: the photos of the run; uploaded: those the service took; failures: a line
    // for each thing that went wrong, empty when nothing did.
    void Show(int chosen, int uploaded, const QString& failures);

    // The summary line, and the failures' lines as shown.
    QString Summary() const;
    QString Failures() const;
    Tone ShownTone() const { return tone; }
    // Whether everything went up and nothing went wrong.
    bool AllDone() const { return tone == Tone::Information; }

    // The summary line for a run, as Show words it.
    static QString SummaryOf(int chosen, int uploaded, bool anyFailure);
    static Tone ToneOf(int chosen, int uploaded, bool anyFailure);

private:
    QLabel* icon = nullptr;
    QLabel* summary = nullptr;
    QPlainTextEdit* failures = nullptr;
    Tone tone = Tone::Information;
};
