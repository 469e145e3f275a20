#include "uninstaller/InstallationRecord.h"

#include "uninstaller/InstallationKey.h"
#include "uninstaller/SettingsRegistry.h"

bool InstallationRecord::Write(const QString& systemSettingsFolder) const
{
    SettingsRegistry registry(QString(), systemSettingsFolder);
    const RegistryRoot root = InstallationKey::Root;
    const QString key = InstallationKey::Path(product);
    const QString shortcutsKey = key + QLatin1Char('/') + InstallationKey::ShortcutsSubkey();
    bool written = registry.DeleteRegistryTree(root, key, InstallationKey::ShortcutsSubkey());
    written = registry.WriteRegistryText(root, key, InstallationKey::ProgramFolderValue(), programFolder) && written;
    for (const auto& shortcut : shortcuts)
        written = registry.WriteRegistryText(root, shortcutsKey, shortcut.first, shortcut.second) && written;
    return written;
}
