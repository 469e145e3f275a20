/*
 * Shows the setting files of the current filter class as a tree of leaves, some grouped under
 * categories, and runs the user's work on them. Reload finds the folder and PopulateList fills the
 * tree from the file headers; selecting a leaf then loads its file into CurrentGeneralFilter and
 * deselects the other tree, reached through a static pointer. Saving, editing and dropping share
 * one order: write the new file, remove the entries it replaces, add the new entry, schedule its
 * selection. The tree keeps plain pointers to items, so an item must be forgotten before it is
 * deleted. Saving, the context menu and drops work in the user tree only.
 */
#include "settings/trees/SettingsTreeWidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "bridge/GeneralFilter.h"
#include "filters/SettingFilePath.h"
#include "filters/SettingXml.h"
#include "parameters/EffectParts.h"
#include "parameters/ParameterCodes.h"
#include "platform/SameFile.h"
#include "parameters/PreferenceKeys.h"
#include "platform/FileNameRules.h"
#include "platform/OpenFolder.h"
#include "settings/editor/EditSettingsDlg.h"
#include "settings/editor/StoreSettingTexts.h"
#include "settings/trees/SettingFiles.h"

namespace {

// A scheduled selection waits for the tree to settle after a refill or a write.
constexpr int SelectionDelayMilliseconds = 100;
// Holds the full file path on each leaf. Category items never get one, so PathOf gives an empty
// string for them.
constexpr int PathRole = Qt::UserRole;

// Plain code-unit order, the same wherever the tree sorts or finds a position.
bool TextLess(const QTreeWidgetItem* first, const QTreeWidgetItem* second)
{
    // Capitals come before small letters: "Zoo" sorts ahead of "alpha".
    return first->text(0) < second->text(0);
}

// An item is a category only while it has children. A category must therefore get its first child
// before it is placed in the tree, and must go when it loses its last one, or it would pass for a
// leaf without a file.
bool IsCategory(const QTreeWidgetItem* item)
{
    return item->childCount() > 0;
}

// Whether item is the other item or one of its ancestors.
bool Holds(const QTreeWidgetItem* item, const QTreeWidgetItem* other)
{
    // Starts at other itself, so an item holds itself; a null other gives false.
    for (; other; other = other->parent()) {
        if (other == item)
            return true;
    }
    return false;
}

QString PathOf(const QTreeWidgetItem* item)
{
    return item->data(0, PathRole).toString();
}

QString CategoryOf(const QTreeWidgetItem* leaf)
{
    return leaf->parent() ? leaf->parent()->text(0) : QString();
}

// The new leaf belongs to no tree yet; the caller must insert it. Without a description the tool
// tip falls back to the name.
QTreeWidgetItem* NewLeaf(const QString& name, const QString& path, const QString& description)
{
    auto* leaf = new QTreeWidgetItem(QStringList(name));
    leaf->setData(0, PathRole, path);
    leaf->setToolTip(0, description.isEmpty() ? name : SettingsTreeWidget::FormatToolTip(description));
    return leaf;
}

// Takes the children out and puts them back, which would lose a current item among them.
// PopulateList therefore calls it before the category enters the tree. Equal names keep the order
// in which they were added.
void SortChildren(QTreeWidgetItem* category)
{
    QList<QTreeWidgetItem*> children = category->takeChildren();
    std::stable_sort(children.begin(), children.end(), TextLess);
    category->addChildren(children);
}

// Tells a drag whether its setting was (or would be) taken: always as a move.
void AnswerDrag(QDropEvent* event, bool taken)
{
    if (taken) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// Whether path names a file directly inside folder, links resolved.
bool IsFileInFolder(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    // The folder is empty when there is no filter or no base folder, and then no path can lie
    // inside it.
    if (folder.isEmpty() || !file.isFile())
        return false;
    // canonicalFilePath gives an empty string for a folder that does not exist, so a missing
    // folder holds nothing.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && QFileInfo(file.absolutePath()).canonicalFilePath() == canonicalFolder;
}

} // namespace

// The tree of each kind that was reloaded last. These pointers own nothing; each tree uses them to
// reach its counterpart.
SettingsTreeWidget* SettingsTreeWidget::userTree = nullptr;
SettingsTreeWidget* SettingsTreeWidget::factoryTree = nullptr;

// The signal is connected only after the first Reload, so filling the tree cannot run
// NewItemSelected on a half-built widget.
SettingsTreeWidget::SettingsTreeWidget(bool isUserTree) : QTreeWidget(nullptr), isUserTree(isUserTree)
{
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    Reload();
    connect(this, &QTreeWidget::itemSelectionChanged, this, &SettingsTreeWidget::NewItemSelected);
}

// Clears a static pointer only if it still names this tree, since a later tree of the same kind
// may have taken the place in its own Reload.
SettingsTreeWidget::~SettingsTreeWidget()
{
    if (userTree == this)
        userTree = nullptr;
    if (factoryTree == this)
        factoryTree = nullptr;
}

// Must run again whenever CurrentGeneralFilter changes, because the class name and folder are kept
// from here until the next call. Returns what PopulateList returns: false when there is no folder
// to list.
bool SettingsTreeWidget::Reload()
{
    filterClassName = CurrentGeneralFilter ? CurrentGeneralFilter->filter->ClassName() : QString();
    const QString base = !CurrentGeneralFilter    ? QString()
                         : isUserTree             ? CurrentGeneralFilter->GetUserSettingsFolder()
                                                  : CurrentGeneralFilter->GetFactorySettingsFolder();
    // Without a base folder there is nothing to list; base + "/" + class name alone would
    // name a folder at the root of the file system.
    settingsFolder = base.isEmpty() || filterClassName.isEmpty() ? QString() : base + QLatin1Char('/') + filterClassName;
    // Only the user folder is created when missing, so that the first save has a place to go. A
    // missing factory folder just leaves that tree empty.
    if (isUserTree) {
        if (!settingsFolder.isEmpty())
            QDir(base).mkpath(filterClassName);
        setHeaderLabel(tr("User Settings"));
        userTree = this;
    } else {
        setHeaderLabel(tr("Factory Settings"));
        factoryTree = this;
    }
    setAcceptDrops(isUserTree);
    // Drag events over the items arrive at the viewport, so it has to accept drops as well as the
    // widget.
    viewport()->setAcceptDrops(isUserTree);
    return PopulateList();
}

// Puts leaves without a category first and the categories after them, each group in TextLess
// order. InsertTopLevelSorted and the neighbour search rely on this layout. An existing but empty
// folder still gives true; false means that there was no folder.
bool SettingsTreeWidget::PopulateList()
{
    // clear() deletes all items, so the kept pointers are dropped first and nothing reached from a
    // signal can follow them.
    lastSelectedItem = nullptr;
    contextItem = nullptr;
    clear();
    const QDir folder(settingsFolder);
    if (settingsFolder.isEmpty() || !folder.exists())
        return false;

    QList<QTreeWidgetItem*> leaves;
    QMap<QString, QTreeWidgetItem*> categories;
    const QStringList entries =
        folder.entryList(QStringList(QStringLiteral("*.f1s")), QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        const QString path = folder.absolutePath() + QLatin1Char('/') + entry;
        QString name;
        QString category;
        QString description;
        // A file whose header cannot be read for this filter class is left out, and the rest are
        // still listed.
        if (!SettingXml::ReadFileHeader(path, filterClassName, name, category, description))
            continue;
        QTreeWidgetItem* leaf = NewLeaf(name, path, description);
        if (category.isEmpty()) {
            leaves.append(leaf);
            continue;
        }
        // A reference to the map's own slot: a new key starts as a null pointer, and the
        // assignment below stores the new item in the map, so later files of that category find
        // it.
        QTreeWidgetItem*& categoryItem = categories[category];
        if (!categoryItem)
            categoryItem = new QTreeWidgetItem(QStringList(category));
        categoryItem->addChild(leaf);
    }
    std::stable_sort(leaves.begin(), leaves.end(), TextLess);
    addTopLevelItems(leaves);
    // QMap keeps its keys in code-unit order.
    for (QTreeWidgetItem* categoryItem : qAsConst(categories)) {
        SortChildren(categoryItem);
        addTopLevelItem(categoryItem);
    }
    return true;
}

// Compares exact text, letter case included. An empty category means the top level.
bool SettingsTreeWidget::ContainsSetting(const QString& category, const QString& name) const
{
    if (category.isEmpty()) {
        for (int i = 0; i < topLevelItemCount(); ++i) {
            if (topLevelItem(i)->text(0) == name)
                return true;
        }
        return false;
    }
    QList<QTreeWidgetItem*> matches;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == category)
            matches.append(topLevelItem(i));
    }
    // The category has to be unambiguous: with no match or several at the top level the answer is
    // false.
    if (matches.size() != 1)
        return false;
    for (int i = 0; i < matches.first()->childCount(); ++i) {
        if (matches.first()->child(i)->text(0) == name)
            return true;
    }
    return false;
}

