#include "dialog/strip/MultipleThumbnailsWidget.h"

MultipleThumbnailsWidget::MultipleThumbnailsWidget(QWidget* parent, int, float, Qt::Orientation, bool, float, bool)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void MultipleThumbnailsWidget::InvalidateAllThumbnails()
{
    pendingItems.clear();
    for (int row = 0; row < count(); ++row)
        pendingItems.append(item(row));
}

void MultipleThumbnailsWidget::InvalidateSelectedThumbnails(std::vector<int>& imageIds)
{
    imageIds.clear();
    for (QListWidgetItem* selected : selectedItems()) {
        if (!pendingItems.contains(selected))
            pendingItems.append(selected);
        imageIds.push_back(selected->data(Qt::UserRole).toInt());
    }
}

void MultipleThumbnailsWidget::SetAllSelected(bool selected)
{
    for (int row = 0; row < count(); ++row)
        item(row)->setSelected(selected);
}

void MultipleThumbnailsWidget::SelectCurrentOnly()
{
    clearSelection();
    if (currentItem())
        currentItem()->setSelected(true);
}
