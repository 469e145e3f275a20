#pragma once

#include <QString>
#include <QStringList>

// What went wrong during an uninstall, one line per failure, each naming its step, so
// the final message can say what is left behind instead of claiming success; and every
// file deleted outside the program folder, so nothing goes from elsewhere unnamed.
class UninstallReport
{
public:
    // The step that the following failures belong to.
    void BeginStep(const QString& step) { step_ = step; }
    void Fail(const QString& what) { lines_.append(step_ + QStringLiteral(": ") + what); }

    void Removed(const QString& path) { removed_.append(path); }

    bool HasFailures() const { return !lines_.isEmpty(); }
    const QStringList& Lines() const { return lines_; }
    const QStringList& RemovedFiles() const { return removed_; }

private:
    QString step_;
    QStringList lines_;
    QStringList removed_;
};