// Returns the first match, or null. A top-level leaf that has the category's text does no harm,
// since it has no children to search and the loop goes on. With an empty category the name is
// looked for at the top level.
QTreeWidgetItem* FindSettingItem(const QTreeWidget* tree, const QString& name, const QString& category)
{
    if (name.isEmpty() && category.isEmpty())
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item->text(0) == category) {
            for (int j = 0; j < item->childCount(); ++j) {
                if (item->child(j)->text(0) == name)
                    return item->child(j);
            }
        }
        if (category.isEmpty() && item->text(0) == name)
            return item;
    }
    return nullptr;
}

// Breaks long text at spaces. A line ends after the word that takes it past 40 characters, its
// space included, so lines may run longer than 40: with nine-letter words, four make exactly 40
// and stay open, the fifth makes 50 and ends the line. Text under 40 characters is returned
// unchanged.
QString SettingsTreeWidget::FormatToolTip(const QString& text)
{
    constexpr int LineLength = 40;
    if (text.size() < LineLength)
        return text;
    QString result;
    int lineStart = 0;
    for (const QString& piece : text.split(QLatin1Char(' '))) {
        result += piece;
        // The text has its own line break here, so the count starts again after this piece.
        if (piece.contains(QLatin1Char('\n')))
            lineStart = result.size();
        result += QLatin1Char(' ');
        if (result.size() - lineStart > LineLength) {
            result += QLatin1Char('\n');
            lineStart = result.size();
        }
    }
    return result;
}

