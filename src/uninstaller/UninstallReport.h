#pragma once

#include <QString>
#include <QStringList>

// What went wrong during an uninstall, one line per failure, each naming its step, so
// the final message can say what is left behind instead of claiming success; and every
// file deleted outside the program folder, so nothing goes from elsewhere unnamed.
//
// Paths in the lines may come from a store any user can write: control characters in
// them are shown escaped, so no path can make up lines of its own, and the failures of
// the installation's own steps come before those of the steps that follow the user's
// store, so no flood of the user's entries can push them out of sight.
class UninstallReport
{
public:
    // Where the paths of a step come from.
    enum class Source
    {
        Installation, // the installation record, which only the installer can write
        User          // the user's own store or folders
    };

    // The step that the following failures belong to.
    void BeginStep(const QString& step, Source source = Source::Installation);
    void Fail(const QString& what);
    void Removed(const QString& path);

    bool HasFailures() const { return !installationLines_.isEmpty() || !userLines_.isEmpty(); }
    // The installation's failures first, then those that come from the user.
    QStringList Lines() const { return installationLines_ + userLines_; }
    const QStringList& RemovedFiles() const { return removed_; }

    // The text with backslashes doubled and every control, format or separator character
    // written as \n, \t, \r, \xHH or \uHHHH.
    static QString Escaped(const QString& text);

private:
    QString step_;
    Source source_ = Source::Installation;
    QStringList installationLines_;
    QStringList userLines_;
    QStringList removed_;
};
