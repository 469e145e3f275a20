/*
 * Checks the product's names, addresses, text helpers, data folders and icon by calling static
 * functions of BaseGraphicsApplication and comparing the answers with literal values. Tests that
 * depend on settings build a SettingsSandbox before the first call and keep it alive until the
 * last. The data folder tests lay out their trees in a TempFolder: one steers the answer through
 * the XDG environment variables, which the whole process shares and which it therefore puts back
 * at its end, while the other passes the program's folder as an argument and needs no environment.
 */
#include "application/BaseGraphicsApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>

#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"

namespace {

using Text = QString (*)();

// One address function with its two expected answers: one with no setting changed, one with the
// four site settings of the test below. Holding the function as a pointer lets a single loop check
// them all.
struct AddressCase
{
    const char* name;
    Text function;
    const char* withDefaults;
    const char* withConfiguredSite;
};

// The configured site changes every address built from the domain and host prefix; the
// fixed path parts and their order stay.
const AddressCase addressCases[] = {
    {"publisher home", &BaseGraphicsApplication::PublisherHomePageUrl, "www.caskel.example", "web.brume.test"},
    {"product home", &BaseGraphicsApplication::ProductHomePageUrl, "www.caskel.example/Ombrel",
     "web.brume.test/Ombrel"},
    {"tutorials", &BaseGraphicsApplication::TutorialsUrl,
     "https://www.caskel.example/ombrel/ombrel-tutorials.aspx", "https://www.brume.test/ombrel/ombrel-tutorials.aspx"},
    {"news feed", &BaseGraphicsApplication::NewsFeedUrl, "https://feeds.caskel.example/caskel/Ombrel?format=xml",
     "https://news.brume.test/base/caskel/Ombrel?format=xml"},
    {"message service", &BaseGraphicsApplication::MessageServiceUrl, "https://messages.brevane.example",
     "https://messages.brume.test"},
};

TEST(BaseGraphicsApplicationTest, AddressesFollowTheirFixedPatternWithDefaultOrConfiguredSite)
{
    for (const AddressCase& c : addressCases) {
        SCOPED_TRACE(c.name);
        {
            // The inner scope ends this sandbox before the next one is built, so the default
            // answer is read with no site configured and the two never overlap.
            SettingsSandbox sandbox;
            EXPECT_EQ(c.function(), QString::fromUtf8(c.withDefaults));
        }
        SettingsSandbox sandbox;
        sandbox.Set(QStringLiteral("Product/Publisher Domain"), QStringLiteral("brume.test"));
        sandbox.Set(QStringLiteral("Product/Web Host Prefix"), QStringLiteral("web."));
        // A base without its closing "/" still gives one separator.
        sandbox.Set(QStringLiteral("Product/News Feed Base"), QStringLiteral("https://news.brume.test/base"));
        // The message pages are appended with their own "/".
        sandbox.Set(QStringLiteral("Product/Message Service Base"), QStringLiteral("https://messages.brume.test/"));
        EXPECT_EQ(c.function(), QString::fromUtf8(c.withConfiguredSite));
    }
}

TEST(BaseGraphicsApplicationTest, NamesAndFixedAnswers)
{
    SettingsSandbox sandbox;
    EXPECT_EQ(BaseGraphicsApplication::ProductName(), "Ombrel");
    EXPECT_EQ(BaseGraphicsApplication::PublisherName(), "Caskel");
    EXPECT_EQ(BaseGraphicsApplication::ProductFileStem(), "ombrel");
    EXPECT_EQ(BaseGraphicsApplication::ManualFileName(), "Product Manual.pdf");
    EXPECT_EQ(BaseGraphicsApplication::MessagingProductId(), 35);
    EXPECT_EQ(BaseGraphicsApplication::NeutralSettingName(), "Neutral");
    EXPECT_TRUE(BaseGraphicsApplication::NeutralSettingCategory().isEmpty());
    EXPECT_EQ(int(BaseGraphicsApplication::DefaultDialogWindowFlags), 0x2800);
    const QString copyright = BaseGraphicsApplication::CopyrightText();
    EXPECT_TRUE(copyright.contains("Caskel")) << copyright.toStdString();
    EXPECT_TRUE(copyright.contains("Ombrel")) << copyright.toStdString();
    // A "%" left in the text would mean a placeholder such as %1 was never filled in.
    EXPECT_FALSE(copyright.contains('%')) << copyright.toStdString();
}

TEST(BaseGraphicsApplicationTest, FilterDisplayNamesWithUnknownTypes)
{
    // 3 and -1 lie just outside the known types 0 to 2, one on each side, so both ends of the
    // range are checked.
    const struct
    {
        int type;
        const char* name;
    } cases[] = {{0, "Black and White Film"}, {1, "Color Film"}, {2, "Ombrel"}, {3, "Unknown"}, {-1, "Unknown"}};
    for (const auto& c : cases)
        EXPECT_EQ(BaseGraphicsApplication::FilterDisplayName(c.type), QString::fromUtf8(c.name)) << c.type;
}

TEST(BaseGraphicsApplicationTest, StrippingKeepsOnlyAsciiLettersAndDigitsLowerCased)
{
    // "Film-Kit 2_0" loses its hyphen, space and underscore and becomes "filmkit20". The fourth
    // text has letters and a digit that Unicode counts as such, so a test by
    // QChar::isLetterOrNumber would wrongly keep them; only its plain "t" may remain.
    const struct
    {
        const char* text;
        const char* stripped;
    } cases[] = {{"Ombrel", "ombrel"},
                 {"Caskel Labs, Inc.", "caskellabsinc"},
                 {"Film-Kit 2_0", "filmkit20"},
                 {"\xc3\x89t\xc3\xa9 \xd9\xa3", "t"}, // accented letters and non-ASCII digits go
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(BaseGraphicsApplication::StripToLowerAlphanumeric(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.stripped))
            << c.text;
}

// The data folders follow the XDG base directories: the user's own (made when missing)
// and the first of the system's.
TEST(BaseGraphicsApplicationTest, DataFoldersComeFromTheXdgLocations)
{
    TempFolder folders;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", folders.filePath("home/not yet").toUtf8());
    qputenv("XDG_DATA_DIRS", (folders.filePath("first") + ':' + folders.filePath("second")).toUtf8());
    // Neither system folder exists yet, so the first one listed is the answer although nothing is
    // there.
    EXPECT_EQ(BaseGraphicsApplication::CommonAppDataFolder(), folders.filePath("first"));
    EXPECT_EQ(BaseGraphicsApplication::UserAppDataFolder(), folders.filePath("home/not yet"));
    // Nothing in the test made this folder: the UserAppDataFolder call just above did, so the two
    // checks have to stay in this order.
    EXPECT_TRUE(QDir(folders.filePath("home/not yet")).exists());
    EXPECT_EQ(BaseGraphicsApplication::ProductFolderIn(folders.filePath("first")), folders.filePath("first/Caskel/Ombrel"));
    // A later system folder that holds the product's data is taken over an earlier one
    // without it.
    ASSERT_TRUE(QDir().mkpath(folders.filePath("second/Caskel/Ombrel")));
    EXPECT_EQ(BaseGraphicsApplication::CommonAppDataFolder(), folders.filePath("second"));
    // A variable that was not set before comes back as an empty one, which the XDG rules treat the
    // same way.
    qputenv("XDG_DATA_HOME", oldHome);
    qputenv("XDG_DATA_DIRS", oldDirs);
}

// A program run where it was built, or installed in any prefix, takes the shared data
// that belongs to it before any XDG folder.
TEST(BaseGraphicsApplicationTest, SharedDataBesideTheProgramIsTheBuildsLinkOrTheInstallationsOwn)
{
    // Each layout pairs a program folder with the place of the data. With "usr/bin", data under
    // "usr/share/ombrel" is found but data directly under "usr/share" is not; with "opt/sbin",
    // even "opt/share/ombrel" does not count.
    const struct
    {
        const char* name;
        const char* programFolder;
        const char* dataFolder; // holds Caskel/Ombrel; none when null
        // An empty text means that no shared data belongs to the program, so the answer must be
        // empty.
        const char* expected;
    } cases[] = {
        {"run from the build", "build/src/host", "build/src/host/share", "build/src/host/share"},
        {"installed in a prefix", "opt/photo/lib/Caskel/Ombrel", "opt/photo/lib/Caskel/Ombrel/share",
         "opt/photo/lib/Caskel/Ombrel/share"},
        {"installed, its data gone", "opt/photo/lib/Caskel/Ombrel", nullptr, ""},
        // For ~/.local that is the user's own data folder, never the installation's.
        {"installed, only the prefix's share holds the product's folder", "home/.local/lib/Caskel/Ombrel",
         "home/.local/share", ""},
        {"another program folder", "opt/photo/lib/Other/Ombrel", "opt/photo/share", ""},
        {"installed by a package", "usr/bin", "usr/share/ombrel", "usr/share/ombrel"},
        {"installed by a package, its data gone", "usr/bin", nullptr, ""},
        {"a package's command folder, the data of another layout", "usr/bin", "usr/share", ""},
        {"a folder named like a command folder", "opt/sbin", "opt/share/ombrel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the data of one layout from answering for the next.
        TempFolder folders;
        ASSERT_TRUE(QDir().mkpath(folders.filePath(c.programFolder)));
        if (c.dataFolder) {
            // The product's folder is made below the data folder, so "usr/share/ombrel" really
            // holds "usr/share/ombrel/Caskel/Ombrel". The answer expected is the outer folder,
            // without the product's part.
            ASSERT_TRUE(QDir().mkpath(folders.filePath(c.dataFolder) + "/Caskel/Ombrel"));
        }
        // An empty expectation must stay an empty string; passed through filePath it would become
        // a path in the temporary folder.
        const QString expected = *c.expected ? folders.filePath(c.expected) : QString();
        EXPECT_EQ(BaseGraphicsApplication::SharedDataBesideProgram(folders.filePath(c.programFolder)), expected);
    }
}

// The icon shows before any filter runs and after the last one ended.
TEST(BaseGraphicsApplicationTest, TheApplicationIconIsThereAtEverySize)
{
    const QIcon icon = BaseGraphicsApplication::ApplicationIcon();
    // A null icon gives empty pixmaps, so going on would only repeat the same failure for every
    // size.
    ASSERT_FALSE(icon.isNull());
    // QIcon may hand back a pixmap smaller than asked for but does not enlarge one, so an exact
    // match at 128 shows that the icon really holds an image that large.
    for (int size : {16, 24, 48, 128})
        EXPECT_EQ(icon.pixmap(size).size(), QSize(size, size)) << size;
}

} // namespace