// ---- Items ----

QTreeWidgetItem* SettingsTreeWidget::AddSettingItem(const QString& name, const QString& category,
                                                    const QString& path, const QString& description)
{
    // An entry already listed for the same file is not looked for here; callers run
    // RemoveSettingItemsOfFile first, or the file would be listed twice.
    QTreeWidgetItem* leaf = NewLeaf(name, path, description);
    if (category.isEmpty()) {
        InsertTopLevelSorted(leaf);
        return leaf;
    }
    QTreeWidgetItem* parent = nullptr;
    for (int i = 0; i < topLevelItemCount() && !parent; ++i) {
        // The IsCategory test passes over a plain setting that happens to have the category's
        // name, which must not be given children.
        if (topLevelItem(i)->text(0) == category && IsCategory(topLevelItem(i)))
            parent = topLevelItem(i);
    }
    const bool newCategory = !parent;
    if (newCategory)
        parent = new QTreeWidgetItem(QStringList(category));
    // Before its first equal, as a sort of the children with the new leaf first would put it,
    // without taking the others out (which would lose the current item).
    int row = 0;
    while (row < parent->childCount() && parent->child(row)->text(0) < name)
        ++row;
    // The leaf goes in before a new category is placed, because InsertTopLevelSorted tells a
    // category from a leaf by its children.
    parent->insertChild(row, leaf);
    if (newCategory)
        InsertTopLevelSorted(parent);
    // Expanding has an effect only on an item that is already in a tree, so this comes after the
    // insertion.
    parent->setExpanded(true);
    return leaf;
}

// Keeps leaves ahead of categories and each group sorted, with a new item after its equals. With
// leaves A and C followed by categories B and D, a new leaf E stops at the first category and gets
// row 2, while a new category C passes B and gets row 3, before D.
void SettingsTreeWidget::InsertTopLevelSorted(QTreeWidgetItem* item)
{
    const bool isCategory = IsCategory(item);
    int row = 0;
    for (; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* other = topLevelItem(row);
        if (isCategory ? IsCategory(other) && TextLess(item, other) : IsCategory(other) || TextLess(item, other))
            break;
    }
    insertTopLevelItem(row, item);
}

// Matches by file rather than by path text, so two spellings of one path count as the same. Call
// it before adding the new entry for that path, or the new entry would go too.
void SettingsTreeWidget::RemoveSettingItemsOfFile(const QString& path)
{
    // Leaves() is a list made beforehand, so the tree may shrink during the loop. TakeSettingItem
    // deletes this leaf and at most its emptied category, so the leaves still to come stay valid.
    for (QTreeWidgetItem* leaf : Leaves()) {
        if (IsSameFile(PathOf(leaf), path))
            TakeSettingItem(leaf);
    }
}

void SettingsTreeWidget::TakeSettingItem(QTreeWidgetItem* item)
{
    // The parent has to be read before the leaf is deleted. A category left without children goes
    // as well, since IsCategory would now take it for a setting.
    QTreeWidgetItem* category = item->parent();
    DestroyItem(item);
    if (category && category->childCount() == 0)
        DestroyItem(category);
}

// Leaves in display order. The inner loop does nothing for a top-level leaf, which has no
// children.
QList<QTreeWidgetItem*> SettingsTreeWidget::Leaves() const
{
    QList<QTreeWidgetItem*> leaves;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (!IsCategory(item))
            leaves.append(item);
        for (int j = 0; j < item->childCount(); ++j)
            leaves.append(item->child(j));
    }
    return leaves;
}

