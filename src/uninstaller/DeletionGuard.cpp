/*
 * Judges a path in two stages. Its text alone can refuse it; what passes is resolved on disk and
 * goes to Judge, which compares it part by part with the protected folders first and the roots
 * second. Both lists are resolved once, in the constructor, so that links are followed on either
 * side of a comparison. A path with nothing behind it comes back as Missing, which is the default
 * verdict.
 */
#include "uninstaller/DeletionGuard.h"

#include <QFile>
#include <algorithm>

#include "uninstaller/UninstallFolders.h"

namespace fs = std::filesystem;

namespace {

// Folders of the system itself; no installation owns them or anything above them.
const char* const SystemFolders[] = {"/",     "/bin",  "/boot", "/dev", "/etc",  "/home", "/lib", "/lib32",
                                     "/lib64", "/libx32", "/media", "/mnt", "/opt", "/proc", "/root", "/run",
                                     "/sbin",  "/srv",  "/sys",  "/tmp", "/usr",  "/var"};

// The standard folders of a prefix: an installation puts its own folders into them.
const char* const PrefixFolders[] = {"bin",     "etc",  "games", "include", "lib",   "lib32", "lib64",
                                     "libexec", "libx32", "local", "sbin",    "share", "src",   "var"};

fs::path ToPath(const QString& text)
{
    return fs::path(QFile::encodeName(text).toStdString());
}

// Resolves what exists of a path and keeps the rest as written, so folders that are not
// there (yet) still compare correctly with resolved paths.
fs::path Resolved(const QString& text)
{
    std::error_code error;
    const fs::path path = fs::weakly_canonical(ToPath(text), error);
    // When resolving fails, the path as written stands in, so a protected folder still stays on
    // the list.
    return error ? ToPath(text).lexically_normal() : path;
}

// Whether inner lies strictly below outer; both resolved.
bool IsStrictlyBelow(const fs::path& inner, const fs::path& outer)
{
    // Compares whole parts, not text: "/usr/lib32" does not lie below "/usr/lib", because "lib32"
    // differs from "lib".
    auto innerPart = inner.begin();
    for (const fs::path& outerPart : outer) {
        if (outerPart.empty())
            continue; // the empty last element of a path ending in a separator
        if (innerPart == inner.end() || *innerPart != outerPart)
            return false;
        ++innerPart;
    }
    // Equal paths leave no part over and give false; so does a lone trailing separator, whose last
    // part is empty.
    return innerPart != inner.end() && !innerPart->empty();
}

// Gives the reason to refuse, or an empty string when the text passes.
QString LexicalRefusal(const QString& text)
{
    // A system call would end the path at the null, so another path than the one judged would be
    // used.
    if (text.contains(QChar(0)))
        return QStringLiteral("it is not a valid path");
    if (!text.startsWith(QLatin1Char('/')))
        return QStringLiteral("it is not an absolute path");
    // Only a whole part counts: "/a/b..c" passes, "/a/../c" does not.
    if (text.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QStringLiteral("it contains \"..\"");
    return QString();
}

DeletionGuard::Verdict Refusal(const QString& reason)
{
    return {DeletionGuard::Outcome::Refused, fs::path(), reason};
}

// Does not follow a link in the last place, so a link that leads nowhere still counts as there and
// can be deleted.
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

DeletionGuard::DeletionGuard(const QStringList& roots, const QStringList& protectedFolders)
{
    // An empty root must be skipped too: it has no parts, so IsStrictlyBelow would find every path
    // below it.
    for (const QString& root : roots) {
        // A root of "/" would let everything through.
        if (!root.isEmpty() && Resolved(root) != fs::path("/"))
            roots_.push_back(Resolved(root));
    }
    for (const QString& folder : protectedFolders) {
        if (!folder.isEmpty())
            protected_.push_back(Resolved(folder));
    }
}

DeletionGuard DeletionGuard::ForInstallation(const UninstallFolders& folders)
{
    const QString prefix = folders.InstallationRoot();
    QStringList protectedFolders = {folders.home,     folders.userSettings, folders.systemSettings,
                                    folders.userData, folders.commonData,   prefix};
    for (const char* folder : SystemFolders)
        protectedFolders.append(QString::fromLatin1(folder));
    for (const QString& base : {QStringLiteral("/usr"), QStringLiteral("/usr/local"), prefix}) {
        if (base.isEmpty())
            continue;
        for (const char* folder : PrefixFolders)
            protectedFolders.append(base + QLatin1Char('/') + QString::fromLatin1(folder));
    }
    // The prefix is both a root and protected. With a prefix of /opt/app, /opt/app and
    // /opt/app/share are refused, while /opt/app/share/x is allowed.
    return DeletionGuard({prefix, folders.userData}, protectedFolders);
}

DeletionGuard::Verdict DeletionGuard::CheckFolder(const QString& path) const
{
    const QString refusal = LexicalRefusal(path);
    if (!refusal.isEmpty())
        return Refusal(refusal);
    std::error_code error;
    const fs::path resolved = fs::canonical(ToPath(path), error);
    // A missing folder, or a link that leads nowhere: nothing to delete.
    if (error)
        return {};
    return Judge(resolved);
}

DeletionGuard::Verdict DeletionGuard::CheckEntry(const QString& path) const
{
    const QString refusal = LexicalRefusal(path);
    if (!refusal.isEmpty())
        return Refusal(refusal);
    const fs::path entry = ToPath(path);
    // A path ending in a separator names no entry, so it comes back as Missing.
    if (!entry.has_filename() || !Exists(entry))
        return {};
    std::error_code error;
    const fs::path folder = fs::canonical(entry.parent_path(), error);
    if (error)
        return {};
    // The last name is added unresolved, so a link is judged by where it lies and not by where it
    // leads.
    return Judge(folder / entry.filename());
}

DeletionGuard::Verdict DeletionGuard::Judge(const fs::path& resolved) const
{
    // Comes before the roots so that protection wins where a folder is on both lists. Paths below
    // a protected folder pass this test; "/usr" fails it both as itself and as the holder of
    // "/usr/lib".
    const bool isOrHoldsProtected = std::any_of(protected_.begin(), protected_.end(), [&](const fs::path& folder) {
        return folder == resolved || IsStrictlyBelow(folder, resolved);
    });
    if (isOrHoldsProtected)
        return Refusal(QStringLiteral("it is a system or home folder, or holds one"));
    const bool belowRoot = std::any_of(roots_.begin(), roots_.end(),
                                       [&](const fs::path& root) { return IsStrictlyBelow(resolved, root); });
    if (!belowRoot)
        return Refusal(QStringLiteral("it lies outside the folders the installation uses"));
    return {Outcome::Allowed, resolved, QString()};
}
