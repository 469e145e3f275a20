#pragma once

#include <QString>

class UninstallSandbox;

// A folder of the sandbox mounted through bindfs, a FUSE file system, onto another of it, for
// as long as it lives; unmounted at the end. Such a file system (as NFS) keeps a removed file
// that a process still has open, or runs, under a name of its own in the folder it lay in,
// until the process ends.
class FuseMount
{
public:
    FuseMount(const UninstallSandbox& sandbox, const QString& backing, const QString& mounted);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Made() const { return made_; }
    // Why it could not be mounted.
    const QString& Why() const { return why_; }

private:
    QString mounted_;
    QString why_;
    bool made_ = false;
};

struct FinishedProcess;

// How the uninstall of the installation in prefix, on such a file system, has ended, where each
// part of the uninstaller ran from a copy of its program in memory, or from its file: no folder
// of the installation is left but those that hold its record, and the run is complete; or where the parts ran from their files, each part's program was kept under the
// file system's own name while it ran and is named so, with the folders that stay for it, up
// to the prefix, and the run fails.
void ExpectEndOfUninstallThere(const FinishedProcess& uninstall, const QString& prefix, bool programsFromMemory);
