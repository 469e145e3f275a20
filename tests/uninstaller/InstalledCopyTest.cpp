#include <QDirIterator>
#include <QProcess>
#include <gtest/gtest.h>

#include "UninstallSandbox.h"

namespace {

// What a process printed and how it ended.
struct Finished
{
    int exitCode = -2;
    QString output;
};

Finished RunProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromLocal8Bit(process.readAll())};
}

// Every file and link below a folder, relative to it; folders only when empty ones are
// not wanted.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink())
            files.append(QDir(folder).relativeFilePath(it.filePath()));
    }
    files.sort();
    return files;
}

// The real build installed into a fresh prefix, then the real uninstaller run against
// it: what the install put there must go, and nothing else.
TEST(InstalledCopy, UninstallRemovesWhatTheInstallPutThere)
{
    UninstallSandbox sandbox;
    sandbox.MakeFile("outside/keep.txt");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DESTDIR");

    const Finished install = RunProcess(OMBREL_CMAKE_COMMAND,
                                        {"--install", OMBREL_BUILD_DIR, "--prefix", sandbox.Path("prefix")}, environment);
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    ASSERT_TRUE(sandbox.Exists("prefix/bin/brevane-uninstall"));
    // The program, and its launcher and icon where desktops look for them.
    for (const char* installed : {"prefix/bin/ombrel", "prefix/share/applications/ombrel.desktop",
                                  "prefix/share/icons/hicolor/128x128/apps/ombrel.png"})
        ASSERT_TRUE(sandbox.Exists(installed)) << installed;
    // The program finds its shared data where it looks for it.
    ASSERT_TRUE(sandbox.Exists("prefix/share/Caskel/Ombrel/Textures/Frames"));
    ASSERT_TRUE(sandbox.Exists("prefix/etc/xdg/Caskel/Ombrel.conf"));

    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
        environment.insert(name, qEnvironmentVariable(name));
    environment.insert("XDG_CONFIG_DIRS", sandbox.Path("prefix/etc/xdg"));
    environment.insert("BREVANE_UNINSTALL_UNATTENDED", "1");
    const Finished uninstall = RunProcess(sandbox.Path("prefix/bin/brevane-uninstall"), {"Ombrel"}, environment);

    EXPECT_EQ(uninstall.exitCode, 0);
    EXPECT_TRUE(uninstall.output.contains("Uninstall: Uninstall Complete")) << uninstall.output.toStdString();
    // The installation key stays behind, as the uninstaller keeps it; empty folders of
    // the prefix may stay.
    EXPECT_EQ(FilesBelow(sandbox.Path("prefix")), QStringList({"etc/xdg/Caskel/Ombrel.conf"}));
    EXPECT_TRUE(sandbox.Exists("outside/keep.txt"));
}

} // namespace