QStringList SettingsTreeWidget::CategoryNames() const
{
    QStringList names;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (IsCategory(topLevelItem(i)))
            names.append(topLevelItem(i)->text(0));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Has to run before an item is deleted. It tests with Holds, so deleting a category also clears
// pointers to the settings inside it.
void SettingsTreeWidget::ForgetItem(const QTreeWidgetItem* item)
{
    // Left current, the item would hand its place to a neighbour, which would be selected
    // and loaded although nobody chose it.
    if (Holds(item, currentItem()))
        setCurrentItem(nullptr);
    if (Holds(item, contextItem))
        contextItem = nullptr;
    if (Holds(item, lastSelectedItem))
        lastSelectedItem = nullptr;
}

// Deleting a QTreeWidgetItem also takes it out of its tree and deletes its children. Single items
// should be removed through here, so that no kept pointer outlives them.
void SettingsTreeWidget::DestroyItem(QTreeWidgetItem* item)
{
    ForgetItem(item);
    delete item;
}

// ---- Selection ----

void SettingsTreeWidget::NewItemSelected()
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Clearing the selection also ends up here and must do nothing. This is what stops the two
    // trees from answering each other when one deselects the other below.
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* item = selected.first();
    // Kept after the selection is cleared, so that MoveToNeighbour can go on from the last place.
    lastSelectedItem = item;
    emit SettingSelected();
    // Selecting a category loads nothing and leaves both skipLoadOnSelect and the other tree's
    // selection as they are.
    if (IsCategory(item))
        return;
    if (!skipLoadOnSelect) {
        LoadSettingOf(item);
        emit AddUndoStep();
    }
    // The request to skip a load holds for one selected setting only.
    skipLoadOnSelect = false;
    SettingsTreeWidget* other = isUserTree ? factoryTree : userTree;
    if (other && other != this)
        other->setCurrentItem(nullptr);
}

// Without a current filter, or when the file cannot be read, the current parameters stay as they
// are.
void SettingsTreeWidget::LoadSettingOf(const QTreeWidgetItem* item)
{
    ParameterMap setting;
    if (!CurrentGeneralFilter || !SettingXml::ReadFile(PathOf(item), setting))
        return;
    // Records which tree the setting came from, so this goes into the map before the filter
    // receives it.
    setting.insert(ParameterCodes::IsUserSetting, isUserTree);
    // A preset chosen from the list turns its part of the effect on: a film window has no
    // switch of the camera to do it with, and the choice would otherwise show nothing.
    SwitchOnThePartsItChooses(setting);
    CurrentGeneralFilter->LoadSetting(setting);
}

void SettingsTreeWidget::SelectItem(QTreeWidgetItem* item)
{
    // Null means that there is no neighbour in that direction; the present selection then stays.
    if (item)
        setCurrentItem(item);
}

void SettingsTreeWidget::movetoNextSetting()
{
    MoveToNeighbour(true);
}

void SettingsTreeWidget::movetoPreviousSetting()
{
    MoveToNeighbour(false);
}

// The film dialogs always ask the factory tree; the user tree answers while it has the focus.
void SettingsTreeWidget::MoveToNeighbour(bool next)
{
    if (!isUserTree && userTree && userTree != this && userTree->hasFocus()) {
        userTree->MoveToNeighbour(next);
        return;
    }
    // After the selection was cleared there is no current item, and stepping goes on from the last
    // selected one. Selecting the neighbour loads it through NewItemSelected, as a click would.
    QTreeWidgetItem* from = currentItem() ? currentItem() : lastSelectedItem;
    if (from)
        SelectItem(next ? NeighbourAfter(from) : NeighbourBefore(from));
}

// From a category item both directions skip over that category's own children.
QTreeWidgetItem* SettingsTreeWidget::NeighbourAfter(QTreeWidgetItem* item) const
{
    // Steps over settings and never stops on a category item. After the last setting of a category
    // comes the first of the next category; at the end of the tree the result is null, with no
    // return to the start.
    if (QTreeWidgetItem* category = item->parent()) {
        const int row = category->indexOfChild(item);
        if (row + 1 < category->childCount())
            return category->child(row + 1);
        QTreeWidgetItem* next = topLevelItem(indexOfTopLevelItem(category) + 1);
        // Whatever follows a category at the top level is a category too, because leaves come
        // first.
        return next && IsCategory(next) ? next->child(0) : nullptr;
    }
    QTreeWidgetItem* next = topLevelItem(indexOfTopLevelItem(item) + 1);
    if (!next)
        return nullptr;
    // From the last top-level leaf this enters the first category at its first setting.
    return IsCategory(next) ? next->child(0) : next;
}

