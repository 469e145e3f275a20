#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "controls/buttons/myPushButton.h"
#include "dialog/preview/PreviewView.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "parameters/ParameterCodes.h"
#include "product/camera/SingleImageFramer.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "product/dialog/OmbrelDialog.h"
#include "settings/trees/SettingsTreeWidget.h"
#include "support/FakeHttpServer.h"
#include "support/FilterBridgeSandbox.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/RecordingUrlHandler.h"

// The product window with its insides open to the tests.
class TestOmbrelDialog : public OmbrelDialog
{
public:
    TestOmbrelDialog() : OmbrelDialog(nullptr) {}

    using OmbrelDialog::carousels;
    using OmbrelDialog::factorySettingsTree;
    using OmbrelDialog::frame;
    using OmbrelDialog::preview;
    using OmbrelDialog::previewView;
    using OmbrelDialog::redraw;
    using OmbrelDialog::randomizeAction;
    using OmbrelDialog::thumbnailStrip;
    using OmbrelDialog::undo;
    using OmbrelDialog::startingSettingPending;
    using OmbrelDialog::unsavedChanges;
};

// One run of the product window as the program makes it: the stand-alone host with photos
// written at test time, a live bridge of the product filter, factory presets in the three
// carousels' categories and a neutral setting, recorded message boxes and web pages, a
// news feed served on 127.0.0.1, and a clock that stands still (so the preview waits).
class ProductDialogTest : public ::testing::Test
{
protected:
    static constexpr int FilmName = ParameterCodes::FilmPartialSettingName;
    static constexpr int MoodName = ParameterCodes::LensPartialSettingName;
    static constexpr int FrameName = ParameterCodes::FramePartialSettingName;
    static constexpr int Layers = ParameterCodes::MultipleExposureLayers;

    ProductDialogTest()
    {
        sandbox.settings.Set(QStringLiteral("Product/News Feed Base"), news.Address(QStringLiteral("/feeds/")));
        ParameterMap neutral;
        for (int code : {FilmName, MoodName, FrameName})
            neutral.insert(code, QStringLiteral("Neutral"));
        sandbox.WriteFactorySetting(QString(), QStringLiteral("Neutral"), neutral);
        for (const char* film : {"Bypass", "Faded", "Teal", "Velvet", "Emerald"})
            WritePreset("Film", FilmName, film);
        for (const char* mood : {"Crisp", "Gritty", "Dreamy", "Cheap Lens"})
            WritePreset("Mood", MoodName, mood);
        for (const char* frame : {"Coffee", "Peeled", "Scallop"})
            WritePreset("Frame", FrameName, frame);
    }

    void WritePreset(const char* category, int code, const char* name)
    {
        ParameterMap preset;
        preset.insert(code, QString(name));
        sandbox.WriteFactorySetting(category, name, preset);
    }

    // Builds and shows the window as a run does, then adds photos.
    void Open(int photos = 0)
    {
        dialog = std::make_unique<TestOmbrelDialog>();
        dialog->InitializeDialog();
        sandbox.host->ConnectPyramidCompleted(dialog.get());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        if (photos > 0)
            ids = sandbox.AddPhotos(photos);
        WaitUntilPhotoShown();
    }

    // Opens the window as Open does, once its starting setting is in, as the active window:
    // the keys reach it, as they reach it for its user.
    void OpenActive(int photos)
    {
        Open(photos);
        WaitForTheStartingSetting();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // The photo the window asked for is read in the background; this waits until it is
    // shown or has failed.
    void WaitUntilPhotoShown() const
    {
        const TestOmbrelDialog* window = dialog.get();
        ASSERT_TRUE(QTest::qWaitFor([window] { return !window->IsLoadingImage(); }, 10000));
    }

    // The window selects its starting setting in the factory tree a moment after it is built.
    void WaitForTheStartingSetting() const
    {
        SettingsTreeWidget* tree = dialog->factorySettingsTree;
        ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->SelectionScheduled(); }, 20000));
        const TestOmbrelDialog* window = dialog.get();
        ASSERT_TRUE(QTest::qWaitFor([window] { return !window->startingSettingPending; }, 20000));
    }

    myPushButton* Button(CameraButtons::Button which) const { return dialog->Button(which); }
    MultipleThumbnailsWidget& Strip() const { return *dialog->thumbnailStrip; }
    QList<int> StripIds() const
    {
        QList<int> shown;
        for (int row = 0; row < Strip().count(); ++row)
            shown << MultipleThumbnailsWidget::ImageId(Strip().item(row));
        return shown;
    }
    void SelectPhotos(const QList<int>& photos) const
    {
        Strip().clearSelection();
        for (int id : photos)
            Strip().FindItem(id)->setSelected(true);
    }

    // A mouse event sent straight to the window, at a point of the window (its global
    // position follows the window's place unless given).
    void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button = Qt::LeftButton,
               QPoint global = QPoint(-1, -1)) const
    {
        if (global == QPoint(-1, -1))
            global = dialog->mapToGlobal(at);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &event);
    }
    // A point of the camera's picture that no key or area covers (the body above the preview).
    QPoint OnTheBody() const { return dialog->frame->MapPoint(QPoint(150, 450)); }
    QPoint OnTheGrip() const { return Button(CameraButtons::ResizeGrip)->geometry().center(); }

    FilterBridgeSandbox sandbox{2};
    ManualClock clock;
    FakeHttpServer news;
    RecordingUrlHandler browser;
    QList<int> ids;
    std::unique_ptr<TestOmbrelDialog> dialog;
};
