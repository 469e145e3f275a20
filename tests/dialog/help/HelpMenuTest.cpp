#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "controls/choice/CheckboxControl.h"
#include "dialog/film/FilmWindowTestSupport.h"
#include "support/AnswerCountingOpener.h"
#include "support/DesktopHelperStandIns.h"
#include "support/RecordingUrlHandler.h"

namespace {

class HelpMenuTest : public ::testing::Test
{
protected:
    // The domain is stored before the window is built, so it is in place whenever the window first
    // reads it. Most expected addresses below are a prefix, this domain and a path.
    HelpMenuTest()
    {
        film.run.settings.Set("Product/Publisher Domain", "caskel.test");
        film.Open();
    }

    // Null when the window has no such button or the button has no menu.
    QMenu* Menu() const
    {
        auto* button = film.window->findChild<QToolButton*>("toolbarHelpButton");
        return button ? button->menu() : nullptr;
    }

    QAction* Entry(const QString& text) const
    {
        // The text must match exactly, dots included, and the first match wins.
        for (QAction* action : Menu()->actions())
            if (action->text() == text)
                return action;
        // An ASSERT macro cannot be used in a function that returns a value, so the miss is
        // recorded here and the caller gets null.
        ADD_FAILURE() << "no entry " << text.toStdString();
        return nullptr;
    }

    // Runs an entry that opens a modal window and closes that window again; the class of
    // the window that showed.
    QString CloseModalOpenedBy(const QString& entry)
    {
        QString shown;
        // Triggering the entry blocks until the modal window is closed, so the closing step is
        // queued first and runs inside that window's own event loop. If no modal window is up by
        // then, the result stays empty.
        QTimer::singleShot(0, [&shown] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown = modal->metaObject()->className();
                modal->close();
            }
        });
        Entry(entry)->trigger();
        return shown;
    }

    // A reference to the live list, so a test can clear it between rounds.
    QStringList& Warnings() { return film.run.dialogs.warnings; }

    FilmWindowRun<ColorFilmDialog> film;
};

TEST_F(HelpMenuTest, TheButtonOffersTheManualThePagesThePreferencesAndTheAboutBox)
{
    auto* button = film.window->findChild<QToolButton*>("toolbarHelpButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), "Configuration and help options.");
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(button->icon().isNull());

    QStringList entries;
    QStringList shortcuts;
    for (QAction* action : Menu()->actions()) {
        // Separators become "--", so one comparison covers the texts, their order and their
        // grouping.
        entries << (action->isSeparator() ? QString("--") : action->text());
        if (!action->shortcut().isEmpty())
            shortcuts << action->text() + " " + action->shortcut().toString();
    }
    EXPECT_EQ(entries, QStringList({"Filter Help...", "Video Tutorials...", "--", "Caskel Home Page...",
                                    "Ombrel Home Page...", "Caskel Forums...", "Support...", "Tidewell Messages...",
                                    "--", "Preferences...", "About Ombrel..."}));
    EXPECT_EQ(shortcuts, QStringList({"Filter Help... F1", "Preferences... Ctrl+K"}));
}

TEST_F(HelpMenuTest, EachWebEntryOpensItsPageInTheBrowser)
{
    // The forum address is the one row that does not contain the configured domain.
    const struct
    {
        const char* entry;
        const char* page;
    } cases[] = {
        {"Video Tutorials...", "https://www.caskel.test/ombrel/ombrel-tutorials.aspx"},
        {"Caskel Home Page...", "https://www.caskel.test"},
        {"Ombrel Home Page...", "https://www.caskel.test/Ombrel"},
        {"Caskel Forums...", "https://forums.caskel.example/ombrel"},
        {"Support...", "https://www.caskel.test/support"},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so the list holds this entry's address alone.
        RecordingUrlHandler browser;
        Entry(c.entry)->trigger();
        EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(c.page)}) << c.entry;
    }
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(HelpMenuTest, OnlyWebPagesReachTheBrowserWhateverTheSettingsSay)
{
    const struct
    {
        const char* setting;
        const char* value;
        const char* entry;
        // The address the warning must name, or null when the page has to open.
        const char* shown;
    } cases[] = {
        {"Web Host Prefix", "javascript:alert(1)//", "Caskel Home Page...", "javascript:alert(1)//caskel.test"},
        {"Web Host Prefix", "file:///etc/", "Support...", "file:///etc/caskel.test/support"},
        {"Tutorials Prefix", "ftp://", "Video Tutorials...", "ftp://caskel.test/ombrel/ombrel-tutorials.aspx"},
        {"Web Host Prefix", "http://", "Ombrel Home Page...", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        film.run.settings.Set(QString("Product/") + c.setting, c.value);
        RecordingUrlHandler browser;
        Warnings().clear();
        Entry(c.entry)->trigger();
        if (c.shown) {
            EXPECT_TRUE(browser.opened.isEmpty());
            EXPECT_EQ(Warnings(), QStringList{QString("Unable to open '%1'.").arg(c.shown)});
        } else {
            EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("http://caskel.test/Ombrel")});
            EXPECT_TRUE(Warnings().isEmpty());
        }
        // Otherwise the second row's web prefix would still be set while the third row tests the
        // tutorials prefix.
        QSettings().remove(QString("Product/") + c.setting);
    }
}

