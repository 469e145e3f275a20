#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "uninstaller/InstallationRecord.h"
#include "uninstaller/ProductUninstaller.h"

// Run by the install step (never installed itself):
//   brevane-record-installation SETTINGS_FOLDER PRODUCT PROGRAM_FOLDER [NAME=SHORTCUT ...]
// records the installation in the system-wide settings store in SETTINGS_FOLDER.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 4 || !ProductUninstaller::IsPlainProductName(arguments.at(2))) {
        std::fprintf(stderr, "usage: brevane-record-installation SETTINGS_FOLDER PRODUCT PROGRAM_FOLDER "
                             "[NAME=SHORTCUT ...]\n");
        return 2;
    }
    InstallationRecord record;
    record.product = arguments.at(2);
    record.programFolder = arguments.at(3);
    for (const QString& shortcut : arguments.mid(4)) {
        const int separator = shortcut.indexOf(QLatin1Char('='));
        if (separator <= 0) {
            std::fprintf(stderr, "not NAME=SHORTCUT: %s\n", shortcut.toLocal8Bit().constData());
            return 2;
        }
        record.shortcuts.append({shortcut.left(separator), shortcut.mid(separator + 1)});
    }
    if (!record.Write(arguments.at(1))) {
        std::fprintf(stderr, "cannot write the installation record below %s\n", argv[1]);
        return 1;
    }
    return 0;
}