QTreeWidgetItem* SettingsTreeWidget::NeighbourBefore(QTreeWidgetItem* item) const
{
    // The reverse of NeighbourAfter: from the first setting of a category it goes to the last
    // setting of the category before, or to the last top-level leaf. Null at the very start.
    QTreeWidgetItem* category = item->parent();
    if (category && category->indexOfChild(item) > 0)
        return category->child(category->indexOfChild(item) - 1);
    const int row = indexOfTopLevelItem(category ? category : item);
    QTreeWidgetItem* previous = row > 0 ? topLevelItem(row - 1) : nullptr;
    if (!previous)
        return nullptr;
    return IsCategory(previous) ? previous->child(previous->childCount() - 1) : previous;
}

// Only the latest request is kept. If a second one comes within the delay, both timers run
// SelectASetting with the second one's values, and ScheduledSelectionsMade is emitted once, after
// the last timer. With the tree as its context, a timer still waiting when the tree is destroyed
// never calls in.
void SettingsTreeWidget::ScheduleSelectSetting(const QString& category, const QString& name, bool load,
                                               bool clearSelection)
{
    pendingCategory = category;
    pendingName = name;
    pendingLoad = load;
    pendingDeselect = clearSelection;
    ++scheduledSelections;
    QTimer::singleShot(SelectionDelayMilliseconds, this, [this] {
        --scheduledSelections;
        SelectASetting();
        if (scheduledSelections == 0)
            emit ScheduledSelectionsMade();
    });
}

void SettingsTreeWidget::SelectASetting()
{
    QTreeWidgetItem* item = FindSettingItem(this, pendingName, pendingCategory);
    // The setting may have gone during the delay. The request is then dropped, and the selection
    // stays as it was.
    if (!item) {
        pendingCategory.clear();
        pendingName.clear();
        return;
    }
    // setCurrentItem runs NewItemSelected before it returns, and that resets the flag when it
    // takes a newly selected setting. A flag still set afterwards shows that the selection did not
    // change.
    skipLoadOnSelect = !pendingLoad;
    setCurrentItem(item);
    if (skipLoadOnSelect) {
        // The item was selected already, so no selection change took the request: the
        // current parameters learn the name without a load. The request ends here, so that
        // the user's next selection loads again.
        if (CurrentGeneralFilter) {
            CurrentGeneralFilter->currentParameters.insert(ParameterCodes::SettingName, pendingName);
            CurrentGeneralFilter->currentParameters.insert(ParameterCodes::SettingCategory, pendingCategory);
        }
        skipLoadOnSelect = false;
    }
    scrollToItem(item, QAbstractItemView::PositionAtCenter);
    // Deselecting comes last: the setting has been loaded if that was asked for and is scrolled
    // into view, and lastSelectedItem still remembers it for stepping.
    if (pendingDeselect)
        setCurrentItem(nullptr);
}

// ---- Saving and editing ----

bool SettingsTreeWidget::RunSettingEditor(QString& name, QString& category, QString& description)
{
    // The three texts are both input and result. They change only when the dialog is accepted, so
    // a caller can simply stop on false.
    EditSettingsDlg editor(this, name, category, CategoryNames(), description, true);
    editor.SetSettingsFolder(settingsFolder);
    if (editor.exec() != QDialog::Accepted)
        return false;
    name = editor.Name();
    category = editor.Category();
    description = editor.Description();
    return true;
}

// Empty when there is no filter, user folder or class name. WriteSetting refuses an empty path, so
// such a save ends as a write failure.
QString SettingsTreeWidget::UserSettingPath(const QString& category, const QString& name) const
{
    const QString base = CurrentGeneralFilter ? CurrentGeneralFilter->GetUserSettingsFolder() : QString();
    return base.isEmpty() || filterClassName.isEmpty() ? QString()
                                                       : SettingFilePath(category, name, base, filterClassName);
}

bool SettingsTreeWidget::WriteSetting(const QString& path, const ParameterMap& map) const
{
    return !path.isEmpty() && SettingXml::WriteFile(path, map, filterClassName);
}

void SettingsTreeWidget::ShowCritical(const QString& text)
{
    HostDialogService::Current().ShowCritical(this, BaseGraphicsApplication::ProductName(), text);
}

void SettingsTreeWidget::ShowWriteFailure()
{
    // Said as the save of photos says it where the folder is at fault (read-only, full).
    const int problem = OpenFolder(settingsFolder).WriteProblem(1);
    ShowCritical(problem != 0 ? FileWriteSentence(problem, settingsFolder) : tr("The file could not be written"));
}

