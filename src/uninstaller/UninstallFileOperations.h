#pragma once

#include <QString>
#include <filesystem>
#include <optional>

#include "uninstaller/DeletionGuard.h"

class UninstallReport;

// The file and folder deletions of the uninstall steps. Every path passes the deletion
// guard first; a refused path is reported and left alone. Failures are reported and
// passed over, so one stubborn file never stops the rest of the uninstall.
class UninstallFileOperations
{
public:
    UninstallFileOperations(const DeletionGuard& guard, UninstallReport& report);

    // Deletes the files of one folder whose names match a wildcard pattern (matched
    // without regard to case; names beginning with "." and folders are passed over).
    // Returns how many were deleted.
    int DeleteFilesByPattern(const QString& pattern, const QString& folder);
    // Every subfolder of the folder (names beginning with "." passed over) loses its
    // setting files and images, and is removed when that deleted something and left it
    // empty. Deeper levels stay.
    void DeleteSettingSubfolders(const QString& folder);
    // A folder with everything in it.
    void DeleteFolderTree(const QString& path);
    // One file (a link is removed, never followed).
    void DeleteFile(const QString& path);

private:
    int DeleteMatchingFiles(const QString& pattern, const std::filesystem::path& folder);
    bool RemoveTree(const std::filesystem::path& path);
    void ReportFailure(const std::filesystem::path& path, const std::error_code& error);
    // The resolved path when the guard allows it; a refusal is reported.
    std::optional<std::filesystem::path> Approved(const DeletionGuard::Verdict& verdict, const QString& path);

    const DeletionGuard& guard_;
    UninstallReport& report_;
};
