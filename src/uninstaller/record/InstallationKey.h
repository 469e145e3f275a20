#pragma once

#include <QDir>
#include <QString>

#include "uninstaller/record/SettingsRegistry.h"

// The key in which an installation records what it put where; the install writes it and
// the uninstaller reads it.
namespace InstallationKey {

// An installation on Linux is system-wide: the install records it in the system-wide
// store, and the uninstaller, which may run with root's rights, never takes the folders
// it deletes from a file that any user can write.
constexpr RegistryRoot Root = RegistryRoot::LocalMachine;

// Whether a product name can name the product's folders and keys and nothing else:
// not empty, not ".", no path separators, no "..", no control characters.
inline bool IsPlainProductName(const QString& product)
{
    if (product.isEmpty() || product == QLatin1String(".") || product.contains(QStringLiteral("..")))
        return false;
    for (const QChar character : product) {
        if (character == QLatin1Char('/') || character == QLatin1Char('\\') || character.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

inline QString Path(const QString& product)
{
    return QStringLiteral("Software/Caskel/") + product + QStringLiteral("/installation");
}

// Where an install puts a product's program folder below its prefix (the layout of
// cmake/OmbrelInstall.cmake).
inline QString ProgramFolderBelowPrefix(const QString& product)
{
    return QStringLiteral("lib/Caskel/") + product;
}

// The prefix that holds a product's program folder where an install puts it; empty for
// any other folder (and for the folder right below "/", whose prefix would be all of it).
inline QString PrefixOfProgramFolder(const QString& programFolder, const QString& product)
{
    const QString below = QLatin1Char('/') + ProgramFolderBelowPrefix(product);
    const QString folder = QDir::cleanPath(programFolder);
    if (!folder.endsWith(below) || folder.size() == below.size())
        return QString();
    return folder.left(folder.size() - below.size());
}

// The record's format: 2 for a record that keeps what each file of its manifest is. Older
// records have none; their files cannot be told from what replaced them since.
inline QString FormatValue()
{
    return QStringLiteral("Format");
}
constexpr int FormatWithIdentities = 2;

// The program folder.
inline QString ProgramFolderValue()
{
    return QStringLiteral("StandalonePath32");
}
// The prefix the installation went into. Records written before it was kept have none;
// their prefix is the one their program folder lies in.
inline QString PrefixValue()
{
    return QStringLiteral("Prefix");
}
// One value per shortcut (command links, the data link); each holds a file's full path.
inline QString ShortcutsSubkey()
{
    return QStringLiteral("shortcuts");
}
// The install's manifest: one value per file or link the install wrote, its full path.
inline QString FilesSubkey()
{
    return QStringLiteral("files");
}
// The folders the install made (they were not there before it), one value per folder, its
// full path; the uninstaller removes each once it is empty. Records written before it was
// kept, and staged installs, have none.
inline QString FoldersSubkey()
{
    return QStringLiteral("folders");
}
// What each file of the manifest was when the install wrote it (FileIdentity), one value
// per file, named as the file's value in the manifest. Records written before it was kept
// have none.
inline QString IdentitiesSubkey()
{
    return QStringLiteral("identities");
}
// One subkey per plug-in host, each with the plug-in's folder.
inline QString HostsSubkey()
{
    return QStringLiteral("hosts");
}
inline QString PluginPathValue()
{
    return QStringLiteral("PluginPath");
}

} // namespace InstallationKey