// The new file is written completely, replacing one of the same name only once it is on
// disk, before the tree lets go of the entry it replaces: a failed write (a full disk, no
// permission) keeps the setting that was there.
void SettingsTreeWidget::onSaveCurrentSetting()
{
    if (!isUserTree || !CurrentGeneralFilter)
        return;
    ParameterMap map;
    CurrentGeneralFilter->GetParameters(map);
    QString name = map.value(ParameterCodes::SettingName).toString();
    QString category = map.value(ParameterCodes::SettingCategory).toString();
    QString description = SystemLanguageDescription(map);
    if (!RunSettingEditor(name, category, description))
        return;
    const QString path = UserSettingPath(category, name);
    if (!ConfirmSettingReplace(this, path, name))
        return;
    // Nothing stays selected while entries are exchanged, and the selection scheduled below is
    // then a real change.
    setCurrentItem(nullptr);
    StoreSettingTexts(map, name, category, description);
    if (!WriteSetting(path, map)) {
        ShowWriteFailure();
        return;
    }
    // Takes away the entry of a replaced setting before the new one is added, so the file is
    // listed once.
    RemoveSettingItemsOfFile(path);
    // The current parameters take the new texts without announcing a new setting.
    const bool wasBlocked = CurrentGeneralFilter->blockSignals(true);
    CurrentGeneralFilter->LoadSetting(map);
    CurrentGeneralFilter->blockSignals(wasBlocked);
    AddSettingItem(name, category, path, description);
    // Selects without loading: the current parameters already are this setting, and a load would
    // also add an undo step.
    ScheduleSelectSetting(category, name, false, false);
    emit SettingSaved();
}

void SettingsTreeWidget::onEditSetting()
{
    // contextItem is set only while the context menu is open. All that is needed from the item is
    // copied before the editor opens, and it is not used after that.
    QTreeWidgetItem* item = contextItem;
    if (!item)
        return;
    const QString oldPath = PathOf(item);
    QString name = item->text(0);
    QString category = CategoryOf(item);
    ParameterMap map;
    if (!SettingXml::ReadFile(oldPath, map))
        return;
    QString description = SystemLanguageDescription(map);
    if (!RunSettingEditor(name, category, description))
        return;
    const QString newPath = UserSettingPath(category, name);
    // If name and category still lead to the same path, the setting replaces itself and there is
    // nothing to ask.
    if (newPath != oldPath && !ConfirmSettingReplace(this, newPath, name))
        return;
    // Decided before the write: afterwards a file system that ignores letter case would
    // answer for the new file.
    const bool sameFile = IsSameFile(oldPath, newPath);
    StoreSettingTexts(map, name, category, description);
    if (!WriteSetting(newPath, map)) {
        ShowWriteFailure();
        return;
    }
    // The old file goes only now that its replacement is complete; if it cannot go, it stays
    // listed beside the new one.
    const bool oldRemoved = !sameFile && DeleteSettingFile(this, oldPath);
    RemoveSettingItemsOfFile(newPath);
    if (oldRemoved)
        RemoveSettingItemsOfFile(oldPath);
    AddSettingItem(name, category, newPath, description);
    // Unlike a save, an edit loads the setting, since the one edited need not be the one in use.
    ScheduleSelectSetting(category, name, true, false);
}

// ---- Delete, export, e-mail ----

void SettingsTreeWidget::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isUserTree)
        return;
    // The item under the pointer counts, not the selected one, since a right click does not
    // select.
    contextItem = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!contextItem || IsCategory(contextItem)) {
        contextItem = nullptr;
        return;
    }
    QMenu menu(this);
    menu.addAction(tr("Delete"), this, &SettingsTreeWidget::onDeleteSetting);
    menu.addAction(tr("Send By E-Mail"), this, &SettingsTreeWidget::onEmailSetting);
    menu.addAction(tr("Export"), this, &SettingsTreeWidget::onExportSetting);
    menu.addSeparator();
    menu.addAction(tr("Edit Name, Category, or Comment"), this, &SettingsTreeWidget::onEditSetting);
    menu.exec(event->globalPos());
    // The menu's actions run inside exec, so the item is needed no longer. Clearing it makes the
    // action slots return at once if they are called without a menu.
    contextItem = nullptr;
}

