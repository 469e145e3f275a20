#pragma once

#include <QPoint>
#include <QString>
#include <QTreeWidget>

#include "application/MailService.h"
#include "parameters/ParameterMap.h"
#include "settings/trees/SettingDragPayload.h"

class QObject;

// A one-column tree of the setting files (".f1s") of one folder, grouped by category. A
// filter window owns two: the factory tree with the built-in settings, which the window
// cannot change, and the user tree with the settings the user saved, which saves, edits,
// deletes, exports, mails and takes dropped settings. Selecting a setting in either loads
// it into the current parameters.
//
// A leaf shows a setting's name and keeps its file's absolute path as user data; a category
// is a top-level item with the settings of that category as children, and exists only while
// it has one. Uncategorised leaves come first, then the categories, each part by name.
// Names, categories and descriptions come from the files' contents, never from file names.
class SettingsTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    // A tree without parent, the user's (true) or the built-in settings (false), filled at once.
    explicit SettingsTreeWidget(bool isUserTree);
    ~SettingsTreeWidget() override;

    // Finds the tree's folder through the current filter and refills the tree from it; the
    // user tree makes its folder when missing. False when the folder does not exist.
    bool Reload();
    // Whether the tree lists a setting of that category and name.
    bool ContainsSetting(const QString& category, const QString& name) const;
    // Selects that setting 100 ms from now (a later call within that time replaces the
    // request). With load the setting is loaded as a click would; without, only its name and
    // category go into the current parameters. clearSelection clears the selection again
    // once the item has been scrolled into view. A setting the tree lacks is forgotten.
    void ScheduleSelectSetting(const QString& category, const QString& name, bool load, bool clearSelection);
    // A scheduled selection's time has not come yet: a caller that must see its outcome
    // waits for this to turn false, however late a busy machine fires the timer.
    bool SelectionScheduled() const { return scheduledSelections > 0; }

    // A description wrapped after the word that carries a line past 40 characters, so tool
    // tips stay narrow; shorter texts are unchanged.
    static QString FormatToolTip(const QString& text);

    // Keep the tree in step with its folder without listing it again.
    QTreeWidgetItem* AddSettingItem(const QString& name, const QString& category, const QString& path,
                                    const QString& description);
    void InsertTopLevelSorted(QTreeWidgetItem* item);
    // Takes out every leaf that lists the file at path (the file a write has just replaced
    // or a delete removed), with categories left empty.
    void RemoveSettingItemsOfFile(const QString& path);
    // Takes a leaf out, with its category when that is left empty, and destroys them.
    void TakeSettingItem(QTreeWidgetItem* item);

    // Runs the setting editor offering this tree's categories; on true the texts hold the
    // edited values.
    bool RunSettingEditor(QString& name, QString& category, QString& description);

    // Whether a dragged setting may be dropped over an item (null: empty space). Only the user
    // tree takes drops; a drop that would move a user setting must come from this program's
    // user tree (dragSource), and the dragged file must lie in the settings folder its payload
    // names, so no other program can make the tree delete or read a file elsewhere.
    bool CanDrop(const SettingDragPayload& payload, const QObject* dragSource, QTreeWidgetItem* over) const;
    // Copies a factory setting, or moves a user setting, into the category dropped on. False
    // when the drop is refused (see CanDrop); true when it was taken, even if a message then
    // ended it.
    bool DropSetting(const SettingDragPayload& payload, const QObject* dragSource, QTreeWidgetItem* over);

    bool IsUserTree() const { return isUserTree; }
    const QString& SettingsFolder() const { return settingsFolder; }

    // The tree of each kind that was reloaded last: trees reach each other through them.
    static SettingsTreeWidget* userTree;
    static SettingsTreeWidget* factoryTree;

signals:
    // After a selection loaded a setting.
    void AddUndoStep();
    // For every newly selected item, category or leaf.
    void SettingSelected();
    // The last of the scheduled selections was made (or its setting was not found).
    void ScheduledSelectionsMade();
    // The current parameters were written as a user setting file (not after a cancel or a
    // failure): the filter window then counts the setting as unmodified.
    void SettingSaved();

public slots:
    bool PopulateList();
    // Loads a newly selected leaf (unless a scheduled selection asked not to) and clears the
    // other tree's selection.
    void NewItemSelected();
    // Saves the current parameters as a user setting through the editor; the factory tree
    // does nothing.
    void onSaveCurrentSetting();
    // Select the neighbouring setting across categories. The factory tree hands them to the
    // user tree while that has the keyboard focus.
    void movetoNextSetting();
    void movetoPreviousSetting();
    // The context menu's commands on the setting under the mouse.
    void onDeleteSetting();
    void onEmailSetting();
    void onExportSetting();
    void onEditSetting();
    void SelectASetting();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void StartDrag();
    void SelectItem(QTreeWidgetItem* item);
    void MoveToNeighbour(bool next);
    void LoadSettingOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* NeighbourAfter(QTreeWidgetItem* item) const;
    QTreeWidgetItem* NeighbourBefore(QTreeWidgetItem* item) const;
    QStringList CategoryNames() const;
    QList<QTreeWidgetItem*> Leaves() const;
    // Clears the remembered items that are about to be destroyed.
    void ForgetItem(const QTreeWidgetItem* item);
    void DestroyItem(QTreeWidgetItem* item);
    QString UserSettingPath(const QString& category, const QString& name) const;
    bool WriteSetting(const QString& path, const ParameterMap& map) const;
    void ShowWriteFailure();
    QString FactoryFolder() const;
    QString DropCategory(const SettingDragPayload& payload, QTreeWidgetItem* over) const;
    QString ExportFolderKey() const;
    void ShowMailResult(const MailService::Result& result);
    void ShowCritical(const QString& text);

    bool isUserTree;
    QString settingsFolder;
    QString filterClassName;
    QTreeWidgetItem* contextItem = nullptr;
    QTreeWidgetItem* lastSelectedItem = nullptr;
    QPoint dragStartPosition;
    bool leftButtonDown = false;
    bool skipLoadOnSelect = false;
    QString pendingCategory;
    QString pendingName;
    bool pendingLoad = false;
    bool pendingDeselect = false;
    // Scheduled selections whose timer has not fired yet.
    int scheduledSelections = 0;
    bool dragInProgress = false;
};

// The leaf of that name in that category (a top-level leaf for an empty category), or null.
// A top-level leaf named like a category does not hide that category's settings.
QTreeWidgetItem* FindSettingItem(const QTreeWidget* tree, const QString& name, const QString& category);
