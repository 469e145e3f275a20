#pragma once

#include <QString>
#include <QStringList>

// What went wrong during an uninstall, one line per failure, each naming its step, so
// the final message can say what is left behind instead of claiming success; and every
// file deleted outside the program folder, so nothing goes from elsewhere unnamed.
//
// Paths in the lines may come from a store any user can write: control characters in
// them are shown escaped, so no path can make up lines of its own. What this process
// failed at and deleted itself is kept apart from what the user's part reported (its lines
// "as given"), which root shows apart and after its own: no line of the user's part can pass
// for root's, and no flood of them can push root's out of sight. Each list keeps its first
// lines only and counts the rest: a store of a million entries makes a report of a few
// hundred lines.
class UninstallReport
{
public:
    // The most lines each list keeps.
    static constexpr int MostKept = 200;

    // Lines, the first MostKept of them kept, and how many more there were.
    struct List
    {
        QStringList lines;
        int omitted = 0;

        bool IsEmpty() const { return lines.isEmpty() && omitted == 0; }
        // Appends the line while the list holds fewer than MostKept, else counts it.
        void Keep(const QString& line);
    };

    // The step that the following failures belong to.
    void BeginStep(const QString& step);
    void Fail(const QString& what);
    // Whether another failure would be kept as a line rather than counted: a caller need not
    // build the text of one that would not be.
    bool KeepsAnotherFailure() const { return failures_.lines.size() < MostKept; }
    // Counts a failure whose line would not be kept.
    void CountFailure() { ++failures_.omitted; }
    // A line the user's part wrote, naming its own step and escaped as Fail escapes its
    // lines. Control characters in it are escaped again, so no line of its can make up lines
    // of its own.
    void FailAsGiven(const QString& line);
    void Removed(const QString& path);
    // A path the user's part deleted, escaped as Removed escapes one.
    void RemovedAsGiven(const QString& path);
    // Lines the user's part left out of what it sent, to be counted.
    void CountOmitted(int failures, int removed);

    bool HasFailures() const { return !failures_.IsEmpty() || !partsFailures_.IsEmpty(); }
    // This process's own failures and deletions.
    const List& Failures() const { return failures_; }
    const List& Removals() const { return removals_; }
    // What the user's part reported.
    const List& PartsFailures() const { return partsFailures_; }
    const List& PartsRemovals() const { return partsRemovals_; }
    // Every failure and deletion: this process's own first, then what the user's part
    // reported; and how many were counted beyond the lines kept.
    QStringList Lines() const { return failures_.lines + partsFailures_.lines; }
    QStringList RemovedFiles() const { return removals_.lines + partsRemovals_.lines; }
    int OmittedFailures() const { return failures_.omitted + partsFailures_.omitted; }
    int OmittedRemoved() const { return removals_.omitted + partsRemovals_.omitted; }

    // The text with backslashes doubled (unless told not to, for a text escaped before)
    // and every control, format or separator character written as \n, \t, \r, \xHH or
    // \uHHHH.
    static QString Escaped(const QString& text, bool doubleBackslashes = true);

private:
    QString step_;
    List failures_;
    List removals_;
    List partsFailures_;
    List partsRemovals_;
};
