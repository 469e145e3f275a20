#pragma once

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolBar>
#include <QList>
#include <QPair>
#include <QTest>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "controls/ParameterControl.h"
#include "support/QtPrinters.h"
#include "dialog/core/PreviewArea.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "settings/trees/SettingsTreeWidget.h"

// Waits until the photo the window asked for has been read and shown, or has failed.
inline bool WaitUntilPhotoShown(const FilterDialog& dialog)
{
    return QTest::qWaitFor([&dialog] { return !dialog.IsLoadingImage(); }, 10000);
}

// Stands in for the preview part of the window: records what the dialog asks of it, and
// its view records the keys it is sent.
class RecordingPreviewArea : public PreviewArea
{
public:
    class View : public QWidget
    {
    public:
        QList<QPair<int, int>> keys; // (event type, key)

    protected:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                keys.append({int(event->type()), static_cast<QKeyEvent*>(event)->key()});
            return QWidget::event(event);
        }
    };

    QWidget* View() override { return &view; }
    void SetShowOriginal(bool show) override { calls << QStringLiteral("SetShowOriginal(%1)").arg(show); }
    void SpacePressed() override { calls << "SpacePressed"; }
    void SpaceReleased() override { calls << "SpaceReleased"; }
    void UseTool(ToolMode tool) override { calls << QStringLiteral("UseTool(%1)").arg(tool); }
    void SetInPreviewControlsVisible(bool visible) override
    {
        calls << QStringLiteral("SetInPreviewControlsVisible(%1)").arg(visible);
    }
    void SetSplitMode(int mode) override { calls << QStringLiteral("SetSplitMode(%1)").arg(mode); }
    void WaitForRenderingToStop() override { calls << "WaitForRenderingToStop"; }
    void ScheduleZoomFit() override { calls << "ScheduleZoomFit"; }
    void ShowNewImageInNavigator() override { calls << "ShowNewImageInNavigator"; }
    void Repaint() override { calls << "Repaint"; }

    class View view;
    QStringList calls;
};

// The filter dialog's core with its insides open to the tests: a window of the building
// blocks without a preview, for which a recording stand-in answers.
class TestFilterDialog : public FilterDialog
{
public:
    TestFilterDialog() : FilterDialog(nullptr)
    {
        auto area = std::make_unique<RecordingPreviewArea>();
        this->area = area.get();
        SetPreviewArea(std::move(area));
    }

    void CreateLayout() override
    {
        CreateActions();
        auto* row = new QHBoxLayout(this);
        row->addWidget(CreateToolBar());
        row->addWidget(CreateSettingsTabs());
        setHandDrag();
    }

    // A strip of photos, as the stand-alone window has one; items carry image ids.
    MultipleThumbnailsWidget* AddStrip(const QList<int>& ids)
    {
        thumbnailStrip = new MultipleThumbnailsWidget(this, 50, 0.0f, Qt::Horizontal, false, 0.0f, false);
        for (int id : ids) {
            auto* item = new QListWidgetItem(thumbnailStrip);
            item->setData(Qt::UserRole, id);
        }
        return thumbnailStrip;
    }

    void UpdateForNewImage(int previousImage, int newImage) override
    {
        newImageCalls.append({previousImage, newImage});
        FilterDialog::UpdateForNewImage(previousImage, newImage);
    }
    void RenderNextThumbnail() override { ++thumbnailsRendered; }

    using FilterDialog::factorySettingsTree;
    using FilterDialog::registeredControls;
    using FilterDialog::toolMode;
    using FilterDialog::undo;
    using FilterDialog::userSettingsTree;

    RecordingPreviewArea* area;
    QList<QPair<int, int>> newImageCalls;
    int thumbnailsRendered = 0;
};

// A control of one code that records what the dialog pushes to it and, when asked,
// answers each push with a change of its own (as some controls do).
class FakeControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit FakeControl(int code, bool echoes = false) : code(code), echoes(echoes) {}

    QVector<int> GetKeys() override { return {code}; }

    void SetValueWithKey(int key, QVariant value) override
    {
        if (key != code)
            return;
        pushed.append(value);
        if (echoes)
            emit ValueChanged(code, value);
    }

    void Change(const QVariant& value)
    {
        emit ValueChanged(code, value);
    }

    int code;
    bool echoes;
    QList<QVariant> pushed;

signals:
    void AddUndoStep();
};
