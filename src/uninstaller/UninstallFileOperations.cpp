/*
 * Deletes files and folders for the uninstall steps, asking the guard about the path it is given
 * before touching it. The public methods pass the guard's verdict through Approved and work on the
 * resolved path it hands back, not on the text they received. DeleteMatchingFiles and RemoveTree
 * do not ask again, so they must be called with an approved path or one below it. Failures go to
 * the report and the work continues with the next entry.
 */
#include "uninstaller/UninstallFileOperations.h"

#include <QFile>
#include <QRegularExpression>
#include <vector>

#include "uninstaller/DeletionGuard.h"
#include "uninstaller/UninstallReport.h"

namespace fs = std::filesystem;

namespace {

QString ToText(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

bool IsHidden(const fs::path& path)
{
    return path.filename().native().rfind('.', 0) == 0;
}

// The entries of a folder, listed before anything in it changes.
std::vector<fs::directory_entry> EntriesOf(const fs::path& folder, std::error_code& error)
{
    std::vector<fs::directory_entry> entries;
    // An error ends the loop but keeps the entries read so far, so callers must look at error to
    // know whether the list is complete.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(*it);
    return entries;
}

// The setting files and images that a data subfolder holds.
const char* const SettingFilePatterns[] = {"*.f1s", "*.png", "*.jpg", "*.jpeg"};

} // namespace

// Both objects are kept by reference and must outlive this one.
UninstallFileOperations::UninstallFileOperations(const DeletionGuard& guard, UninstallReport& report)
    : guard_(guard), report_(report)
{
}

int UninstallFileOperations::DeleteFilesByPattern(const QString& pattern, const QString& folder)
{
    const std::optional<fs::path> approved = Approved(guard_.CheckFolder(folder), folder);
    return approved ? DeleteMatchingFiles(pattern, *approved) : 0;
}

int UninstallFileOperations::DeleteMatchingFiles(const QString& pattern, const fs::path& folder)
{
    // File names are matched without regard to case, as the installers that wrote them expect.
    const QRegularExpression matcher(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    std::error_code error;
    const std::vector<fs::directory_entry> entries = EntriesOf(folder, error);
    // An incomplete list deletes nothing here, whereas DeleteSettingSubfolders reports the error
    // and goes on with what was listed.
    if (error) {
        ReportFailure(folder, error);
        return 0;
    }
    int deleted = 0;
    for (const fs::directory_entry& entry : entries) {
        // The converted pattern is anchored to the whole name: "*.png" matches "A.PNG" but not
        // "a.png.bak".
        if (IsHidden(entry.path()) || !matcher.match(ToText(entry.path().filename())).hasMatch())
            continue;
        // The status is that of the entry itself, so a link to a folder is not taken for a folder:
        // the link is removed and its target stays.
        if (fs::is_directory(entry.symlink_status(error)))
            continue;
        // remove answers false without an error when the file is already gone; that is neither
        // counted nor reported.
        if (fs::remove(entry.path(), error))
            ++deleted;
        else if (error)
            ReportFailure(entry.path(), error);
    }
    return deleted;
}

void UninstallFileOperations::DeleteSettingSubfolders(const QString& folder)
{
    const std::optional<fs::path> approved = Approved(guard_.CheckFolder(folder), folder);
    if (!approved)
        return;
    std::error_code error;
    const std::vector<fs::directory_entry> entries = EntriesOf(*approved, error);
    if (error)
        ReportFailure(*approved, error);
    for (const fs::directory_entry& entry : entries) {
        // Unlike the check in DeleteMatchingFiles, this status follows links, so a link to a
        // folder counts as a subfolder and a dangling one is passed over.
        if (IsHidden(entry.path()) || !fs::is_directory(entry.status(error)))
            continue;
        // A subfolder may be a link; it is followed only to where the guard allows.
        const QString subfolderText = ToText(entry.path());
        const std::optional<fs::path> subfolder = Approved(guard_.CheckFolder(subfolderText), subfolderText);
        if (!subfolder)
            continue;
        int deleted = 0;
        for (const char* pattern : SettingFilePatterns)
            deleted += DeleteMatchingFiles(QString::fromLatin1(pattern), *subfolder);
        // Removing succeeds only when nothing else is left in it; a subfolder that still
        // holds other files is meant to stay.
        if (deleted > 0)
            fs::remove(*subfolder, error);
    }
}

void UninstallFileOperations::DeleteFolderTree(const QString& path)
{
    if (const std::optional<fs::path> approved = Approved(guard_.CheckFolder(path), path))
        RemoveTree(*approved);
}

// Works from the bottom up, since a folder can be removed only once it is empty. Answers false
// when anything below path stayed; the reason has then been reported where it arose.
bool UninstallFileOperations::RemoveTree(const fs::path& path)
{
    std::error_code error;
    bool removedAll = true;
    // A link to a folder is not entered but removed like a file, which keeps the walk inside the
    // tree the guard approved.
    if (fs::is_directory(fs::symlink_status(path, error))) {
        // A folder without write permission keeps its entries even from its owner; the
        // folder goes anyway, so give it the permissions its deletion needs first.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
        const std::vector<fs::directory_entry> entries = EntriesOf(path, error);
        if (error) {
            ReportFailure(path, error);
            return false;
        }
        // The call stands before && so that a failure in one entry does not keep the remaining
        // ones from being removed.
        for (const fs::directory_entry& entry : entries)
            removedAll = RemoveTree(entry.path()) && removedAll;
    }
    // Trying the folder anyway would fail because it is not empty, and add a line for each level
    // above the entry that stayed.
    if (!removedAll)
        return false;
    if (!fs::remove(path, error) && error) {
        ReportFailure(path, error);
        return false;
    }
    return true;
}

void UninstallFileOperations::DeleteFile(const QString& path)
{
    const std::optional<fs::path> approved = Approved(guard_.CheckEntry(path), path);
    if (!approved)
        return;
    std::error_code error;
    // remove would also delete an empty folder, so folders are turned away first.
    if (fs::is_directory(fs::symlink_status(*approved, error))) {
        report_.Fail(QStringLiteral("could not delete '%1': it is a folder, not a file").arg(path));
        return;
    }
    if (!fs::remove(*approved, error) && error)
        ReportFailure(*approved, error);
}

void UninstallFileOperations::ReportFailure(const fs::path& path, const std::error_code& error)
{
    report_.Fail(QStringLiteral("could not delete '%1': %2")
                     .arg(ToText(path), QString::fromLocal8Bit(error.message().c_str())));
}

// A refusal is reported; an outcome that is neither Refused nor Allowed gives no path and no line,
// so callers simply skip it.
std::optional<fs::path> UninstallFileOperations::Approved(const DeletionGuard::Verdict& verdict, const QString& path)
{
    if (verdict.outcome == DeletionGuard::Outcome::Refused)
        report_.Fail(QStringLiteral("refused to delete '%1': %2").arg(path, verdict.refusal));
    if (verdict.outcome != DeletionGuard::Outcome::Allowed)
        return std::nullopt;
    return verdict.path;
}
