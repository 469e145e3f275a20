/*
 * Lists the current filter's setting files as flat tree items and loads the chosen one into that
 * filter. Clicks, delayed selections and stepping all end in LoadItem, which asks for an undo step
 * when the load succeeds. Items carry their category and name as data, and these two strings, not
 * item pointers, identify a setting between calls.
 */
#include "settings/SettingsTreeWidget.h"

#include <QDir>

#include "bridge/GeneralFilter.h"
#include "filters/SettingXml.h"
#include "parameters/ParameterCodes.h"

namespace {

constexpr int CategoryRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;
constexpr int SelectDelay = 100;

} // namespace

SettingsTreeWidget::SettingsTreeWidget(bool isUserTree) : isUserTree(isUserTree)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // One shot per request: each start leads to a single selection.
    selectTimer.setSingleShot(true);
    selectTimer.setInterval(SelectDelay);
    connect(&selectTimer, &QTimer::timeout, this, &SettingsTreeWidget::SelectScheduled);
    // The signal comes from mouse clicks only, so selecting an item in code loads nothing by
    // itself.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { LoadItem(item); });
    Reload();
}

// The folder is the user or factory base plus the filter's class name. It is empty without a
// current filter or a base folder, which callers take as nothing to list.
QString SettingsTreeWidget::Folder() const
{
    if (!CurrentGeneralFilter)
        return QString();
    const QString base = isUserTree ? CurrentGeneralFilter->GetUserSettingsFolder()
                                    : CurrentGeneralFilter->GetFactorySettingsFolder();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + CurrentGeneralFilter->filter->ClassName();
}

void SettingsTreeWidget::Reload()
{
    PopulateList();
}

bool SettingsTreeWidget::PopulateList()
{
    // Deletes the old items, so item pointers must not be kept across a call. The tree stays empty
    // when there is no folder.
    clear();
    const QString folder = Folder();
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    const QString filterName = CurrentGeneralFilter->filter->ClassName();
    for (const QString& file : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files, QDir::Name)) {
        QString name, category, description;
        // A file whose header cannot be read for this filter is left out, and the rest are still
        // listed.
        if (!SettingXml::ReadFileHeader(dir.filePath(file), filterName, name, category, description))
            continue;
        auto* item = new QTreeWidgetItem(this, {name});
        item->setData(0, CategoryRole, category);
        item->setData(0, NameRole, name);
        item->setToolTip(0, description);
    }
    return true;
}

// Both strings must match exactly. If two files carry the same pair, the first in file name order
// wins.
QTreeWidgetItem* SettingsTreeWidget::FindItem(const QString& category, const QString& name) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (item->data(0, CategoryRole).toString() == category && item->data(0, NameRole).toString() == name)
            return item;
    }
    return nullptr;
}

bool SettingsTreeWidget::ContainsSetting(const QString& category, const QString& name) const
{
    return FindItem(category, name) != nullptr;
}

// Only the strings and flags are kept, so a rebuild of the tree before the timer fires does no
// harm.
void SettingsTreeWidget::ScheduleSelectSetting(const QString& category, const QString& name, bool load,
                                               bool clearSelection)
{
    scheduledCategory = category;
    scheduledName = name;
    scheduledLoad = load;
    scheduledClearSelection = clearSelection;
    // Starting a running timer restarts it, so of several quick requests only the last is carried
    // out.
    selectTimer.start();
}

void SettingsTreeWidget::SelectScheduled()
{
    // Looked up only now, so items added since the request are found; a setting that is gone is
    // ignored.
    QTreeWidgetItem* item = FindItem(scheduledCategory, scheduledName);
    if (!item)
        return;
    setCurrentItem(item);
    if (scheduledLoad) {
        LoadItem(item);
    } else if (CurrentGeneralFilter) {
        // Records which setting is meant without reading its file, leaving the other parameters as
        // they are.
        CurrentGeneralFilter->currentParameters.insert(ParameterCodes::SettingName, scheduledName);
        CurrentGeneralFilter->currentParameters.insert(ParameterCodes::SettingCategory, scheduledCategory);
    }
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // Removes the highlight only. The item remains the current one, so stepping continues from it.
    if (scheduledClearSelection)
        clearSelection();
}

void SettingsTreeWidget::LoadItem(QTreeWidgetItem* item)
{
    if (!item || !CurrentGeneralFilter)
        return;
    // A reference of four entries names a setting file; the loaded setting is unmodified.
    ParameterMap reference;
    reference.clear();
    reference.insert(ParameterCodes::SettingCategory, item->data(0, CategoryRole).toString());
    reference.insert(ParameterCodes::SettingName, item->data(0, NameRole).toString());
    reference.insert(ParameterCodes::IsUserSetting, isUserTree);
    reference.insert(ParameterCodes::SettingModified, false);
    if (CurrentGeneralFilter->LoadSetting(reference) == BVResult::Success)
        emit AddUndoStep();
}

void SettingsTreeWidget::Step(int direction)
{
    const int count = topLevelItemCount();
    if (count == 0)
        return;
    // With no current item, the start lies just outside the list: going forward gives -1 + 1 = 0,
    // the first item, and going back gives count - 1, the last.
    const int current = currentItem() ? indexOfTopLevelItem(currentItem()) : (direction > 0 ? -1 : count);
    const int next = current + direction;
    // Stepping stops at either end and does not wrap around.
    if (next < 0 || next >= count)
        return;
    setCurrentItem(topLevelItem(next));
    LoadItem(topLevelItem(next));
}

void SettingsTreeWidget::movetoNextSetting()
{
    Step(1);
}

void SettingsTreeWidget::movetoPreviousSetting()
{
    Step(-1);
}

void SettingsTreeWidget::onSaveCurrentSetting()
{
    // Saving needs the setting editor, which comes with the settings browser; until then
    // nothing is saved, as when the user cancels the editor.
}
