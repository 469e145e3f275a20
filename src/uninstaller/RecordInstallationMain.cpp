#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/files/FolderHandle.h"
#include "uninstaller/install/StopSignal.h"
#include "uninstaller/ways/FileIdentity.h"
#include "uninstaller/record/InstallationKey.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/record/SettingsRegistry.h"

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: brevane-record-installation SETTINGS_FOLDER PRODUCT PREFIX PROGRAM_FOLDER "
                         "[--destdir FOLDER] [--shortcut NAME=PATH ...] [--file PATH ...] [--link PATH=TEXT ...] [--folder PATH ...] "
                         "[--installed-over PROGRAM_FOLDER] [--shortcuts-of STAGED_SETTINGS_FOLDER]\n");
    return ExitStatus::UnknownOption;
}

// place, spelled below from (a prefix) when it lies there, spelled below to instead.
QString Respelled(const QString& place, const QString& from, const QString& to)
{
    const QString cleaned = QDir::cleanPath(place);
    const QString cleanedFrom = QDir::cleanPath(from);
    return !from.isEmpty() && cleaned.startsWith(cleanedFrom + QLatin1Char('/')) ? to + cleaned.mid(cleanedFrom.size())
                                                                                 : cleaned;
}

// The shortcuts of the record a staged install wrote in stagedSettings, spelled below the
// record's prefix: those alone that name a link the files list, as what the staging held is
// all that was installed; the rest of that record is not taken.
QList<QPair<QString, QString>> StagedShortcuts(const QString& stagedSettings, const InstallationRecord& record)
{
    const InstallationRecord staged = InstallationRecord::Read(SettingsRegistry(QString(), stagedSettings), record.product);
    QList<QPair<QString, QString>> shortcuts;
    for (const auto& shortcut : staged.shortcuts) {
        const QString place = Respelled(shortcut.second, staged.prefix, record.prefix);
        if (record.files.contains(place))
            shortcuts.append({shortcut.first, place});
    }
    return shortcuts;
}

// The folders an earlier install made on the way to its program folder before it stopped, short
// of making that: installing again finds them there, makes none of them itself and, naming
// none, left them after its uninstall. Such an install's record was written before it wrote
// anything, so it lists no file in the program folder, which is not there; each folder it names
// that stands is still a folder (never what a link there leads to) holding nothing but others of
// them. A record that lists files of its program folder is a finished install's, whose folders
// its uninstall removed and dropped from it but for those that held the uninstaller: whatever
// stands in their places now is someone else's, and so is a folder that holds anything else.
QStringList MadeByAStoppedInstall(const InstallationRecord& earlier, const QString& programFolder,
                                  const std::function<QString(const QString&)>& respelled)
{
    const QString programFolderPrefix = QDir::cleanPath(earlier.programFolder) + QLatin1Char('/');
    for (const QString& file : earlier.files) {
        if (QDir::cleanPath(file).startsWith(programFolderPrefix))
            return {};
    }
    struct stat status = {};
    if (::lstat(QFile::encodeName(programFolder).constData(), &status) == 0 || errno != ENOENT)
        return {};
    QStringList standing;
    for (const QString& folder : earlier.folders) {
        const QString place = respelled(folder);
        if (::lstat(QFile::encodeName(place).constData(), &status) == 0 && S_ISDIR(status.st_mode))
            standing.append(place);
    }
    // Those below a folder first, their paths being longer.
    std::sort(standing.begin(), standing.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList made;
    for (const QString& folder : standing) {
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        const bool holdsOnlyThose = std::all_of(entries.begin(), entries.end(), [&](const QString& entry) {
            return made.contains(folder + QLatin1Char('/') + entry);
        });
        if (holdsOnlyThose)
            made.append(folder);
    }
    return made;
}

// A folder the recorder made on the way to the record's, by its name in the folder above it.
struct MadeFolder
{
    FolderHandle above;
    std::string name;
};

// Makes the folder and each one missing on the way to it, top first, each through the one above
// it; answers those it made, with error an errno value where one could not be made or entered.
std::vector<MadeFolder> MakeWay(const std::string& folder, int& error)
{
    error = 0;
    std::vector<std::string> missing;
    std::string place = folder;
    while (place.size() > 1 && place.back() == '/')
        place.pop_back();
    struct stat status = {};
    while (!place.empty() && place != "/" && ::lstat(place.c_str(), &status) != 0 && errno == ENOENT) {
        const std::string::size_type slash = place.find_last_of('/');
        missing.push_back(slash == std::string::npos ? place : place.substr(slash + 1));
        place = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : place.substr(0, slash);
    }
    std::vector<MadeFolder> made;
    if (missing.empty())
        return made;
    FolderHandle above = FolderHandle::Open(place);
    for (auto name = missing.rbegin(); name != missing.rend() && error == 0; ++name) {
        if (!above.IsOpen()) {
            error = above.Error();
        } else if (::mkdirat(above.Descriptor(), name->c_str(), 0755) != 0) {
            error = errno;
        } else {
            FolderHandle inside = above.Subfolder(*name);
            made.push_back({std::move(above), *name});
            above = std::move(inside);
        }
    }
    return made;
}

// Removes again, deepest first, each of the folders while it is still empty: what stands in one
// since is someone else's, and keeps it.
void RemoveMade(const std::vector<MadeFolder>& made)
{
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        folder->above.RemoveEmptyFolder(folder->name);
}

} // namespace

