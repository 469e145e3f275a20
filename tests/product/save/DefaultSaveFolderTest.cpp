/*
 * Tests which folder a save is offered by default and when that folder is created. Each test lives
 * in a temporary home, reached by redirecting HOME and XDG_CONFIG_HOME, so the result depends only
 * on the folders and the XDG file the test puts there. The last test runs the real save dialog in
 * such a home and checks that the first save creates the folder and writes into it.
 */
#include "product/save/DefaultSaveFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "product/save/SaveDialogFixture.h"
#include "support/TempFolder.h"

namespace {

// A home of the test's own, with the XDG settings folder inside it, for as long as it
// lives.
class PrivateHome
{
public:
    // The old values are read in the initialiser list, before the body overwrites the variables,
    // so the destructor has them to put back.
    PrivateHome() : savedHome(qgetenv("HOME")), savedConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(".config").toUtf8());
    }
    ~PrivateHome()
    {
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    // A copy would restore the environment a second time, possibly while another home is still in
    // use.
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    QString Path(const QString& name) const { return home.filePath(name); }

    TempFolder home;

private:
    QByteArray savedHome;
    QByteArray savedConfig;
};

TEST(DefaultSaveFolder, TheDesktopTheUserNamesThenThePicturesFolderThenTheDesktopToMake)
{
    // The order of preference: a desktop that exists, by its XDG name before the plain one, then
    // an existing pictures folder, and last a Desktop that is not there yet. With Schreibtisch and
    // Desktop both present, the XDG entry picks Schreibtisch.
    const struct
    {
        const char* name;
        QStringList folders;
        const char* userDirs; // the XDG user folders file, when there is one
        QString expected;
    } cases[] = {
        {"a desktop folder", {"Desktop", "Pictures"}, nullptr, "Desktop"},
        {"a translated desktop named by the XDG settings", {"Schreibtisch", "Desktop"},
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "Schreibtisch"},
        {"no desktop, but pictures", {"Pictures"}, nullptr, "Pictures"},
        {"translated pictures", {"Bilder"}, "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "Bilder"},
        {"neither", {}, nullptr, "Desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateHome home;
        for (const QString& folder : c.folders)
            ASSERT_TRUE(QDir().mkpath(home.Path(folder)));
        // Written to the redirected XDG_CONFIG_HOME, which is .config inside this home.
        if (c.userDirs)
            home.home.writeFile(".config/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(DefaultSaveFolder(), home.Path(c.expected));
    }
}

TEST(DefaultSaveFolder, OnlyTheDefaultFolderIsMadeWhenMissing)
{
    PrivateHome home;
    // This home has neither a desktop nor pictures, so its default is Desktop; any other missing
    // folder is left alone.
    MakeDefaultSaveFolderIfMissing(home.Path("Chosen"));
    EXPECT_FALSE(QFileInfo::exists(home.Path("Chosen")));
    // The trailing slash must not keep the path from being recognised as the default.
    MakeDefaultSaveFolderIfMissing(home.Path("Desktop/"));
    EXPECT_TRUE(QFileInfo(home.Path("Desktop")).isDir());
}

// In a home without a desktop folder, a first save into the offered folder is written
// there instead of failing for the missing folder.
TEST(DefaultSaveFolder, AFirstSaveIntoTheOfferedFolderSucceedsWithoutADesktopFolder)
{
    // Declared first and so destroyed last: the scene and the dialog are gone before the real home
    // returns.
    PrivateHome home;
    SaveScene scene;
    scene.AddPhotos({"a.jpg"});
    auto dialog = scene.Open();
    // The dialog was opened with no selected ids, so it has to be switched to all photos to have
    // anything to save.
    dialog->Control<SelectingFiles>("selectingFiles")->SetProcessSelection(false);
    EXPECT_EQ(dialog->Control<QLineEdit>("folderEdit")->text(), "Desktop");
    // Connected before the click, because the save runs and the dialog finishes within it.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->Control<QPushButton>("saveButton")->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Accepted));
    EXPECT_TRUE(QFileInfo(home.Path("Desktop/a-Ombrel.jpg")).isFile());
    EXPECT_TRUE(scene.sandbox.dialogs.warnings.isEmpty()) << scene.sandbox.dialogs.warnings.join('\n').toStdString();
}

} // namespace
