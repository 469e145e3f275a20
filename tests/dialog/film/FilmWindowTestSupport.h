#pragma once

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

#include "dialog/core/FilterDialog.h"
#include "dialog/film/BlackAndWhiteDialog.h"
#include "dialog/film/ColorFilmDialog.h"
#include "support/FilterBridgeSandbox.h"
#include "support/ManualClock.h"

// A film window as a host makes it, with its insides open to the tests. Build it with
// InitializeDialog(), as the filter bridge does.
template <typename Dialog>
class OpenFilmWindow : public Dialog
{
public:
    OpenFilmWindow() : Dialog(nullptr) {}

    using FilterDialog::factorySettingsTree;
    using FilterDialog::filterHelpAction;
    using FilterDialog::fitAction;
    using FilterDialog::handButton;
    using FilterDialog::inPreviewButton;
    using FilterDialog::lastSettingsShortcut;
    using FilterDialog::mainSplitter;
    using FilterDialog::navigator;
    using FilterDialog::neutralShortcut;
    using FilterDialog::newLayerCheckbox;
    using FilterDialog::okButton;
    using FilterDialog::oneToOneAction;
    using FilterDialog::preferencesAction;
    using FilterDialog::preview;
    using FilterDialog::previewMenu;
    using FilterDialog::previewView;
    using FilterDialog::redoShortcut;
    using FilterDialog::registeredControls;
    using FilterDialog::saveShortcut;
    using FilterDialog::settingsSplitter;
    using FilterDialog::settingsTabs;
    using FilterDialog::splitModeCombo;
    using FilterDialog::thumbnailStrip;
    using FilterDialog::tidewellWidget;
    using FilterDialog::toolMode;
    using FilterDialog::undoShortcut;
    using FilterDialog::userSettingsTree;
    using FilterDialog::zoomButton;
    using FilterDialog::zoomCombo;
    using FilterDialog::zoomEdit;
    using FilterDialog::zoomInAction;
    using FilterDialog::zoomOutAction;
};

// The filter type and class name of each film window.
template <typename Dialog>
struct FilmWindowTraits;

template <>
struct FilmWindowTraits<ColorFilmDialog>
{
    static constexpr int filterType = 1;
    static constexpr const char* className = "ColorFilm";
};

template <>
struct FilmWindowTraits<BlackAndWhiteDialog>
{
    static constexpr int filterType = 0;
    static constexpr const char* className = "BlackAndWhite";
};

// One run of a film window in the test host: private settings and data folders, the
// stand-alone host with small photos, a live filter bridge, and the window.
template <typename Dialog>
class FilmWindowRun
{
public:
    explicit FilmWindowRun(StandaloneHostAdapter* host = nullptr) : run(FilmWindowTraits<Dialog>::filterType, host)
    {
        // The tests decide when a photo becomes current.
        FilterDialog::firstTimerTick = false;
    }

    // Makes and builds the window over that many photos, the first one current.
    OpenFilmWindow<Dialog>& Open(int photos = 1)
    {
        ids = run.AddPhotos(photos);
        if (!ids.isEmpty())
            run.host->SetCurrentImage(ids.first(), true);
        window = std::make_unique<OpenFilmWindow<Dialog>>();
        window->InitializeDialog();
        return *window;
    }

    // Shows the window and makes it the one the keyboard talks to.
    void ShowActive()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), Qt::Key(key), modifiers);
    }

    FilterBridgeSandbox run;
    QList<int> ids;
    std::unique_ptr<OpenFilmWindow<Dialog>> window;
};

// Drives a window's redraw schedule on a test clock. Made after the window opened, it lets
// the redraws that opening asked for run first, so that what a test then sees is its own.
class RedrawTicks
{
public:
    explicit RedrawTicks(FilterDialog& window) : window(window)
    {
        At(20);
        At(1000);
    }

    void At(qint64 time)
    {
        clock.elapsed = time;
        window.TriggerRedraw(RedrawTimerTick);
    }

private:
    ManualClock clock;
    FilterDialog& window;
};

using FilmWindowTypes = ::testing::Types<ColorFilmDialog, BlackAndWhiteDialog>;
