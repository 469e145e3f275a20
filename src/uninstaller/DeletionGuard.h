#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <vector>

class UninstallFolders;

// Decides whether the uninstaller may delete a path. Paths come from settings files that
// installers (and, for the user's own store, the user) write, while the uninstaller runs
// with the rights to delete anything. So a path is deleted only when it is absolute,
// free of "..", lies strictly below a folder the installation uses once every link in
// it is resolved, and is neither a system or home folder nor holds one.
class DeletionGuard
{
public:
    enum class Outcome
    {
        Allowed,
        Missing, // nothing there: nothing to delete, nothing to report
        Refused
    };
    struct Verdict
    {
        Outcome outcome = Outcome::Missing;
        // The path to delete, every link resolved, when allowed.
        std::filesystem::path path;
        // Why, when refused.
        QString refusal;
    };

    DeletionGuard(const QStringList& roots, const QStringList& protectedFolders);
    // The roots an installation uses (its prefix, the user's application data) and the
    // folders no installation owns.
    static DeletionGuard ForInstallation(const UninstallFolders& folders);

    // A folder to delete with its contents: every link in the path, the last one
    // included, is resolved first.
    Verdict CheckFolder(const QString& path) const;
    // A file or link to delete: the folder it is in is resolved, the entry itself is
    // what goes (a link is removed, never followed).
    Verdict CheckEntry(const QString& path) const;

private:
    Verdict Judge(const std::filesystem::path& resolved) const;

    std::vector<std::filesystem::path> roots_;
    std::vector<std::filesystem::path> protected_;
};
