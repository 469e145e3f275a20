#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

#include "InstalledLayout.h"
#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"

namespace {

// Every place the install puts a shortcut (a link into its program folder), below the prefix.
const char* const ShortcutPlaces[] = {
    "bin/ombrel",
    "bin/brevane-uninstall",
    "share/applications/ombrel.desktop",
    "share/icons/hicolor/16x16/apps/ombrel.png",
    "share/icons/hicolor/32x32/apps/ombrel.png",
    "share/icons/hicolor/48x48/apps/ombrel.png",
    "share/icons/hicolor/64x64/apps/ombrel.png",
    "share/icons/hicolor/128x128/apps/ombrel.png",
    "share/icons/hicolor/256x256/apps/ombrel.png",
    "share/metainfo/com.caskel.Ombrel.metainfo.xml",
    "share/man/man1/ombrel.1",
    "share/man/man1/brevane-uninstall.1",
    "share/doc/ombrel",
    "share/Brevane/Ombrel",
};

// The text of the link at path; empty when none is there.
QString LinkText(const QString& path)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return length < 0 ? QString() : QFile::decodeName(QByteArray(text, static_cast<int>(length)));
}

// A link of someone else's where the install puts a shortcut (a user's own command in
// ~/.local/bin/ombrel, an administrator's /usr/local/bin/ombrel leading to another program)
// was replaced without a word, and its uninstaller then removed the install's link with
// "Uninstall Complete". Either way of installing refuses it before anything is written, names
// where it leads, and leaves it as it is, at every shortcut's place; so it does a relative link
// that leads elsewhere, also one that passes through the program folder's name on its way out.
TEST(ShortcutPlace, ALinkOfSomeoneElsesWhereAShortcutGoesIsRefusedAndKept)
{
    struct Planted
    {
        const char* place;
        const char* text; // the link's text; relative to the sandbox when it starts with "/"
    };
    std::vector<Planted> cases;
    for (const char* place : ShortcutPlaces)
        cases.push_back({place, "/outside/mine"});
    cases.push_back({"bin/ombrel", "../../outside/mine"});
    cases.push_back({"bin/ombrel", "../lib/Caskel/Ombrel/../../../../outside/mine"});
    cases.push_back({"bin/ombrel", "/prefix/lib/Caskel/Other/ombrel"});
    for (const Planted& c : cases) {
        for (const InstallWay& installer : InstallWays) {
            SCOPED_TRACE(QStringLiteral("%1 a link to %2, installed with %3")
                             .arg(QLatin1String(c.place), QLatin1String(c.text), QLatin1String(installer.name))
                             .toStdString());
            UninstallSandbox sandbox;
            sandbox.MakeFile("outside/mine");
            const QString text = c.text[0] == '/' ? sandbox.Path(QLatin1String(c.text + 1)) : QLatin1String(c.text);
            sandbox.MakeLink(QStringLiteral("prefix/%1").arg(QLatin1String(c.place)), text);
            const QString folders = FoldersBelow(sandbox.Path("prefix")).join(' ');

            const FinishedProcess install = installer.install(sandbox, sandbox.Path("prefix"));

            EXPECT_NE(install.exitCode, 0) << install.output.toStdString();
            EXPECT_TRUE(install.output.simplified().contains(
                QStringLiteral("Ombrel was not installed, and nothing was written: '%1' is a link to '%2'")
                    .arg(sandbox.Path(QStringLiteral("prefix/%1").arg(QLatin1String(c.place))), text)))
                << install.output.toStdString();
            // Nothing was written: the prefix holds the planted link alone, as it was.
            EXPECT_EQ(LinkText(sandbox.Path(QStringLiteral("prefix/%1").arg(QLatin1String(c.place)))).toStdString(),
                      text.toStdString());
            EXPECT_EQ(FilesBelow(sandbox.Path("prefix")).join(' ').toStdString(), c.place);
            EXPECT_EQ(FoldersBelow(sandbox.Path("prefix")).join(' ').toStdString(), folders.toStdString());
            EXPECT_TRUE(sandbox.Exists("outside/mine"));
        }
    }
}

// A link an earlier install of Ombrel made is replaced, also where that install's layout led it
// elsewhere in the program folder (the manual's folder was lib/Caskel/Ombrel/manual), and the
// uninstall removes the new one with the rest.
TEST(ShortcutPlace, AnEarlierInstallsLinkIntoTheProgramFolderIsReplaced)
{
    for (const InstallWay& installer : InstallWays) {
        SCOPED_TRACE(installer.name);
        UninstallSandbox sandbox;
        sandbox.MakeFolder("prefix/lib/Caskel/Ombrel/manual");
        sandbox.MakeLink("prefix/share/Brevane/Ombrel", "../../lib/Caskel/Ombrel/manual");
        sandbox.MakeLink("prefix/bin/ombrel", "../lib/Caskel/Ombrel/ombrel");

        const FinishedProcess install = installer.install(sandbox, sandbox.Path("prefix"));

        ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
        EXPECT_TRUE(sandbox.Exists("prefix/share/Brevane/Ombrel/Product Manual.pdf"));
        const FinishedProcess uninstall = RunInstalledUninstaller(sandbox, {"Ombrel"}, UnattendedEnvironment());
        EXPECT_EQ(uninstall.exitCode, 0) << uninstall.output.toStdString();
        EXPECT_FALSE(sandbox.Exists("prefix/share/Brevane/Ombrel"));
        EXPECT_FALSE(sandbox.Exists("prefix/bin/ombrel"));
    }
}

} // namespace