void SettingsTreeWidget::onDeleteSetting()
{
    if (!contextItem)
        return;
    const QString question =
        tr("Are you sure you want to delete '%1'? This operation cannot be undone").arg(contextItem->text(0));
    if (HostDialogService::Current().Ask(this, BaseGraphicsApplication::ProductName(), question,
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // Tested again because a refill or a removal while the question was open clears contextItem.
    // If the file cannot be deleted, its entry stays.
    if (contextItem && DeleteSettingFile(this, PathOf(contextItem)))
        TakeSettingItem(contextItem);
}

// Contains the class name, so each filter class remembers its own export folder.
QString SettingsTreeWidget::ExportFolderKey() const
{
    return PreferenceKeys::FilterDialogGroup + QLatin1Char('/') + filterClassName + QLatin1Char('/')
           + PreferenceKeys::ExportFolder;
}

void SettingsTreeWidget::onExportSetting()
{
    if (!contextItem)
        return;
    // Path and name are copied before any dialog opens, so the rest does not depend on
    // contextItem.
    const QString path = PathOf(contextItem);
    const QString name = contextItem->text(0);
    QSettings settings;
    QString folder = settings.value(ExportFolderKey()).toString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString chosen = HostDialogService::Current().GetExistingDirectory(this, QString(), folder);
    if (chosen.isEmpty())
        return;
    // The folder is remembered as soon as it is chosen, even if the user then refuses to replace a
    // file or the copy fails.
    settings.setValue(ExportFolderKey(), chosen);
    const QString target = chosen + QLatin1Char('/') + QFileInfo(path).fileName();
    // Exporting into the setting's own folder: the file is there already and must never be
    // replaced by itself.
    bool exported = true;
    if (!IsSameFile(target, path)) {
        if (!ConfirmSettingReplace(this, target, name))
            return;
        exported = CopySettingFile(path, target);
    }
    if (exported) {
        HostDialogService::Current().ShowInformation(this, BaseGraphicsApplication::ProductName(),
                                                     tr("The setting file was exported successfully."));
    } else {
        HostDialogService::Current().ShowWarning(this, BaseGraphicsApplication::ProductName(),
                                                 tr("The setting file could not be exported."));
    }
}

void SettingsTreeWidget::onEmailSetting()
{
    if (!contextItem)
        return;
    // The outcome comes back through the callback, which passes it to ShowMailResult.
    MailService::Current().ComposeWithAttachment(PathOf(contextItem), QString(), this,
                                                 [this](const MailService::Result& result) { ShowMailResult(result); });
}

void SettingsTreeWidget::ShowMailResult(const MailService::Result& result)
{
    switch (result.outcome) {
    case MailService::Outcome::Handed:
    // A mail handed over or cancelled by the user needs no message; the other outcomes each get
    // one.
    case MailService::Outcome::Cancelled:
        return;
    case MailService::Outcome::ProgramMissing:
        ShowCritical(tr("Unable to send mail.  The system was not able to find a required program. (%1)")
                         .arg(QString::fromLatin1(MailService::HelperProgram)));
        return;
    case MailService::Outcome::NoMailProgram:
        ShowCritical(tr("There was an error while attempting to open the default mail program.  You must have a "
                        "default mail program to use this feature.  (%1 error %2)")
                         .arg(QString::fromLatin1(MailService::HelperProgram))
                         .arg(result.code));
        return;
    case MailService::Outcome::Failed:
        ShowCritical(tr("There was an error while attempting to send mail using the default mail program. (%1 "
                        "error %2)")
                         .arg(QString::fromLatin1(MailService::HelperProgram))
                         .arg(result.code));
        return;
    }
}

// ---- Dragging ----

void SettingsTreeWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The context menu opens without selecting, and so without loading, the setting.
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // Only the position is noted here. The base class still handles the press, so the setting
        // is selected, and thus loaded, before any drag begins.
        dragStartPosition = event->pos();
        leftButtonDown = true;
    }
    QTreeWidget::mousePressEvent(event);
}

void SettingsTreeWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        leftButtonDown = false;
    QTreeWidget::mouseReleaseEvent(event);
}

void SettingsTreeWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is horizontal plus vertical: with a start distance of 10, a move of 6 and 5
    // starts a drag, one of 5 and 5 does not. The event's own button state is tested too, because
    // the release that ends a drag may not reach mouseReleaseEvent and would leave leftButtonDown
    // set.
    if (leftButtonDown && (event->buttons() & Qt::LeftButton)
        && (event->pos() - dragStartPosition).manhattanLength() > QApplication::startDragDistance())
        StartDrag();
    QTreeWidget::mouseMoveEvent(event);
}

void SettingsTreeWidget::StartDrag()
{
    // Events can still arrive while exec runs below, and a mouse move among them must not start a
    // second drag.
    if (dragInProgress)
        return;
    // Uses the place where the button went down, as the pointer may have reached another item by
    // now.
    QTreeWidgetItem* item = itemAt(dragStartPosition);
    if (!item || IsCategory(item))
        return;
    SettingDragPayload payload;
    payload.source = isUserTree ? SettingDragPayload::Source::User : SettingDragPayload::Source::Factory;
    payload.category = CategoryOf(item);
    payload.name = item->text(0);
    payload.path = PathOf(item);
    // Qt deletes the drag object itself once the drag is over, and the drag owns its mime data.
    auto* drag = new QDrag(this);
    drag->setMimeData(payload.ToMimeData());
    // The receiving tree does all there is to do; the outcome is not needed here.
    dragInProgress = true;
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    dragInProgress = false;
}

void SettingsTreeWidget::dragEnterEvent(QDragEnterEvent* event)
{
    // Only the format is checked on entry. Whether the drop is allowed depends on the item under
    // the pointer, so dragMoveEvent decides that for each position.
    if (event->mimeData()->hasFormat(QString::fromLatin1(SettingDragPayload::MimeType)))
        event->accept();
    else
        event->ignore();
}

