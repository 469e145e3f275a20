#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "uninstaller/shared/UninstallReport.h"

namespace {

// The lines of root's list of failed steps that name a place in the program folder.
QStringList ProgramFolderLines(const QString& output)
{
    return output.split('\n').filter(QRegularExpression(QStringLiteral("^  Program folder: ")));
}

// The program folder holds places that stay: a file nobody may remove, two folders with
// the user's photos mounted on them and entries of a user's. Each is named in a line of its
// own, up to the report's bound; past it, the lines are counted.
TEST(PlacesLeft, EachIsNamedUpToTheReportsBound)
{
    if (!CanRaceAsAUser())
        GTEST_SKIP() << "needs root, bubblewrap and the user nobody";
    for (const int usersEntries : {8, UninstallReport::MostKept + 50}) {
        SCOPED_TRACE(usersEntries);
        UninstallSandbox sandbox;
        InstallUninstallerAlone(sandbox);
        const QString program = QStringLiteral("prefix/lib/Caskel/Ombrel/");
        QStringList places;
        for (int i = 0; i < usersEntries; ++i) {
            const QString entry = i % 2 == 0 ? sandbox.MakeFile(program + QStringLiteral("theirs-%1.txt").arg(i))
                                             : sandbox.MakeFolder(program + QStringLiteral("theirs-%1").arg(i));
            ASSERT_TRUE(GiveTo(entry, Nobody()));
            places.append(entry);
        }
        sandbox.MakeFile("home/Pictures/beach.jpg");
        for (const char* mounted : {"photos-1", "photos-2"})
            places.append(sandbox.MakeFolder(program + QLatin1String(mounted)));
        const int stuckFolder = ::open(QFile::encodeName(sandbox.MakeFolder(program + "stuck")).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool stuck = SetStuck(stuckFolder, true);
        if (stuck)
            places.append(sandbox.Path(program + "stuck/stuck"));

        const FinishedProcess run =
            RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment(),
                          {{"home/Pictures", program + "photos-1"}, {"home/Pictures", program + "photos-2"}});

        SetStuck(stuckFolder, false);
        ::close(stuckFolder);
        EXPECT_EQ(run.exitCode, 4) << run.output.left(4000).toStdString();
        const QStringList lines = ProgramFolderLines(run.output);
        const int kept = std::min<int>(places.size(), UninstallReport::MostKept);
        EXPECT_EQ(lines.size(), kept) << run.output.left(4000).toStdString();
        int named = 0;
        for (const QString& place : places)
            named += lines.filter(QStringLiteral("'%1'").arg(place)).size();
        EXPECT_EQ(named, kept) << run.output.left(4000).toStdString();
        if (places.size() > kept) {
            EXPECT_TRUE(run.output.contains(QStringLiteral("\n  ... and %1 more\n").arg(places.size() - kept)))
                << run.output.right(4000).toStdString();
        }
        EXPECT_FALSE(sandbox.Exists("prefix/bin/brevane-uninstall")) << run.output.left(4000).toStdString();
    }
}

} // namespace
