/*
 * Opens the film windows as a user would and checks their place on screen, layout, shortcuts,
 * tools, preview and what they store when they close. The typed tests run once for each film
 * window type, each on a FilmWindowRun that opens the window over a test host. Many steps lean on
 * earlier ones: settings are written before Open reads them, the window is active before keys are
 * sent, and closing it is what stores its place. The last tests use another host, the product's
 * filter, and a window put together from the building blocks alone.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QCheckBox>
#include <QAbstractSpinBox>
#include <QGraphicsItem>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>

#include "controls/choice/CheckboxControl.h"
#include "controls/layers/InPreviewParameterControl.h"
#include "settings/trees/SettingsTreeWidget.h"
#include "dialog/core/SavedScreens.h"
#include "dialog/film/FilmWindowTestSupport.h"
#include "dialog/navigator/ThumbnailWidget.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewView.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "dialog/toolbar/CustomButton.h"
#include "dialog/toolbar/ZoomLineEdit.h"
#include "parameters/ParameterCodes.h"
#include "settings/trees/SettingsTreeWidget.h"
#include "settings/messages/TidewellWidget.h"
#include "support/AnswerSettingEditor.h"
#include "support/FakeHttpServer.h"

namespace {

using namespace ParameterCodes;

// Reads the store that the windows write, through a new QSettings each time. A missing key gives
// an invalid QVariant, which is what the isValid checks below rely on.
QVariant Stored(const QString& key)
{
    return QSettings().value(QStringLiteral("FilterDialog/") + key);
}

// ---- Both film windows ----

template <typename Dialog>
class FilmWindowTest : public ::testing::Test
{
protected:
    // Doubles as the settings group under FilterDialog that keeps one film window's values apart
    // from the other's.
    const QString className = FilmWindowTraits<Dialog>::className;
    FilmWindowRun<Dialog> film;
};

// The fixture is a template, so the tests reach its members through this->; a bare name would not
// be looked up in a base class that depends on the type.
TYPED_TEST_SUITE(FilmWindowTest, FilmWindowTypes);

TYPED_TEST(FilmWindowTest, TheFirstStartOpensAt800By600At100100OnTheFirstTabWithoutSplit)
{
    auto& window = this->film.Open(2);
    EXPECT_EQ(window.geometry(), QRect(100, 100, 800, 600));
    // Shown, the window is never narrower than its tool bar row needs with the desktop's
    // fonts.
    this->film.ShowActive();
    EXPECT_EQ(window.pos(), QPoint(100, 100));
    // The larger of the two widths wins: a size hint of 860 gives 860 by 600, one of 700 leaves it
    // at 800 by 600.
    EXPECT_EQ(window.size(), QSize(std::max(800, window.minimumSizeHint().width()), 600));
    EXPECT_EQ(window.settingsTabs->currentIndex(), 0);
    EXPECT_EQ(window.splitModeCombo->currentIndex(), 0);
    EXPECT_EQ(window.preview->SplitMode(), SplitNone);
    EXPECT_EQ(window.toolMode, HandTool);
    EXPECT_TRUE(window.handButton->isChecked());
}

// Each row closes a window at a chosen place, then rewrites the list of screens stored with it, so
// one real screen is enough to play a changed set-up.
TYPED_TEST(FilmWindowTest, ASavedPlaceIsUsedOnlyWhileEverySavedScreenStillHoldsItsArea)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect saved(140, 130, 700, 520);
    const struct
    {
        const char* name;
        // The screens as they were when the place was saved, not as they are now. In the last row
        // the old screen was 50 pixels taller than the present one, so it no longer holds its area
        // and the default place is used.
        QList<QRect> screens;
        QRect expected;
    } cases[] = {
        {"the same screens", {screen}, saved},
        {"a second screen unplugged since", {screen, screen.translated(screen.width(), 0)}, QRect(100, 100, 800, 600)},
        {"the screen shrank since", {screen.adjusted(0, 0, 0, 50)}, QRect(100, 100, 800, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A run for each row, apart from the fixture's own.
        FilmWindowRun<TypeParam> film;
        {
            auto& first = film.Open();
            first.setGeometry(saved);
            // Closing by reject stores the place together with the real screens, so the line that
            // replaces the screens has to come after it.
            first.reject();
        }
        QSettings().setValue("FilterDialog/" + this->className + "/screens", WriteSavedScreens(c.screens));
        auto& window = film.Open();
        EXPECT_EQ(window.geometry(), c.expected);
    }
}

// A film window keeps its place and size apart from the camera's and the other film
// window's: wide for its panels, it would otherwise open the camera out of shape.
TYPED_TEST(FilmWindowTest, ItsPlaceIsItsOwn)
{
    const QRect cameraPlace(60, 50, 800, 630);
    // Matches the present screens, so the camera's place would be usable. Otherwise the default
    // place expected below could come from the screen check and prove nothing about the separate
    // keys.
    QSettings().setValue("FilterDialog/screens", WriteSavedScreens(CurrentAvailableScreenAreas()));
    // A plain widget, never shown, that only supplies geometry bytes in the form Qt saves them.
    QWidget camera;
    camera.setGeometry(cameraPlace);
    QSettings().setValue("FilterDialog/geometry", camera.saveGeometry());
    {
        auto& first = this->film.Open();
        EXPECT_EQ(first.geometry(), QRect(100, 100, 800, 600)) << "the camera's place is not the film window's";
        first.setGeometry(150, 120, 964, 630);
        first.reject();
    }
    // The camera's key must still hold the very same bytes after the film window has stored its
    // own place.
    EXPECT_EQ(QSettings().value("FilterDialog/geometry").toByteArray(), camera.saveGeometry());
    // The film window not under test, whose group must not gain a geometry from this one closing.
    const QString other = this->className == QLatin1String("ColorFilm") ? "BlackAndWhite" : "ColorFilm";
    EXPECT_FALSE(QSettings().contains("FilterDialog/" + other + "/geometry"));
    auto& again = this->film.Open();
    EXPECT_EQ(again.geometry(), QRect(150, 120, 964, 630));
}

TYPED_TEST(FilmWindowTest, EscapeKeepsTheLayoutButNeitherTheModeNorTheParameters)
{
    // Seeded so that a value left alone can be told from one that was never written.
    QSettings().setValue("FilterDialog/Last Mode", "Earlier");
    QSettings().setValue("FilterDialog/" + this->className + "/last used", "earlier parameters");
    auto& window = this->film.Open();
    window.settingsTabs->setCurrentIndex(3);
    window.splitModeCombo->setCurrentIndex(2);
    this->film.ShowActive();
    this->film.Key(Qt::Key_Escape);

    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(Stored("Last Mode"), QVariant("Earlier"));
    EXPECT_EQ(Stored(this->className + "/last used"), QVariant("earlier parameters"));
    // The splitter positions lie directly under FilterDialog, while the place, the last tab and
    // the split mode lie in the film window's own group.
    for (const char* key : {"SettingsTabSplitter", "FilterAreaVsBatchSplitter"})
        EXPECT_TRUE(Stored(key).isValid()) << key;
    for (const char* key : {"screens", "geometry"})
        EXPECT_TRUE(Stored(this->className + "/" + key).isValid()) << key;
    EXPECT_EQ(Stored(this->className + "/last tab"), QVariant(3));
    EXPECT_EQ(Stored(this->className + "/split mode"), QVariant(2));
}

TYPED_TEST(FilmWindowTest, OneImageIsFilteredWithOkSeveralWithApplyAll)
{
    // The number of photos decides the wording: one gives OK, two give Apply All and a Cancel tip
    // that warns of lost work.
    const struct
    {
        int photos;
        const char* ok;
        const char* okTip;
        const char* cancelTip;
    } cases[] = {
        {1, "OK", "Applies the filter with the current settings.", "Cancels the filter and closes the preview window."},
        {2, "Apply All", "Applies the filter to all images with settings you have chosen.",
         "Cancels the filter and closes the preview window.  All previous work will be lost."},
    };
    for (const auto& c : cases) {
        FilmWindowRun<TypeParam> film;
        auto& window = film.Open(c.photos);
        EXPECT_EQ(window.okButton->text(), c.ok);
        EXPECT_EQ(window.okButton->toolTip(), c.okTip);
        EXPECT_TRUE(window.okButton->isDefault());
        QPushButton* cancel = nullptr;
        // The window's type depends on the test's type parameter, so the compiler needs the word
        // template to read the call as one. Cancel is found by its text here, unlike OK, which is
        // a member.
        for (auto* button : window.template findChildren<QPushButton*>())
            if (button->text() == "Cancel")
                cancel = button;
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->toolTip(), c.cancelTip);
    }
}

TYPED_TEST(FilmWindowTest, TheWindowHoldsEveryAreaWiredToTheOthers)
{
    auto& window = this->film.Open(2);
    this->film.ShowActive();
    // Settings column, filter area above the photo strip.
    EXPECT_EQ(window.settingsTabs->width(), 330);
    EXPECT_EQ(window.settingsTabs->tabText(0), "Settings");
    ASSERT_NE(window.mainSplitter, nullptr);
    // The strip is the second widget of the splitter, after the filter area.
    EXPECT_EQ(window.mainSplitter->widget(1), window.thumbnailStrip);
    EXPECT_TRUE(window.thumbnailStrip->isVisible());
    EXPECT_EQ(window.settingsSplitter->widget(0), window.factorySettingsTree);
    EXPECT_EQ(window.settingsSplitter->widget(1), window.userSettingsTree);
    for (QLayout* layout : window.settingsTabs->template findChildren<QLayout*>())
        EXPECT_EQ(layout->spacing(), 4) << layout->parentWidget()->metaObject()->className();
    EXPECT_EQ(window.navigator->toolTip(),
              "Movable red box shows how much of your image is visible in the preview window.");

    // Every tab shows in full: none is cut off or shortened.
    QTabBar* tabs = window.settingsTabs->tabBar();
    // The last tab must end within the column. The loop below adds that each tab is at least as
    // wide as its own text, so none is shortened either.
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), window.settingsTabs->width());
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i))) << i;

    // The zoom box and the view talk both ways; the navigator re-centres the view.
    window.zoomEdit->setText("50");
    // Setting the text alone is not an entry by the user; this call takes it over, and 50 becomes
    // a zoom of 0.5.
    window.zoomEdit->textModified();
    EXPECT_DOUBLE_EQ(window.preview->Zoom(), 0.5);
    window.previewView->ZoomOneToOne();
    EXPECT_EQ(window.zoomEdit->text(), "100 %");
    QTest::mouseDClick(window.zoomButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(window.preview->Zoom(), 1.0);
    // At 3200 % the picture is far larger than the view, so there is room to move. With the whole
    // picture in view, recentring could leave the centre where it is.
    window.previewView->setZoomLevel(32.0);
    // The scene point under the middle of the view, taken before the navigator's signal so that
    // the two can be compared.
    const QPointF before = window.previewView->mapToScene(window.previewView->viewport()->rect().center());
    emit window.navigator->viewRecentered(0.9, 0.9);
    EXPECT_NE(window.previewView->mapToScene(window.previewView->viewport()->rect().center()), before);

    // The view's context menu.
    QStringList menu;
    for (QAction* action : window.previewMenu->actions())
        menu << action->text();
    EXPECT_EQ(menu, QStringList({"Fit", "1:1", "Zoom In", "Zoom Out"}));
}

TYPED_TEST(FilmWindowTest, TheShortcutsReachTheirCommandsWhereverTheFocusIs)
{
    auto& window = this->film.Open();
    this->film.ShowActive();
    // The trees' first selection loads a setting after a delay; let it land before the keys.
    for (SettingsTreeWidget* tree : {window.factorySettingsTree, window.userSettingsTree})
        ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->SelectionScheduled(); }, 20000));

    // A QSignalSpy cannot be copied, so each is held by a unique_ptr, which also gives shortcuts
    // and actions one type for the table.
    const auto shortcut = [](QShortcut* s) { return std::make_unique<QSignalSpy>(s, &QShortcut::activated); };
    const auto action = [](QAction* a) { return std::make_unique<QSignalSpy>(a, &QAction::triggered); };
    const struct
    {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::unique_ptr<QSignalSpy> spy;
    } cases[] = {
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, shortcut(window.undoShortcut)},
        {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, shortcut(window.redoShortcut)},
        {"F5", Qt::Key_F5, Qt::NoModifier, shortcut(window.neutralShortcut)},
        {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, shortcut(window.lastSettingsShortcut)},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, shortcut(window.saveShortcut)},
        {"F1", Qt::Key_F1, Qt::NoModifier, action(window.filterHelpAction)},
        {"Ctrl+K", Qt::Key_K, Qt::ControlModifier, action(window.preferencesAction)},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier, action(window.fitAction)},
        {"Ctrl+Alt+0", Qt::Key_0, Qt::ControlModifier | Qt::AltModifier, action(window.oneToOneAction)},
    };
    // Preferences open a modal window: close it as soon as it shows.
    QTimer closer;
    // A modal dialog runs an event loop of its own inside the key press, and this timer still
    // fires there. Without it the key that opens the preferences would not return.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(20);
    for (const auto& c : cases) {
        // Back from the windows some keys open: a modal window still up would take the next key.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000));
        // A window that has just closed may have left another one active, so the film window is
        // activated again before each key.
        this->film.ShowActive();
        // Focus in a list, where no key of the table means anything to the widget itself.
        window.factorySettingsTree->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == window.factorySettingsTree; }, 10000))
            << c.keys;
        this->film.Key(c.key, c.modifiers);
        // Exactly one: none means the key was lost on the way, two that it was handled twice.
        EXPECT_EQ(c.spy->count(), 1) << c.keys;
    }

    // What some of them do.
    EXPECT_EQ(this->film.run.dialogs.warnings.size(), 1) << "F1: the manual is not installed here";
    // Rests on the order of the table, whose last row is Ctrl+Alt+0. A zoom key added after it
    // would change this value.
    EXPECT_DOUBLE_EQ(window.preview->Zoom(), 1.0) << "Ctrl+Alt+0 came last";
    // Pressed once more because the later 1:1 row has undone the fit that the table's own Ctrl+0
    // made.
    this->film.Key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(window.previewView->IsFitMode());
}

// Return in the zoom box sets the zoom typed there; it is not the dialog's OK.
TYPED_TEST(FilmWindowTest, ReturnInTheZoomBoxZoomsAndKeepsTheWindowOpen)
{
    auto& window = this->film.Open();
    this->film.ShowActive();
    window.zoomEdit->setFocus();
    // Focus arrives through the event loop, so it is waited for; keys typed too early would not
    // test the field in its real state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.zoomEdit->hasFocus(); }, 10000));
    window.zoomEdit->selectAll();
    QTest::keyClicks(window.zoomEdit, "150");
    QTest::keyClick(window.zoomEdit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(window.preview->Zoom(), 1.5);
    EXPECT_TRUE(window.isVisible());
    // The window being visible is not enough on its own: the result shows that Return was not
    // taken for OK either.
    EXPECT_NE(window.result(), QDialog::Accepted);
}

// Enter in a field takes what was typed there and nothing more; the window ends as OK only
// by its button, or by Enter while that button has the focus.
TYPED_TEST(FilmWindowTest, EnterInAFieldKeepsTheWindowOpenAndOnlyTheOkButtonAccepts)
{
    auto& window = this->film.Open(2);
    this->film.ShowActive();
    // The first page that shows a number field and a check box.
    QAbstractSpinBox* field = nullptr;
    QCheckBox* check = nullptr;
    // Pages are turned until one offers both widgets. Both pointers are reset on each page, so a
    // field of one page is never paired with a check box of another, where one of them would be
    // hidden.
    for (int page = 0; page < window.settingsTabs->count() && !(field && check); ++page) {
        window.settingsTabs->setCurrentIndex(page);
        field = nullptr;
        check = nullptr;
        // Hidden or disabled fields are skipped because they could not take the focus below.
        for (auto* spinBox : window.settingsTabs->currentWidget()->template findChildren<QAbstractSpinBox*>())
            if (!field && spinBox->isVisible() && spinBox->isEnabled())
                field = spinBox;
        for (auto* box : window.settingsTabs->currentWidget()->template findChildren<QCheckBox*>())
            if (!check && box->isVisible() && box->isEnabled())
                check = box;
    }
    ASSERT_NE(field, nullptr);
    ASSERT_NE(check, nullptr);

    // Both are cast to QWidget pointers because a braced list needs a single type.
    for (QWidget* focus : {static_cast<QWidget*>(field), static_cast<QWidget*>(check)}) {
        SCOPED_TRACE(focus->metaObject()->className());
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return focus->hasFocus(); }, 10000));
        // Steps the number first, so that there is an entry for Enter to keep. The text is read
        // after this step and compared once both keys are sent.
        if (focus == field)
            QTest::keyClick(field, Qt::Key_Up);
        const QString typed = field->text();
        // Qt tells the main key, Return, from the one on the keypad, Enter; neither may close the
        // window.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(focus, key);
        EXPECT_TRUE(window.isVisible());
        EXPECT_NE(window.result(), QDialog::Accepted);
        EXPECT_EQ(field->text(), typed) << "the field keeps what was entered";
    }

    // Comes last because accepting ends the window, after which the fields could no longer be
    // tried.
    window.okButton->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.okButton->hasFocus(); }, 10000));
    QTest::keyClick(window.okButton, Qt::Key_Return);
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TYPED_TEST(FilmWindowTest, ToolKeysPickTheToolsAndTheirButtons)
{
    auto& window = this->film.Open();
    this->film.ShowActive();
    // No filter of the program has the adjustment tool: no button, but the key still
    // selects it and leaves no button checked.
    EXPECT_EQ(window.inPreviewButton, nullptr);
    // Starts with Z because the window opens with the hand tool, so each row is a real change of
    // tool.
    const struct
    {
        int key;
        ToolMode tool;
        bool hand;
        bool zoom;
        int viewTool;
    } cases[] = {
        {Qt::Key_Z, ZoomTool, false, true, PreviewView::ViewToolZoomIn},
        {Qt::Key_A, InPreviewTool, false, false, PreviewView::ViewToolInPreview},
        {Qt::Key_H, HandTool, true, false, PreviewView::ViewToolHand},
    };
    for (const auto& c : cases) {
        this->film.Key(c.key);
        EXPECT_EQ(window.toolMode, c.tool) << c.key;
        EXPECT_EQ(window.handButton->isChecked(), c.hand) << c.key;
        EXPECT_EQ(window.zoomButton->isChecked(), c.zoom) << c.key;
        EXPECT_EQ(window.previewView->SelectedTool(), c.viewTool) << c.key;
    }
    // Clicking the chosen tool keeps it chosen.
    window.handButton->click();
    // A plain checkable button would be switched off by a second click, leaving no tool shown as
    // chosen.
    EXPECT_TRUE(window.handButton->isChecked());
}

TYPED_TEST(FilmWindowTest, TheSplitBoxAndOriginalDriveThePreview)
{
    auto& window = this->film.Open();
    QSignalSpy step1(&window, &FilterDialog::FilterStep1);
    RedrawTicks ticks(window);
    // Drops the steps emitted up to here, so the count of one below belongs to the split change
    // alone.
    step1.clear();

    // Entry 3 of the five in the box is the split with the original at the bottom.
    window.splitModeCombo->setCurrentIndex(3);
    EXPECT_EQ(window.preview->SplitMode(), SplitOriginalBottom);
    EXPECT_EQ(window.splitModeCombo->count(), 5);
    // The split change restarts the redraw.
    ticks.At(1020);
    EXPECT_EQ(step1.count(), 1);

    QToolButton* original = nullptr;
    for (auto* button : window.template findChildren<QToolButton*>())
        if (button->text() == "Original")
            original = button;
    ASSERT_NE(original, nullptr);
    window.setZoomTool();
    // The signals are emitted directly, one for each half of a held click: the original shows from
    // the press to the release.
    emit original->pressed();
    EXPECT_TRUE(window.preview->ShowsOriginal());
    emit original->released();
    EXPECT_FALSE(window.preview->ShowsOriginal());
}

TYPED_TEST(FilmWindowTest, TheMessageCheckAsksTheServiceAsTheWindowOpens)
{
    FakeHttpServer service;
    FakeHttpServer::Reply none;
    // An answer that counts no messages, so the check ends with nothing to show.
    none.body = "<MessageCount>0</MessageCount>";
    service.Route("/brevanemessaging/CheckMessages.aspx", none);
    // Has to be set before Open, because the service is asked as the window opens.
    this->film.run.settings.Set("Product/Message Service Base", service.Address());
    auto& window = this->film.Open();
    EXPECT_TRUE(service.WaitForRequests(1));
    EXPECT_NE(window.tidewellWidget, nullptr);
}

// An in-preview control that stands in the preview scene.
class SceneControl : public InPreviewParameterControl
{
public:
    // Has no keys and ignores values, so no parameter plays a part and only the control's
    // visibility is tested.
    QVector<int> GetKeys() override { return {}; }
    void SetValueWithKey(int, QVariant) override {}
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
};

TYPED_TEST(FilmWindowTest, InPreviewControlsShowOnlyUnderTheAdjustmentTool)
{
    auto& window = this->film.Open();
    auto* item = new SceneControl;
    // The scene takes the item over, so the test does not delete it.
    window.preview->addItem(item);
    // The cast picks the visibility of the graphics item, which is what the scene goes by.
    const auto itemVisible = [item] { return static_cast<QGraphicsItem*>(item)->isVisible(); };
    window.setInPreviewTool();
    EXPECT_TRUE(itemVisible());
    // Turning to another tab must leave the control showing; only the tool decides.
    window.settingsTabs->setCurrentIndex(2);
    EXPECT_TRUE(itemVisible());
    window.setZoomTool();
    EXPECT_FALSE(itemVisible());
    // Chosen again first, so that the hand tool has a visible control to hide.
    window.setInPreviewTool();
    window.setHandDrag();
    EXPECT_FALSE(itemVisible());

    // The panel's own controls are widgets, never items of the scene: tools leave them be.
    window.show();
    // The window is shown and this page made the current one because a widget counts as visible
    // only when its parents are; otherwise the checks in the loop would fail whatever the tool.
    const int lastPage = window.settingsTabs->count() - 1;
    window.settingsTabs->setCurrentIndex(lastPage);
    const auto panelControls = window.settingsTabs->widget(lastPage)->template findChildren<ParameterControl*>();
    window.setInPreviewTool();
    window.setHandDrag();
    for (ParameterControl* control : panelControls)
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
}

// ---- Hosts other than the stand-alone program ----

class EmbeddingHost : public StandaloneHostAdapter
{
public:
    // Presents the host as one that is not the stand-alone program, which is what hides the strip;
    // the other answer enables the new layer box.
    bool IsStandalone() override { return false; }
    bool SupportsNewLayerOutput() override { return true; }
};

TEST(FilmWindowInAnotherHost, TheStripIsMadeButHiddenAndNewLayersCanBeChosen)
{
    // Declared before the run that is given its address, so it outlives the window that uses it.
    EmbeddingHost host;
    FilmWindowRun<ColorFilmDialog> film(&host);
    auto& window = film.Open(2);
    film.ShowActive();
    ASSERT_NE(window.thumbnailStrip, nullptr);
    // The hidden strip still takes its place in the splitter, so the layout is the same in both
    // kinds of host.
    EXPECT_EQ(window.mainSplitter->widget(1), window.thumbnailStrip);
    EXPECT_FALSE(window.thumbnailStrip->isVisible());
    EXPECT_TRUE(window.newLayerCheckbox->isEnabled());
}

// The film window over the product's filter lists the camera's presets. One chosen there
// turns its part of the effect on, which the camera's setting may have left off with no
// switch in this window to show it: the choice would change nothing to be seen. The parts
// the choice is not about keep their switches.
TEST(FilmWindowOfTheProductFilter, APresetChosenInTheListTurnsItsPartOn)
{
    FilterDialog::firstTimerTick = false;
    FilterBridgeSandbox run(2);
    ParameterMap dreamy;
    dreamy.insert(ParameterCodes::LensPartialSettingName, QString("Dreamy"));
    dreamy.insert(ParameterCodes::BlurOpacity, 65);
    // Written before the window is made; the preset is looked up in the window's factory list
    // further down.
    run.WriteFactorySetting("Mood", "Dreamy", dreamy);
    run.AddPhotos(1);
    OpenFilmWindow<ColorFilmDialog> window;
    window.InitializeDialog();
    // All three parts are switched off, so the one found on afterwards can only have been turned
    // on by the choice.
    const int switches[] = {ParameterCodes::FilmControlEnabled, ParameterCodes::LensControlEnabled,
                            ParameterCodes::FrameControlEnabled};
    for (int code : switches)
        run.Current().insert(code, false);

    QTreeWidgetItem* item = FindSettingItem(window.factorySettingsTree, "Dreamy", "Mood");
    ASSERT_NE(item, nullptr);
    // Making the item current stands for choosing it. Nothing is waited for, so the preset has to
    // be in force when this call returns.
    window.factorySettingsTree->setCurrentItem(item);

    EXPECT_EQ(run.Current().value(ParameterCodes::LensPartialSettingName).toString(), "Dreamy");
    EXPECT_EQ(run.Current().value(ParameterCodes::BlurOpacity).toInt(), 65);
    EXPECT_FALSE(run.Current().value(ParameterCodes::FilmControlEnabled).toBool());
    // Only the lens part is on again: the preset holds a lens setting and a blur opacity of 65,
    // and nothing for film or frame.
    EXPECT_TRUE(run.Current().value(ParameterCodes::LensControlEnabled).toBool());
    EXPECT_FALSE(run.Current().value(ParameterCodes::FrameControlEnabled).toBool());
}

// ---- The building blocks on their own, as the product window uses them ----

class ProductLikeWindow : public ColorFilmDialog
{
public:
    ProductLikeWindow() : ColorFilmDialog(nullptr) {}

    // Calls the building blocks one by one and places only the view and the strip. The settings
    // column is made but stays without a parent, which the first test below checks, and the hand
    // tool is set last, once the view exists.
    void CreateLayout() override
    {
        CreateActions();
        // Made, never placed.
        toolBar.reset(CreateToolBar());
        CreatePreview();
        CreateSettingsTabs();
        CreateThumbnailsWidget();
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(previewView);
        layout->addWidget(thumbnailStrip);
        setHandDrag();
    }
    // Left empty, so this window makes no parameter controls of its own.
    void CreateParameterControls() override {}

    // Owns the tool bar, which no layout takes over. As a member of the derived class it is
    // destroyed before the FilterDialog part of the window.
    std::unique_ptr<QToolBar> toolBar;
    using FilterDialog::mainSplitter;
    using FilterDialog::navigator;
    using FilterDialog::okButton;
    using FilterDialog::preview;
    using FilterDialog::settingsTabs;
    using FilterDialog::tidewellWidget;
    using FilterDialog::toolMode;
};

TEST(BuildingBlocks, WorkOnTheirOwnWithoutTheFilmWindowsAreas)
{
    FilterDialog::firstTimerTick = false;
    FilterBridgeSandbox run(2);
    run.AddPhotos(1);
    // Turns null by itself when the column is deleted. It stands outside the block so that it can
    // still be asked once the window is gone.
    QPointer<QTabWidget> settingsColumn;
    {
        ProductLikeWindow window;
        window.InitializeDialog();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        settingsColumn = window.settingsTabs;
        // Without a parent no layout or window deletes the column through Qt's ownership, so its
        // end has to come from the dialog itself.
        EXPECT_EQ(window.settingsTabs->parent(), nullptr);
        EXPECT_EQ(window.tidewellWidget, nullptr);
        EXPECT_EQ(window.navigator, nullptr);
        EXPECT_EQ(window.okButton, nullptr);
        EXPECT_EQ(window.mainSplitter, nullptr);
        EXPECT_EQ(window.toolMode, HandTool);

        // The shortcuts belong to the window, tool bar or not.
        QSignalSpy save(&window, &FilterDialog::SaveCurrentSettings);
        // Saving asks for the setting's name; the user thinks better of it.
        AnswerSettingEditor([](EditSettingsDlg&) {}, false);
        // Sent to the platform window, so the key takes the way a real one does, through the
        // shortcuts, and not straight to a widget. The answer to the name editor is set up
        // beforehand because this key opens it.
        QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(save.count(), 1);
    }
    // The window is gone here, and the column without a parent must have gone with it.
    EXPECT_TRUE(settingsColumn.isNull());
}

TEST(BuildingBlocks, TheZoomKeysReachTheViewWithoutTheFilmWindowsAreas)
{
    FilterDialog::firstTimerTick = false;
    FilterBridgeSandbox run(2);
    run.AddPhotos(1);
    ProductLikeWindow window;
    window.InitializeDialog();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The starting zoom depends on how the photo fits the view, so it is read first and the test
    // asks only that the key makes it larger.
    const double zoom = window.preview->Zoom();
    QTest::keyClick(window.windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_GT(window.preview->Zoom(), zoom);
}

} // namespace
