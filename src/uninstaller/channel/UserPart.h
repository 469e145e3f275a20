#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// What the user's part of an uninstall did with the user's own things: the
// external-editor preset and the shared-component list in the user's settings store.
struct UserWork
{
    // False when the user's part ended before it did them.
    bool done = false;
    // One answer per file the root part asked about: whether the user's list names it as
    // the product's own and no other product's.
    std::vector<bool> remove;
    // One answer per file the root part asked about: whether the user's list names it as
    // another product's, which it then stays for.
    std::vector<bool> inUse;
    // What failed or was refused, each line naming its step, and what was deleted; as the
    // user's part wrote them, never escaped. The counts are lines left out.
    QStringList failures;
    int omittedFailures = 0;
    QStringList removed;
    int omittedRemoved = 0;
    // The entry of the program folder that holds the user's own settings folder ("." for the
    // program folder itself), where the user's session puts it there; empty where it lies
    // elsewhere. The root part takes it as an entry to keep, never as one to act on.
    QString settingsInProgramFolder;
    // That settings folder as the user's session names it, to show.
    QString settingsFolder;
};

// The part of the uninstaller that works as the user who started it: it shows every
// question and message, and does what lies in the user's own folders. The root part talks
// to it only through these calls; whatever comes back is text to show or a yes or a no,
// never a place to act on.
class UserPart
{
public:
    enum class Box
    {
        Information,
        Warning,
        Error
    };

    virtual ~UserPart() = default;

    // Shows a message, with its details (lists of lines) below it in a window; it has been
    // seen (or nobody can see it) when the run ends. The details are for a window alone: the
    // root part writes its lists on its own standard error.
    virtual void Show(Box box, const QString& title, const QString& text, const QString& details) = 0;
    // A question with the buttons Yes and No: true for Yes; nothing when nobody could be
    // asked (the user's part could not show a window).
    virtual std::optional<bool> Ask(const QString& title, const QString& text) = 0;
    // The user's steps for the product; candidates are the files the installation record
    // lists outside the product's own folders, for the user's list to say which go. Asked
    // before the program folder is removed.
    virtual UserWork Work(const QString& product, const QStringList& candidates) = 0;
};
