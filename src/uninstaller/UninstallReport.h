#pragma once

#include <QString>
#include <QStringList>

// What went wrong during an uninstall, one line per failure, each naming its step, so
// the final message can say what is left behind instead of claiming success.
class UninstallReport
{
public:
    // The step that the following failures belong to.
    void BeginStep(const QString& step) { step_ = step; }
    void Fail(const QString& what) { lines_.append(step_ + QStringLiteral(": ") + what); }

    bool HasFailures() const { return !lines_.isEmpty(); }
    const QStringList& Lines() const { return lines_; }

private:
    QString step_;
    QStringList lines_;
};
