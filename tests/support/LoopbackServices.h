#pragma once

#include <QSettings>
#include <QString>

// Writes the program's settings file under configHome (an XDG_CONFIG_HOME) so that every
// outside service the program asks by itself (the maker's message service as a window
// opens, the news feed) lies on a local port where nothing answers. A program a test starts
// thus never sends a name to the machine's resolver, let alone a request to the internet.
// Settings the file already holds are kept. Header-only: every test program's main uses it,
// the uninstaller's too, which links no test support library.
inline void PointProgramServicesAtLoopback(const QString& configHome)
{
    // Where QSettings puts the program's own file: its organisation and application name.
    QSettings settings(configHome + QStringLiteral("/Caskel/Ombrel.conf"), QSettings::IniFormat);
    const QString nobody = QStringLiteral("http://127.0.0.1:9");
    for (const char* key : {"Product/Message Service Base", "Product/News Feed Base"})
        if (!settings.contains(QLatin1String(key)))
            settings.setValue(QLatin1String(key), nobody);
    settings.sync();
}
