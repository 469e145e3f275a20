#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "support/TempFolder.h"

// A command line pasted into bash as a user pastes it: run by `bash -c`, in the folder given,
// with the environment given. The line goes through a file, so that its bytes reach bash
// unchanged whatever the test's locale makes of them.
struct PastedIntoBash
{
    int exitCode = -1;
    QByteArray output; // standard output and error

    PastedIntoBash(const QByteArray& line, const QString& folder, const QProcessEnvironment& environment)
    {
        TempFolder lineFolder;
        QFile file(lineFolder.filePath(QStringLiteral("line")));
        if (!file.open(QIODevice::WriteOnly) || file.write(line) != line.size())
            return;
        file.close();
        QProcess bash;
        bash.setProcessEnvironment(environment);
        bash.setWorkingDirectory(folder);
        bash.setProcessChannelMode(QProcess::MergedChannels);
        bash.start(QStringLiteral("/bin/bash"),
                   {QStringLiteral("-c"), QStringLiteral("exec /bin/bash -c \"$(cat \"$0\")\""), file.fileName()});
        if (!bash.waitForFinished(120000))
            return;
        exitCode = bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1;
        output = bash.readAll();
    }
};
