#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <cerrno>
#include <signal.h>

#include "support/TempFolder.h"

// Stands in for an outside program while it lives: a script of that name, first on PATH,
// that records the arguments of each run and exits with a chosen code (or is killed by a
// signal, with ExitBySignal, or never ends by itself, with HangForever). argumentChecks,
// shell lines run on the arguments after they are recorded, may end it first with the
// code the real program gives for arguments it refuses.
class FakeProgramOnPath
{
public:
    static constexpr int ExitBySignal = -1;
    static constexpr int HangForever = -2;

    explicit FakeProgramOnPath(const QString& name, const QByteArray& argumentChecks = QByteArray())
        : previousPath_(qgetenv("PATH"))
    {
        // Each run records its arguments in a file of its own, each followed by a NUL byte so
        // that any text survives; the record appears whole (renamed into place), so runs at
        // the same time neither mix nor show half a record.
        const QByteArray runs = RunsPath().toUtf8();
        const QByteArray script = "#!/bin/sh\n"
                                  "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > '"
                                  + runs + "'/.$$\n"
                                  + "mv '" + runs + "'/.$$ '" + runs
                                  + "'/$$\n"
                                  + argumentChecks
                                  + "\n"
                                    "code=$(cat '"
                                  + ExitCodePath().toUtf8()
                                  + "' 2>/dev/null || echo 0)\n"
                                    "[ \"$code\" = -1 ] && kill -9 $$\n"
                                    "[ \"$code\" = -2 ] && exec sleep 600\n"
                                    "exit \"$code\"\n";
        QFile file(folder_.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(script);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(RunsPath());
        qputenv("PATH", folder_.path().toUtf8() + ":" + previousPath_);
    }
    ~FakeProgramOnPath() { qputenv("PATH", previousPath_); }
    FakeProgramOnPath(const FakeProgramOnPath&) = delete;
    FakeProgramOnPath& operator=(const FakeProgramOnPath&) = delete;

    void SetExitCode(int code)
    {
        QFile file(ExitCodePath());
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::number(code));
    }

    bool WasRun() const { return !Runs().isEmpty(); }
    // Forgets the runs so far: WasRun is false until the next one.
    void ForgetRuns()
    {
        QDir records(RunsPath());
        for (const QString& record : records.entryList(QDir::Files))
            records.remove(record);
    }

    // The arguments of every run so far, the latest first. Runs that overlap may record in
    // any order: a test that starts several finds the one it means by what it carries.
    QList<QStringList> Runs() const
    {
        QList<QStringList> runs;
        const QDir records(RunsPath());
        for (const QString& record : records.entryList(QDir::Files, QDir::Time)) {
            QFile file(records.filePath(record));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList arguments;
            const QList<QByteArray> parts = file.readAll().split('\0');
            for (int i = 0; i + 1 < parts.size(); ++i)
                arguments << QString::fromUtf8(parts.at(i));
            runs << arguments;
        }
        return runs;
    }

    // The arguments of the latest run.
    QStringList Arguments() const { return Runs().value(0); }

    // Whether every run so far has ended and been reaped by the program that started it:
    // until then, the program may still hear of its end. Each run's record is named after
    // its process id, which an exec keeps.
    bool AllRunsReaped() const
    {
        const QDir records(RunsPath());
        for (const QString& record : records.entryList(QDir::Files))
            if (::kill(record.toInt(), 0) == 0 || errno != ESRCH)
                return false;
        return true;
    }

private:
    QString RunsPath() const { return folder_.filePath(QStringLiteral("runs")); }
    QString ExitCodePath() const { return folder_.filePath(QStringLiteral("exit-code")); }

    TempFolder folder_;
    QByteArray previousPath_;
};
