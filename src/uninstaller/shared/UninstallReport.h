#pragma once

#include <QString>
#include <QStringList>

// What went wrong during an uninstall, one line per failure, each naming its step, so
// the final message can say what is left behind instead of claiming success; and every
// file deleted outside the program folder, so nothing goes from elsewhere unnamed.
//
// Paths in the lines may come from a store any user can write: control characters in
// them are shown escaped, so no path can make up lines of its own, and the failures of the
// installation's own steps and this process's own deletions are kept apart from the user's
// and come first, so no flood of the user's entries can push them out of sight. Each list
// keeps its first lines only and counts the rest: a store of a million entries makes a
// report of a few hundred lines.
class UninstallReport
{
public:
    // Where the paths of a step come from.
    enum class Source
    {
        Installation, // the installation record, which only the installer can write
        User          // the user's own store or folders
    };
    // The most lines each list keeps.
    static constexpr int MostKept = 200;

    // The step that the following failures belong to.
    void BeginStep(const QString& step, Source source = Source::Installation);
    void Fail(const QString& what);
    // A line the user's part wrote, naming its own step and escaped as Fail escapes its
    // lines; it counts as the user's. Control characters in it are escaped again, so no
    // line of its can make up lines of its own.
    void FailAsGiven(const QString& line);
    void Removed(const QString& path);
    // A path the user's part deleted, escaped as Removed escapes one; it counts as the user's.
    void RemovedAsGiven(const QString& path);
    // Lines the user's part left out of what it sent, to be counted.
    void CountOmitted(int failures, int removed);

    bool HasFailures() const { return !installationLines_.isEmpty() || !userLines_.isEmpty() || omittedFailures_ > 0; }
    // The installation's failures first, then those that come from the user.
    QStringList Lines() const { return installationLines_ + userLines_; }
    // This process's own deletions first, then those the user's part reported.
    QStringList RemovedFiles() const { return removed_ + userRemoved_; }
    // How many failures and removed files were counted beyond the lines kept.
    int OmittedFailures() const { return omittedFailures_; }
    int OmittedRemoved() const { return omittedRemoved_; }

    // The text with backslashes doubled (unless told not to, for a text escaped before)
    // and every control, format or separator character written as \n, \t, \r, \xHH or
    // \uHHHH.
    static QString Escaped(const QString& text, bool doubleBackslashes = true);

private:
    // Appends the line while the list holds fewer than MostKept, else counts it.
    static void Keep(QStringList& lines, const QString& line, int& omitted);

    QString step_;
    Source source_ = Source::Installation;
    QStringList installationLines_;
    QStringList userLines_;
    QStringList removed_;
    QStringList userRemoved_;
    int omittedFailures_ = 0;
    int omittedRemoved_ = 0;
};