// Without a browser each page's address is offered to copy, in words that say why.
TEST_F(HelpMenuTest, APageThatCannotOpenIsOfferedToCopy)
{
    RecordingUrlHandler noBrowser(false);
    QStringList& addresses = film.run.dialogs.addresses;
    Entry("Caskel Home Page...")->trigger();
    EXPECT_EQ(addresses, QStringList{"https://www.caskel.test"});
    // value(0) yields an empty string if nothing was offered, so the check fails instead of
    // reading past the end.
    EXPECT_TRUE(film.run.dialogs.addressTexts.value(0).contains("web browser")) << addresses.join('|').toStdString();

    Entry("Tidewell Messages...")->trigger();
    ASSERT_EQ(addresses.size(), 2);
    // Only the start is compared; the query after the question mark is left open.
    EXPECT_TRUE(addresses.last().startsWith("http://127.0.0.1:9/brevanemessaging/ShowMessages.aspx?"))
        << addresses.last().toStdString();
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('|').toStdString();
}

// With no browser installed, xdg-open starts, looks for one and ends with 3 ("no method
// available"): only its end tells whether the page opened.
TEST_F(HelpMenuTest, PagesAndTheManualGoToTheDesktopsOpenerWhoseFailureIsReported)
{
    // The variable is used whole as a folder, so this works only while it names a single
    // directory.
    const QString manual = QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DATA_DIRS"))
                           + "/Brevane/Ombrel/Product Manual.pdf";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(manual).path()));
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const struct
    {
        const char* entry;
        QString address;
    } cases[] = {
        {"Caskel Home Page...", "https://www.caskel.test"},
        {"Support...", "https://www.caskel.test/support"},
        {"Filter Help...", QUrl::fromLocalFile(manual).toString(QUrl::FullyEncoded)},
    };
    FakeXdgOpen opener;
    AnswerCountingOpener answered;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Success comes last, which also shows that earlier failures leave nothing behind.
        for (const int exitCode : {3, 4, 0}) {
            SCOPED_TRACE(exitCode);
            opener.SetExitCode(exitCode);
            opener.ForgetRuns();
            Warnings().clear();
            film.run.dialogs.addresses.clear();
            // Counted before the trigger, so an answer that arrives at once is not missed by the
            // wait.
            const int answersBefore = answered.answers;
            Entry(c.entry)->trigger();
            ASSERT_TRUE(QTest::qWaitFor([&] { return answered.answers > answersBefore; }, 20000));
            ASSERT_TRUE(opener.WasRun());
            EXPECT_EQ(opener.Arguments(), QStringList{c.address});
            EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join('|').toStdString();
            // A failed run offers the address to copy and gives no warning; a successful one
            // offers nothing.
            EXPECT_EQ(film.run.dialogs.addresses, exitCode == 0 ? QStringList() : QStringList{c.address});
        }
    }
}

TEST_F(HelpMenuTest, TheMessagesEntryOpensTheMakersMessagePage)
{
    RecordingUrlHandler browser;
    Entry("Tidewell Messages...")->trigger();
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().path(), "/brevanemessaging/ShowMessages.aspx");
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(HelpMenuTest, TheManualOpensInTheViewerOrItsAbsenceIsReported)
{
    const QString path = QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DATA_DIRS"))
                         + "/Brevane/Ombrel/Product Manual.pdf";
    RecordingUrlHandler viewer;
    // No manual exists yet. The same window must find it after it is created below, so its
    // presence has to be checked at each trigger.
    Entry("Filter Help...")->trigger();
    EXPECT_TRUE(viewer.opened.isEmpty());
    EXPECT_EQ(Warnings(), QStringList{QString("Unable to open '%1'.").arg(path)});

    Warnings().clear();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile manual(path);
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.write("%PDF-1.4\n");
    manual.close();
    Entry("Filter Help...")->trigger();
    EXPECT_EQ(viewer.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(HelpMenuTest, AboutAndPreferencesOpenTheirWindows)
{
    EXPECT_EQ(CloseModalOpenedBy("About Ombrel..."), "AboutBox");
    EXPECT_EQ(CloseModalOpenedBy("Preferences..."), "PreferencesDialog");
}

TEST_F(HelpMenuTest, LeavingThePreferencesInAnyWayRestartsThePreview)
{
    auto& window = *film.window;
    QSignalSpy step1(&window, &FilterDialog::FilterStep1);
    RedrawTicks ticks(window);
    // Drops the signals from the redraws that opening asked for, which the ticks at 20 and 1000
    // have just run.
    step1.clear();

    // Closed without OK.
    CloseModalOpenedBy("Preferences...");
    // The clock moves on from 1000, the last tick made by the RedrawTicks constructor.
    ticks.At(1020);
    EXPECT_EQ(step1.count(), 1);
    // The stand-alone program cannot put the output on a new layer.
    EXPECT_FALSE(window.newLayerCheckbox->isEnabled());
}

TEST_F(HelpMenuTest, SavingAsksTheUserTreeToWriteTheSetting)
{
    QSignalSpy save(film.window.get(), &FilterDialog::SaveCurrentSettings);
    // The tree may ask for the setting's name: the user cancels.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    film.window->Save();
    // The request is counted even though the prompt was cancelled.
    EXPECT_EQ(save.count(), 1);
}

} // namespace