void SettingsTreeWidget::dragMoveEvent(QDragMoveEvent* event)
{
    SettingDragPayload payload;
    AnswerDrag(event, SettingDragPayload::FromMimeData(event->mimeData(), payload)
                          && CanDrop(payload, event->source(), itemAt(event->pos())));
}

void SettingsTreeWidget::dropEvent(QDropEvent* event)
{
    SettingDragPayload payload;
    // DropSetting makes the CanDrop test again, so the drop does not rest on the last move event.
    AnswerDrag(event, SettingDragPayload::FromMimeData(event->mimeData(), payload)
                          && DropSetting(payload, event->source(), itemAt(event->pos())));
}

// Needed in the user tree, whose own settingsFolder is the user folder, to check where a dragged
// factory setting comes from.
QString SettingsTreeWidget::FactoryFolder() const
{
    const QString base = CurrentGeneralFilter ? CurrentGeneralFilter->GetFactorySettingsFolder() : QString();
    return base.isEmpty() || filterClassName.isEmpty() ? QString() : base + QLatin1Char('/') + filterClassName;
}

// Over a category the setting goes into it; over a setting it joins that one's category, which is
// empty at the top level. Over free space a factory setting keeps its category, while a user
// setting leaves its own and moves to the top level.
QString SettingsTreeWidget::DropCategory(const SettingDragPayload& payload, QTreeWidgetItem* over) const
{
    if (over)
        return IsCategory(over) ? over->text(0) : CategoryOf(over);
    return payload.source == SettingDragPayload::Source::Factory ? payload.category : QString();
}

bool SettingsTreeWidget::CanDrop(const SettingDragPayload& payload, const QObject* dragSource,
                                 QTreeWidgetItem* over) const
{
    if (!isUserTree)
        return false;
    const bool fromFactory = payload.source == SettingDragPayload::Source::Factory;
    // The path arrives as data in the drag, so it has to name an existing file directly in the
    // folder of the source it claims.
    if (!IsFileInFolder(payload.path, fromFactory ? FactoryFolder() : settingsFolder))
        return false;
    if (fromFactory)
        return true;
    // The drag source is null when the drag comes from another application, so user settings can
    // be moved only from a user tree within this one.
    const auto* sourceTree = qobject_cast<const SettingsTreeWidget*>(dragSource);
    // A user setting may not be dropped into the category it already has.
    return sourceTree && sourceTree->isUserTree && DropCategory(payload, over) != payload.category;
}

// True means that the drop was taken, not that a file was written: refusals and failures after the
// CanDrop test also return true, so the drag counts as answered.
bool SettingsTreeWidget::DropSetting(const SettingDragPayload& payload, const QObject* dragSource,
                                     QTreeWidgetItem* over)
{
    if (!CanDrop(payload, dragSource, over))
        return false;
    ParameterMap map;
    if (!SettingXml::ReadFile(payload.path, map))
        return true;
    const QString category = DropCategory(payload, over);
    const QString settingName = map.value(ParameterCodes::SettingName).toString();
    const QString newPath = UserSettingPath(category, settingName);
    // The category is part of the file name: a name that fits alone may not fit in it.
    const QString refused = WhySettingNameRefused(category, settingName, settingsFolder);
    if (!refused.isEmpty()) {
        ShowCritical(refused);
        return true;
    }
    if (!ConfirmSettingReplace(this, newPath, payload.name))
        return true;
    // The texts are stored anew only if the category changes; otherwise the map is written as it
    // was read.
    if (map.value(ParameterCodes::SettingCategory).toString() != category)
        StoreSettingTexts(map, settingName, category, SystemLanguageDescription(map));
    // A user setting is moved, so its old file has to go; a factory setting is copied and its file
    // stays.
    const bool moving = payload.source == SettingDragPayload::Source::User;
    // Found out before the write, as in onEditSetting, since the new file could change the answer.
    const bool sameFile = IsSameFile(payload.path, newPath);
    if (!WriteSetting(newPath, map)) {
        ShowWriteFailure();
        return true;
    }
    RemoveSettingItemsOfFile(newPath);
    // A moved setting's old file goes once the new one is complete; if it cannot go, it stays
    // listed under its old category beside the new copy.
    if (moving && !sameFile && DeleteSettingFile(this, payload.path))
        RemoveSettingItemsOfFile(payload.path);
    AddSettingItem(payload.name, category, newPath, SystemLanguageDescription(map));
    // Clears the selection so that the scheduled one is a change even if this setting was selected
    // before; without a change, NewItemSelected would not run and nothing would load.
    setCurrentItem(nullptr);
    ScheduleSelectSetting(category, payload.name, true, false);
    return true;
}
