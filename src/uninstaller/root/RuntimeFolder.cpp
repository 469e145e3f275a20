#include "uninstaller/root/RuntimeFolder.h"

#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/random.h>
#include <sys/stat.h>

#include "uninstaller/root/RemovedOnSignal.h"
#include "uninstaller/ways/TreeRemoval.h"
#include "uninstaller/ways/TrustedWay.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

const char* const Parent = "/tmp";
// Names tried before giving up: a name taken already is someone else's.
constexpr int Attempts = 16;

// A name nobody can guess before it is made.
std::string RandomName()
{
    unsigned char bytes[12];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        return std::string();
    std::string name = "brevane-uninstall-runtime-";
    for (const unsigned char byte : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        name += hex;
    }
    return name;
}

} // namespace

RuntimeFolder::RuntimeFolder()
{
    // /tmp itself must be reached through folders only root may change, and be root's and
    // sticky: nobody else may rename or remove what root makes there.
    QString refusal;
    parent_ = TrustedWay::Open(Parent, refusal);
    if (!parent_.IsOpen()) {
        why_ = refusal.isEmpty() ? std::strerror(parent_.Error()) : refusal.toStdString();
        return;
    }
    int error = EEXIST;
    for (int attempt = 0; attempt < Attempts && name_.empty() && error == EEXIST; ++attempt) {
        const std::string name = RandomName();
        if (name.empty()) {
            error = errno != 0 ? errno : EIO;
            break;
        }
        error = ::mkdirat(parent_.Descriptor(), name.c_str(), 0700) == 0 ? 0 : errno;
        if (error == 0)
            name_ = name;
    }
    if (name_.empty()) {
        why_ = std::strerror(error);
        return;
    }
    // What was made is what is handed on: root's, for root alone, with the owner's rights
    // whatever root's umask took away (Qt wants exactly those), set through the descriptor.
    folder_ = parent_.Subfolder(name_);
    struct stat status = {};
    if (!folder_.Status(status) || status.st_uid != 0 || ::fchmod(folder_.Descriptor(), 0700) != 0
        || !TrustedWay::FolderFault(folder_).isEmpty()) {
        why_ = "the folder made is not root's alone";
        return;
    }
    path_ = std::string(Parent) + "/" + name_;
    RemovedOnSignal::Arm(parent_.Descriptor(), folder_.Descriptor(), name_, path_);
}

RuntimeFolder::~RuntimeFolder()
{
    Remove();
}

bool RuntimeFolder::Remove()
{
    if (removed_ || name_.empty() || !folder_.IsOpen())
        return true;
    removed_ = true;
    UninstallReport report;
    const QString path = QString::fromStdString(std::string(Parent) + "/" + name_);
    // A signal meanwhile removes what is left: the folder is no longer the signal's once it
    // is gone.
    const bool gone = TreeRemoval(report, false).Remove(parent_, name_, folder_, path);
    RemovedOnSignal::Disarm();
    if (!gone) {
        std::fprintf(stderr, "brevane-uninstall: its runtime folder %s/%s could not be removed whole:\n", Parent,
                     name_.c_str());
        for (const QString& line : report.Failures().lines)
            std::fprintf(stderr, "  %s\n", line.toLocal8Bit().constData());
    }
    return gone;
}
