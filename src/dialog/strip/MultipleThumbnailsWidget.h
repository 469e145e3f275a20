#pragma once

#include <QList>
#include <QListWidget>
#include <vector>

// The strip of photos under the preview: one item per photo of the host, its image id in
// Qt::UserRole; the current item is the photo shown, the selected items are the photos
// that later edits reach. It keeps the queue of items whose picture must be drawn again.
//
// This is the part of the strip the filter dialog's core uses; the full strip (pictures,
// sizes, scrolling, gestures) replaces it, keeping this interface.
class MultipleThumbnailsWidget : public QListWidget
{
    Q_OBJECT

public:
    MultipleThumbnailsWidget(QWidget* parent, int baseSize, float spacing, Qt::Orientation orientation,
                             bool showCaptions, float aspectRatio, bool wrapAround);

    // Queues every item, in row order.
    void InvalidateAllThumbnails();
    // Queues the selected items (once each) and lists their image ids, in selection order.
    void InvalidateSelectedThumbnails(std::vector<int>& imageIds);
    void SetAllSelected(bool selected);
    // Only the current item stays selected.
    void SelectCurrentOnly();

    // Items whose picture waits to be drawn.
    QList<QListWidgetItem*> pendingItems;

signals:
    void MaximumItemSizeChanged(int size);
};