// Run by the install step (never installed itself): records the installation in the
// system-wide settings store in SETTINGS_FOLDER, with every shortcut it made, every file
// and link it wrote, with what each one is (FileIdentity), and every folder it made. An
// install staged into a DESTDIR folder names it with --destdir: the files lie there now,
// and where the paths say once the staging is copied into place. An install over an earlier
// one still installed (--installed-over names its program folder, which was there before the
// install began) finds the folders that one made already there: the record keeps naming them
// as made; so does the record an install writes once everything is written, over the one it
// wrote before it began (it names --installed-over too). After an uninstall, which removed them, the record still names them, but whatever
// stands in their places now was made by someone else, and is not named; those an install that
// stopped before its program folder made are (MadeByAStoppedInstall). An earlier record may
// name the same prefix through a link, as installs did before the prefix was recorded as it
// lies: its places are named below the prefix as this record spells it. Root, installing what
// another user staged, names the staged record with --shortcuts-of and the files it copied
// itself: the shortcuts are taken from that record where they name one of those files. An
// install records itself before it writes anything too, with --link for each shortcut it is to
// make (and root before it copies what another user staged, with --destdir naming the copy's
// source): one that stops halfway leaves a record of all it may have written.
int main(int argc, char** argv)
{
    // The record and the folders made for it are rw-r--r-- and rwxr-xr-x whatever the umask of
    // whoever installs, as the install's other files and folders are: under a umask of 002 the
    // group could write them, and the uninstaller believes no record that others may change.
    ::umask(022);
    StopSignal::Catch();
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 5 || !InstallationKey::IsPlainProductName(arguments.at(2)))
        return Usage();
    InstallationRecord record;
    QString destdir;
    QString installedOver;
    QString stagedSettings;
    record.format = InstallationKey::FormatWithIdentities;
    record.product = arguments.at(2);
    record.prefix = arguments.at(3);
    record.programFolder = arguments.at(4);
    for (int i = 5; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return Usage();
        const QString& value = arguments.at(i + 1);
        if (arguments.at(i) == QLatin1String("--file")) {
            record.files.append(value);
            const QString identity = FileIdentity::OfPath(destdir + value);
            if (!identity.isEmpty())
                record.identities.insert(value, identity);
            continue;
        }
        // A link the install is still to make, recorded before it is written: the text is what
        // it will hold (the install's own, which holds no "=").
        if (arguments.at(i) == QLatin1String("--link")) {
            const int separator = value.lastIndexOf(QLatin1Char('='));
            if (separator <= 0)
                return Usage();
            record.files.append(value.left(separator));
            record.identities.insert(value.left(separator),
                                     FileIdentity::OfLinkText(QFile::encodeName(value.mid(separator + 1))));
            continue;
        }
        if (arguments.at(i) == QLatin1String("--folder")) {
            record.folders.append(value);
            continue;
        }
        if (arguments.at(i) == QLatin1String("--destdir")) {
            destdir = value;
            continue;
        }
        if (arguments.at(i) == QLatin1String("--installed-over")) {
            installedOver = value;
            continue;
        }
        if (arguments.at(i) == QLatin1String("--shortcuts-of")) {
            stagedSettings = value;
            continue;
        }
        const int separator = value.indexOf(QLatin1Char('='));
        if (arguments.at(i) != QLatin1String("--shortcut") || separator <= 0)
            return Usage();
        record.shortcuts.append({value.left(separator), value.mid(separator + 1)});
    }
    const InstallationRecord earlier =
        InstallationRecord::Read(SettingsRegistry(QString(), arguments.at(1)), record.product);
    if (!stagedSettings.isEmpty())
        record.shortcuts += StagedShortcuts(stagedSettings, record);
    const auto respelled = [&](const QString& place) { return Respelled(place, earlier.prefix, record.prefix); };
    if (!installedOver.isEmpty() && earlier.HasPrefix(record.prefix)
        && respelled(earlier.programFolder) == QDir::cleanPath(installedOver)) {
        for (const QString& folder : earlier.folders) {
            if (!record.folders.contains(respelled(folder)))
                record.folders.append(respelled(folder));
        }
    } else if (installedOver.isEmpty() && earlier.HasPrefix(record.prefix)
               && respelled(earlier.programFolder) == QDir::cleanPath(record.programFolder)) {
        for (const QString& folder : MadeByAStoppedInstall(earlier, record.programFolder, respelled)) {
            if (!record.folders.contains(folder))
                record.folders.append(folder);
        }
    }
    const QString recordFolder = QFileInfo(SettingsRegistry(QString(), arguments.at(1))
                                               .SettingsFile(InstallationKey::Root, InstallationKey::Path(record.product)))
                                     .path();
    int error = 0;
    const std::vector<MadeFolder> made = MakeWay(QFile::encodeName(recordFolder).toStdString(), error);
    QString why = error != 0 ? QStringLiteral("its folder could not be made: %1").arg(QString::fromLocal8Bit(std::strerror(error)))
                             : QString();
    if (StopSignal::Caught() != 0) {
        RemoveMade(made);
        return 128 + StopSignal::Caught();
    }
    if (!why.isEmpty() || !record.Write(arguments.at(1), &why)) {
        RemoveMade(made);
        std::fprintf(stderr, "cannot write the installation record below %s: %s\n", argv[1],
                     why.toLocal8Bit().constData());
        return ExitStatus::Failed;
    }
    return ExitStatus::Finished;
}
