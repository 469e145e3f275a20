#pragma once

#include <QString>

// A new version of a file is written beside it under a temporary name and moved over it
// only once complete, so that a failure while writing (a full disk, a codec error) never
// leaves the old file empty or half written. The temporary file keeps the target's suffix,
// so that tools that judge files by their names treat it as the target.
class AtomicFileReplacement
{
public:
    // Creates the temporary file in the target's folder, exclusively, with the usual
    // permissions for a new file. An existing target the process may not write is refused.
    // Throws std::system_error.
    explicit AtomicFileReplacement(const QString& targetPath);
    // Removes the temporary file unless it was committed.
    ~AtomicFileReplacement();
    AtomicFileReplacement(const AtomicFileReplacement&) = delete;
    AtomicFileReplacement& operator=(const AtomicFileReplacement&) = delete;

    const QString& TemporaryPath() const { return temporaryPath_; }
    const QString& TargetPath() const { return targetPath_; }
    // Flushes the temporary file to the disk, gives it the permissions the target had (the
    // writers may have replaced the temporary file meanwhile) and renames it over the
    // target. Throws std::system_error; the temporary file is then still removed by the
    // destructor.
    void Commit();

private:
    QString targetPath_;
    QString temporaryPath_;
    // The existing target's permission bits, or -1 when there was no target.
    int targetMode_ = -1;
    bool committed_ = false;
};
