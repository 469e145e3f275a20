/*
 * Drives the about box as a user would and checks when it closes, whether it fits the screen,
 * which versions it shows and where its credits come from. Each test makes a SettingsSandbox
 * before any box. Labels are found by their text, or by object name for the credits, so rewording
 * a label can break a test that only wanted to click on it.
 */
#include "settings/about/AboutBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QMouseEvent>
#include <QPixmap>
#include <QTest>

#include "settings/about/AboutBoxLabel.h"
#include "support/QtPrinters.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"

namespace {

// Points the shared data folder's search path at a private folder for one test.
class SharedDataFolder
{
public:
    // This replaces the whole list for the prefix. The folder member is already constructed when
    // the body runs, so its path is valid here.
    SharedDataFolder() { QDir::setSearchPaths(QStringLiteral("AppData"), {folder.path()}); }
    // The body runs before the folder member is destroyed, so the prefix stops pointing at the
    // folder before the folder object goes.
    ~SharedDataFolder() { QDir::setSearchPaths(QStringLiteral("AppData"), {}); }

    void Write(const QString& name, const QByteArray& contents) const
    {
        // QFile does not create directories, so a name such as AboutBox/Credits.txt needs its
        // folder made first.
        QDir(folder.path()).mkpath(QFileInfo(name).path());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    TempFolder folder;
};

// Returns the first label whose text contains the given text, markup included, or null when there
// is none.
AboutBoxLabel* LabelContaining(const AboutBox& box, const QString& text)
{
    for (AboutBoxLabel* label : box.findChildren<AboutBoxLabel*>())
        if (label->text().contains(text))
            return label;
    return nullptr;
}

// Delivers the event straight to the widget and returns once it has been handled, so the caller
// can check the box at once. The real cursor plays no part.
void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button)
{
    const QPoint centre = widget->rect().center();
    QMouseEvent event(type, centre, widget->mapToGlobal(centre), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

TEST(AboutBoxTest, ALeftClickAnywhereClosesIt)
{
    SettingsSandbox sandbox;
    struct ClickCase
    {
        const char* name;
        // Which widget of the box is clicked: a label with this text, or the box itself.
        const char* labelText;
        Qt::MouseButton button;
        bool pressToo;
        bool closes;
    };
    // The last two rows send only a release, and the box must stay open: a click counts when its
    // press came too.
    const ClickCase cases[] = {
        {"left on the box", nullptr, Qt::LeftButton, true, true},
        {"left on the version", "Product Version", Qt::LeftButton, true, true},
        {"left on the copyright", "Copyright", Qt::LeftButton, true, true},
        {"left on the credits", "About.png", Qt::LeftButton, true, true},
        {"right on the box", nullptr, Qt::RightButton, true, false},
        {"right on a label", "Qt Version", Qt::RightButton, true, false},
        {"release without a press on the box", nullptr, Qt::LeftButton, false, false},
        {"release without a press on a label", "Product Version", Qt::LeftButton, false, false},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, so neither a press nor a result is left over from the one
        // before.
        AboutBox box(nullptr);
        // A box that was never shown counts as hidden, so without this the cases that expect it to
        // stay open would fail.
        box.show();
        QWidget* target = &box;
        if (c.labelText) {
            target = LabelContaining(box, QString::fromLatin1(c.labelText));
            ASSERT_NE(target, nullptr);
        }
        if (c.pressToo)
            Send(target, QEvent::MouseButtonPress, c.button);
        Send(target, QEvent::MouseButtonRelease, c.button);
        EXPECT_EQ(box.isHidden(), c.closes);
        // A dialog's result starts as Rejected, so that is also what a box still open reports.
        EXPECT_EQ(box.result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
    }
}

// A small screen shows the whole box, title bar and all: the credits scroll instead of
// pushing the copyright below the screen's edge.
TEST(AboutBoxTest, FitsTheScreenUnderATitleBar)
{
    SettingsSandbox sandbox;
    AboutBox box(nullptr);
    // Gives the box its preferred size without showing it.
    box.adjustSize();
    EXPECT_TRUE(box.windowFlags() & Qt::WindowTitleHint);
    EXPECT_EQ(box.windowTitle(), "About Ombrel");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Room for the window manager's title bar and frame.
    EXPECT_LE(box.height() + 40, screen.height()) << box.height() << " on " << screen.height();
    EXPECT_LE(box.width(), screen.width());
    EXPECT_NE(LabelContaining(box, "Copyright"), nullptr);

    // It opens over the window it was called from, at a place the window manager keeps.
    QWidget parentWindow;
    parentWindow.setGeometry(100, 50, 300, 200);
    parentWindow.show();
    AboutBox over(&parentWindow);
    over.show();
    EXPECT_TRUE(over.testAttribute(Qt::WA_Moved));
    EXPECT_TRUE(over.frameGeometry().intersects(parentWindow.frameGeometry()));
}

TEST(AboutBoxTest, ShowsTheBuildsVersionAndTheToolkits)
{
    SettingsSandbox sandbox;
    AboutBox box(nullptr);
    // Rules out the placeholder first; otherwise the next check would pass with the box and the
    // reader both showing it.
    EXPECT_NE(ReadProductVersion(), "?.?.?");
    EXPECT_NE(LabelContaining(box, "Product Version: <b>" + ReadProductVersion()), nullptr);
    // qVersion() is the version of the Qt library loaded at run time, which may differ from the
    // one compiled against.
    EXPECT_NE(LabelContaining(box, QStringLiteral("Qt Version: <b>%1</b>").arg(qVersion())), nullptr);
    for (const char* picture : {":/product_logo.png", ":/company_logo.png", ":/About.png"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(picture)).isNull()) << picture;
}

TEST(AboutBoxTest, InstalledCreditsReplaceTheBuiltInOnes)
{
    SettingsSandbox sandbox;
    SharedDataFolder shared;
    {
        // With the shared folder still empty, the box has to fall back to its built-in credits.
        // The scope ends this box before the file is written.
        AboutBox box(nullptr);
        const AboutBoxLabel* credits = box.findChild<AboutBoxLabel*>(QStringLiteral("credits"));
        ASSERT_NE(credits, nullptr);
        EXPECT_TRUE(credits->text().contains(":/About.png"));
        EXPECT_TRUE(credits->text().contains("libjpeg-turbo"));
    }
    // The two escaped bytes are one accented letter in UTF-8, so the check also fails if the file
    // is read in another encoding.
    shared.Write(QStringLiteral("AboutBox/Credits.txt"), "<p>Installed credits \xc3\xa9</p>");
    AboutBox box(nullptr);
    EXPECT_EQ(box.findChild<AboutBoxLabel*>(QStringLiteral("credits"))->text(),
              QString::fromUtf8("<p>Installed credits \xc3\xa9</p>"));
}

} // namespace
