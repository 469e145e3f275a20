#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QMap>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialog/selection/SelectingFiles.h"
#include "filters/CreateFilter.h"
#include "product/save/SaveDialog.h"
#include "product/save/SaveSummaryWindow.h"
#include "support/FilterBridgeSandbox.h"

// The save dialog with its insides open to the tests.
class TestSaveDialog : public SaveDialog
{
public:
    explicit TestSaveDialog(const QList<int>& selectedIds) : SaveDialog(nullptr, selectedIds) {}

    template <typename Widget>
    Widget* Control(const char* name) const
    {
        auto* widget = findChild<Widget*>(QLatin1String(name));
        if (!widget)
            ADD_FAILURE() << "no control " << name;
        return widget;
    }
    void BeginFile(int index, const QString& path, const ParameterMap& parameters) override
    {
        SaveDialog::BeginFile(index, path, parameters);
        if (beginningFile)
            beginningFile(index);
    }
    void SetProgress(double fraction) override
    {
        SaveDialog::SetProgress(fraction);
        if (rendering)
            rendering(currentIndex);
    }
    // Picks a preset as the user does, by its item in the list.
    void ChoosePreset(int index)
    {
        Control<QComboBox>("presetCombo")->setCurrentIndex(index);
        OnPresetChanged(index);
    }

    // Told the index of each photo as the save begins it, for acting at a known moment.
    std::function<void(int)> beginningFile;
    // Told the index of the photo whose render reports progress.
    std::function<void(int)> rendering;
};

// Closes every summary window that opens while the test runs, keeping what it said.
class SummaryAnswerer
{
public:
    SummaryAnswerer()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* summary = qobject_cast<SaveSummaryWindow*>(widget);
                if (summary && summary->isVisible()) {
                    summaries << summary->Messages();
                    summary->accept();
                }
            }
        });
        timer.start(5);
    }

    QStringList summaries;

private:
    QTimer timer;
};

// The product filter's bridge on the stand-alone host, photos written at test time into
// "photos", an empty "out" folder, message boxes and choosers answered by the test. Table
// tests make one per case.
class SaveScene
{
public:
    enum Preset
    {
        PhotoshopElements,
        IPhoto,
        Picasa,
        AcdSee,
        Custom
    };

    SaveScene()
    {
        QDir().mkpath(PhotoPath(QString()));
        QDir().mkpath(OutPath(QString()));
    }

    QString PhotoPath(const QString& name) const { return sandbox.folders.filePath("photos/" + name); }
    QString OutPath(const QString& name) const { return sandbox.folders.filePath("out/" + name); }
    QStringList OutNames() const
    {
        return QDir(OutPath(QString())).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Writes the photos (a name ending in "!" holds no photo) and adds them to the host with
    // the filter's default parameters; their ids come back in order.
    QList<int> AddPhotos(const QStringList& names, const TestJpegOptions& options = TestJpegOptions{})
    {
        QStringList paths;
        for (QString name : names) {
            const bool broken = name.endsWith('!');
            name.remove('!');
            paths << PhotoPath(name);
            if (broken)
                WriteNotAPhoto(paths.last());
            else
                WriteTestJpeg(paths.last(), options);
        }
        const QList<int> before = sandbox.host->GetImageIds();
        sandbox.host->AddFiles(paths);
        ParameterMap defaults;
        CreateFilter(OmbrelFilterType)->GetDefaultParameters(defaults);
        QList<int> added;
        for (int id : sandbox.host->GetImageIds())
            if (!before.contains(id)) {
                sandbox.host->SetImageParameters(id, defaults);
                added << id;
            }
        return added;
    }

    static QByteArray Checksum(const QString& path)
    {
        return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256);
    }
    QMap<QString, QByteArray> PhotoChecksums() const
    {
        QMap<QString, QByteArray> sums;
        for (const QString& name : QDir(PhotoPath(QString())).entryList(QDir::Files))
            sums.insert(name, Checksum(PhotoPath(name)));
        return sums;
    }

    std::unique_ptr<TestSaveDialog> Open(const QList<int>& selectedIds = {})
    {
        return std::make_unique<TestSaveDialog>(selectedIds);
    }
    // The dialog for all photos with a preset; "Custom" writes into the out folder.
    std::unique_ptr<TestSaveDialog> OpenForAll(int preset)
    {
        auto dialog = Open();
        dialog->Control<SelectingFiles>("selectingFiles")->SetProcessSelection(false);
        if (preset == Custom)
            ChooseOutFolder(*dialog);
        else
            dialog->ChoosePreset(preset);
        return dialog;
    }
    // "Custom" into the out folder, chosen through the folder chooser.
    void ChooseOutFolder(TestSaveDialog& dialog)
    {
        dialog.ChoosePreset(Custom);
        sandbox.dialogs.folder = sandbox.folders.filePath("out");
        dialog.OnBrowseClicked(false);
    }

    FilterBridgeSandbox sandbox{OmbrelFilterType};
};

class SaveDialogTest : public ::testing::Test, public SaveScene
{
};
