#include "uninstaller/install/StagedJudgement.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "LayoutPlaces.h"
#include "uninstaller/install/PrivateFolder.h"
#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/record/SettingsRegistry.h"
#include "uninstaller/ways/TrustedWay.h"
#include "uninstaller/ways/WrittenWay.h"

namespace {

bool IsBelow(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// The way from the open folder top to the folder at the relative path, name by name: open
// when every name is a folder; otherwise blocked names the first place that is a link or
// something else (relative to top, with its kind), or nothing when the way ends in nothing.
struct Way
{
    FolderHandle folder;
    std::string blocked;
    FolderHandle::Kind blockedKind = FolderHandle::Kind::Missing;
};

Way WayTo(const FolderHandle& top, const std::string& path)
{
    Way way;
    way.folder = top.Subfolder(".");
    std::string passed;
    for (const std::string& name : StagedTree::NamesOf(path)) {
        passed += (passed.empty() ? "" : "/") + name;
        const FolderHandle::Kind kind = way.folder.KindOf(name);
        if (kind != FolderHandle::Kind::Folder) {
            if (kind != FolderHandle::Kind::Missing) {
                way.blocked = passed;
                way.blockedKind = kind;
            }
            way.folder = FolderHandle();
            return way;
        }
        way.folder = way.folder.Subfolder(name);
    }
    return way;
}

} // namespace

StagedJudgement::StagedJudgement(Places places)
    : places_(std::move(places))
    , earlier_(InstallationRecord::Read(SettingsRegistry(QString(), places_.settingsFolder), places_.product))
{
}

QString StagedJudgement::Refusal(const StagedTree& tree) const
{
    const QString product = places_.product;
    const QString refused = QStringLiteral("%1 was not installed, and nothing was written: ").arg(product);
    for (const StagedTree::Entry& entry : tree.Entries()) {
        if (PrivateFolder::Holds(places_.programFolder, entry.path))
            return refused
                   + QStringLiteral("the staging holds '%1', where the install writes its files before it puts them "
                                    "in place.")
                         .arg(StagedTree::Shown(entry.path));
        if (entry.kind != StagedTree::Kind::Folder
            && (entry.path == places_.programFolder || IsBelow(places_.programFolder, entry.path)))
            return refused
                   + QStringLiteral("the staging holds '%1' as a link or a file, on the way to the program folder.")
                         .arg(StagedTree::Shown(entry.path));
    }
    // Nothing of the prefix is there yet: nothing stands in the way, and root's rule judges the
    // folders in which it is to be made.
    const FolderHandle target = FolderHandle::Open(places_.target);
    for (const StagedTree::Entry& entry : tree.Entries()) {
        const QString refusal = target.IsOpen() ? PlaceRefusal(target, entry) : QString();
        if (!refusal.isEmpty())
            return refused + refusal;
    }
    // Every link the install makes leads, by a relative text, into the program folder. A staged
    // link that led elsewhere (to /etc, say, where a layout folder is not there yet) would stand
    // in the prefix as root's, and whatever installs there later would write through it.
    std::set<std::string> stagedLinks;
    for (const StagedTree::Entry& entry : tree.Entries()) {
        if (entry.kind == StagedTree::Kind::Link)
            stagedLinks.insert(entry.path);
    }
    for (const StagedTree::Entry& entry : tree.Entries()) {
        if (entry.kind == StagedTree::Kind::Link && !LeadsIntoProgramFolder(entry.path, entry.linkText, stagedLinks))
            return refused
                   + QStringLiteral("the staging holds the link '%1' to '%2', which leads out of the program folder, "
                                    "where every link of the install leads.")
                         .arg(StagedTree::Shown(entry.path), StagedTree::Shown(entry.linkText));
    }
    for (const StagedTree::Entry& entry : tree.Entries()) {
        if (!IsLayoutPlace(entry))
            return refused
                   + QStringLiteral("the staging holds '%1', which is no place the install puts anything: it puts "
                                    "its program folder and its shortcuts alone, and the folders on the way to them.")
                         .arg(StagedTree::Shown(entry.path));
    }
    if (::geteuid() != 0)
        return QString();
    std::vector<std::string> written = {places_.target};
    for (const StagedTree::Entry& entry : tree.Entries()) {
        if (entry.kind == StagedTree::Kind::Folder)
            written.push_back(places_.target + "/" + entry.path);
    }
    for (const std::string& place : written) {
        const QString fault = WrittenWay::Fault(place);
        if (!fault.isEmpty())
            return refused + fault
                   + QStringLiteral(". Root installs only where no other user can change the way to what it writes "
                                    "into: that user could make a folder on it a link while root installs, and root "
                                    "would write through it wherever it led. Install without sudo, as a user who may "
                                    "write there, or as root into a prefix (and a staging folder) that nobody else "
                                    "can change.");
    }
    return QString();
}

QString StagedJudgement::PlaceRefusal(const FolderHandle& target, const StagedTree::Entry& entry) const
{
    const bool folder = entry.kind == StagedTree::Kind::Folder;
    const Way way = WayTo(target, folder ? entry.path : StagedTree::FolderOf(entry.path));
    const std::string written = places_.target + "/";
    if (way.blockedKind == FolderHandle::Kind::Link) {
        const std::string place = written + way.blocked;
        const FolderHandle linkFolder = StagedTree::FolderBelow(target, StagedTree::FolderOf(way.blocked));
        return QStringLiteral("'%1' is a link (to '%2'), and the install would write through it. Its uninstaller "
                              "follows no link, so it could never remove what lies behind one. Install with --prefix "
                              "naming a folder in which bin, etc, lib and share, and the folders the install fills in "
                              "them, are folders rather than links (the prefix itself may be a link), or make '%1' a "
                              "folder of its own.")
            .arg(StagedTree::Shown(place), StagedTree::Shown(linkFolder.LinkTarget(StagedTree::NameOf(way.blocked))));
    }
    if (way.blockedKind != FolderHandle::Kind::Missing)
        return QStringLiteral("'%1' is a file, where the install puts a folder. Move it elsewhere (or remove it, if an "
                              "install of another kind left it), and install again.")
            .arg(StagedTree::Shown(written + way.blocked));
    if (folder || !way.folder.IsOpen())
        return QString();
    const std::string name = StagedTree::NameOf(entry.path);
    const FolderHandle::Kind standing = way.folder.KindOf(name);
    const QString place = StagedTree::Shown(written + entry.path);
    if (standing == FolderHandle::Kind::Missing)
        return QString();
    // The program folder is the install's alone: what stands in it is replaced, but a folder
    // where a file goes would stop the copy halfway.
    if (IsBelow(entry.path, places_.programFolder)) {
        if (standing != FolderHandle::Kind::Folder)
            return QString();
        return QStringLiteral("'%1' is a folder, where the install puts a file. Remove it, and install again.").arg(place);
    }
    if (IsEarlierInstalls(way.folder, entry.path))
        return QString();
    const bool link = entry.kind == StagedTree::Kind::Link;
    if (standing == FolderHandle::Kind::Link) {
        const std::string leads = way.folder.LinkTarget(name);
        if (LeadsIntoProgramFolder(entry.path, leads))
            return QString();
        return QStringLiteral("'%1' is a link to '%2', where the install puts %3: it is none an install of %4 "
                              "made, and the install's %5 would take its place. Move it elsewhere (or remove it, if "
                              "it is not yours), and install again.")
            .arg(place, StagedTree::Shown(leads),
                 link ? QStringLiteral("its own link (to '%1')").arg(StagedTree::Shown(entry.linkText))
                      : QStringLiteral("a file of its own"),
                 places_.product, link ? QStringLiteral("link") : QStringLiteral("file"));
    }
    return QStringLiteral("'%1' is %2, where the install puts %3 would take its place. Move it elsewhere (or remove "
                          "it, if an install of another kind left it), and install again.")
        .arg(place, standing == FolderHandle::Kind::Folder ? QStringLiteral("a folder") : QStringLiteral("a file"),
             link ? QStringLiteral("a link to its program, and the link") : QStringLiteral("a file of its own, and that"));
}

bool StagedJudgement::IsEarlierInstalls(const FolderHandle& folder, const std::string& path) const
{
    const InstallationRecord& earlier = earlier_;
    if (!earlier.Exists()
        || (QDir::cleanPath(earlier.prefix) != QDir::cleanPath(places_.recordedPrefix)
            && !earlier.HasPrefix(places_.recordedPrefix)))
        return false;
    const QString recorded = earlier.identities.value(QDir::cleanPath(earlier.prefix + QLatin1Char('/') + StagedTree::Shown(path)));
    if (recorded.isEmpty())
        return false;
    QString left;
    if (FileIdentity::IsRecorded(folder, StagedTree::NameOf(path), recorded, nullptr, left))
        return true;
    // Where the record names a link, an empty file that nobody may read or write, of root's (or
    // of this user's), is the placeholder an earlier copy made there before the link (it
    // extracted with tar, which makes a link leading out of its folder last) and left where it
    // stopped: the install's, which an install again replaces.
    struct stat status = {};
    return recorded.startsWith(QLatin1String("link ")) && folder.StatusOf(StagedTree::NameOf(path), status)
           && S_ISREG(status.st_mode) && status.st_size == 0 && TrustedWay::IsTrustedOwner(status.st_uid)
           && (status.st_mode & 07777) == 0;
}

bool StagedJudgement::LeadsIntoProgramFolder(const std::string& path, const std::string& text,
                                             const std::set<std::string>& stagedLinks) const
{
    // Read as the system reads a relative link, but without following any link on the way: an
    // absolute text is never the install's, which makes its links relative.
    if (text.empty() || text.front() == '/')
        return false;
    // Name by name from the link's folder below the prefix: a ".." past the prefix leads out of
    // it, wherever the names after it go.
    // A name the text goes on past (to another name, a "." or a "..") is passed through, and
    // where it is a staged link, the system follows that, wherever it leads.
    std::vector<std::string> ledTo = StagedTree::NamesOf(StagedTree::FolderOf(path));
    bool passedThrough = false;
    for (const std::string& name : StagedTree::NamesOf(text)) {
        if (passedThrough) {
            std::string reached;
            for (const std::string& led : ledTo)
                reached += (reached.empty() ? "" : "/") + led;
            if (stagedLinks.count(reached) != 0)
                return false;
        }
        passedThrough = false;
        if (name.empty() || name == ".")
            continue;
        if (name != "..") {
            ledTo.push_back(name);
            passedThrough = true;
        } else if (ledTo.empty()) {
            return false;
        } else {
            ledTo.pop_back();
        }
    }
    const std::vector<std::string> programFolder = StagedTree::NamesOf(places_.programFolder);
    return ledTo.size() > programFolder.size() && std::equal(programFolder.begin(), programFolder.end(), ledTo.begin());
}

bool StagedJudgement::IsLayoutPlace(const StagedTree::Entry& entry) const
{
    const auto onTheWayTo = [&entry](const std::string& place) {
        return entry.kind == StagedTree::Kind::Folder && IsBelow(place, entry.path);
    };
    for (const std::string& folder : LayoutPlaces::Folders) {
        if (entry.path == folder || IsBelow(entry.path, folder) || onTheWayTo(folder))
            return true;
    }
    for (const std::string& shortcut : LayoutPlaces::Shortcuts) {
        if (entry.path == shortcut || onTheWayTo(shortcut))
            return true;
    }
    return !places_.leftOut.empty() && onTheWayTo(places_.leftOut);
}
