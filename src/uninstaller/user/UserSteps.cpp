#include "uninstaller/user/UserSteps.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "uninstaller/removal/DeletionGuard.h"
#include "uninstaller/removal/UninstallFileOperations.h"
#include "uninstaller/files/UninstallReport.h"
#include "uninstaller/user/LightroomHost.h"
#include "uninstaller/user/SharedComponentList.h"

namespace {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Deletes the file relative below the user's folder folder, entry by entry from that folder,
// never through a link: this process is the user, so the system itself holds it to what the
// user may change, and a folder of the way replaced by a link (to anywhere) is not followed.
void DeleteUsersFile(const QString& folder, const QString& relative, UninstallReport& report)
{
    const QString path = folder + QLatin1Char('/') + relative;
    const QStringList names = relative.split(QLatin1Char('/'));
    int at = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; at >= 0 && i + 1 < names.size(); ++i) {
        const QByteArray name = QFile::encodeName(names.at(i));
        struct stat status = {};
        if (::fstatat(at, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
            ::close(at);
            report.Fail(QStringLiteral("refused to delete '%1': it is reached through a link").arg(path));
            return;
        }
        const int next = ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(at);
        at = next;
        errno = error;
    }
    const QByteArray name = QFile::encodeName(names.last());
    struct stat status = {};
    if (at < 0 || ::fstatat(at, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (at >= 0)
            ::close(at);
        if (error != ENOENT && error != ENOTDIR)
            report.Fail(QStringLiteral("could not delete '%1': %2").arg(path, ErrorText(error)));
        return;
    }
    if (S_ISDIR(status.st_mode))
        report.Fail(QStringLiteral("could not delete '%1': it is a folder, not a file").arg(path));
    else if (::unlinkat(at, name.constData(), 0) == 0)
        report.Removed(path);
    else if (errno != ENOENT)
        report.Fail(QStringLiteral("could not delete '%1': %2").arg(path, ErrorText(errno)));
    ::close(at);
}

} // namespace

UserSteps::UserSteps(const QString& settingsFolder, const QString& dataFolder)
    : settingsFolder_(settingsFolder), dataFolder_(dataFolder)
{
}

UserWork UserSteps::Run(const QString& product, const QStringList& candidates)
{
    UninstallReport report;
    RemovePreset(product, report);
    UserWork work;
    ChangeComponentList(product, candidates, work, report);
    work.done = true;
    work.failures = report.Lines();
    work.omittedFailures = report.OmittedFailures();
    work.removed = report.RemovedFiles();
    work.omittedRemoved = report.OmittedRemoved();
    return work;
}

void UserSteps::RemovePreset(const QString& product, UninstallReport& report)
{
    report.BeginStep(QStringLiteral("Lightroom preset"));
    if (!dataFolder_.startsWith(QLatin1Char('/')))
        return;
    const QString relative = LightroomHost::PresetsSubfolder() + QLatin1Char('/') + product + QStringLiteral(".lrtemplate");
    if (::geteuid() != 0) {
        DeleteUsersFile(dataFolder_, relative, report);
        return;
    }
    // Root, as no other user started the uninstaller: only through folders nobody else can
    // change, never through a link.
    const DeletionGuard nothingInstalled;
    UninstallFileOperations(nothingInstalled, report).DeleteFileBelow(dataFolder_, relative);
}

void UserSteps::ChangeComponentList(const QString& product, const QStringList& candidates, UserWork& work,
                                    UninstallReport& report)
{
    report.BeginStep(QStringLiteral("Shared component files"));
    work.remove.assign(static_cast<size_t>(candidates.size()), false);
    work.inUse.assign(static_cast<size_t>(candidates.size()), false);
    SharedComponentList list(settingsFolder_);
    switch (list.Load()) {
    case SharedComponentList::Loaded::Missing:
        return;
    case SharedComponentList::Loaded::Refused:
        report.Fail(QStringLiteral("left the settings file '%1' alone: %2").arg(list.FilePath(), list.Refusal()));
        return;
    case SharedComponentList::Loaded::Read:
        break;
    }
    // A file goes only when the installation lists it too: the list is the user's to
    // write, the installation's record is not.
    list.RemoveProduct(product, candidates);
    for (int i = 0; i < candidates.size(); ++i) {
        work.remove[static_cast<size_t>(i)] = list.CandidateGoes(i);
        work.inUse[static_cast<size_t>(i)] = list.CandidateInUse(i);
    }
    list.ForEachFileNotInstalled([&](const QString& file) {
        report.Fail(QStringLiteral("refused to delete '%1': the installation did not write it").arg(file));
    });
    if (!list.Save())
        report.Fail(QStringLiteral("could not change the settings file '%1': %2").arg(list.FilePath(), list.Refusal()));
}
