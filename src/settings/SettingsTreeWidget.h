#pragma once

#include <QString>
#include <QTimer>
#include <QTreeWidget>

// A tree of setting files of the current filter: the built-in ones or the user's.
//
// This is the smallest tree the filter dialog needs: a flat list read from the folder,
// delayed selection and stepping with loading. The settings browser replaces it, keeping
// this interface.
class SettingsTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit SettingsTreeWidget(bool isUserTree);

    // Finds the tree's folder again and rebuilds the tree from it.
    void Reload();
    bool ContainsSetting(const QString& category, const QString& name) const;
    // 100 ms from now, selects the setting of that category and name, if the tree holds it
    // then. With load, the selection loads the setting as a click would and the tree then
    // asks for an undo step; without, only the setting's name and category are written
    // into the current parameters. With clearSelection nothing stays selected afterwards.
    void ScheduleSelectSetting(const QString& category, const QString& name, bool load, bool clearSelection);
    // Select and load the next or the previous setting.
    void movetoNextSetting();
    void movetoPreviousSetting();

signals:
    // A selected setting was loaded.
    void AddUndoStep();
    // The current parameters were written as a user setting file.
    void SettingSaved();

public slots:
    // Re-reads the folder; false when it cannot be read.
    bool PopulateList();
    // Asks for a name and writes the current parameters as a user setting; emits
    // SettingSaved() once the file is written, nothing when the user cancels.
    void onSaveCurrentSetting();

private:
    QString Folder() const;
    QTreeWidgetItem* FindItem(const QString& category, const QString& name) const;
    void SelectScheduled();
    void LoadItem(QTreeWidgetItem* item);
    void Step(int direction);

    bool isUserTree;
    QTimer selectTimer;
    QString scheduledCategory;
    QString scheduledName;
    bool scheduledLoad = false;
    bool scheduledClearSelection = false;
};
