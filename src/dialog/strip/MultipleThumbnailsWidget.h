#pragma once

#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QSet>
#include <QString>
#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "dialog/strip/FramedPictureEngine.h"
#include "dialog/strip/StripGestures.h"

class QPropertyAnimation;
class QScrollBar;
template <typename T>
class Image;

// A strip of small pictures, one item per photo (or per preset), each item carrying its
// image id in Qt::UserRole; every lookup goes through that id, never through the row.
//
// In batch mode (the filter window's photo strip) the current item is the photo the
// preview shows and the selected items are the photos later edits reach. In carousel mode
// (the product window's preset carousels) one item is chosen and it stays centred.
//
// The strip renders nothing itself: its owners render pictures and hand them in. It keeps
// the queue of items whose picture must be rendered again and hands out the one nearest
// the current item first. It scrolls with eased animations, can be dragged past its ends
// with rubber-band resistance and flicked; clicks, Shift and Ctrl choose the current item
// and the selection, the arrow keys step. GUI thread only.
class MultipleThumbnailsWidget : public QListWidget
{
    Q_OBJECT

public:
    // Extended selection, scrolling by pixels.
    static constexpr int BatchMode = 3;
    // Single selection, scrolling by whole items, the current item centred.
    static constexpr int CarouselMode = 5;

    // baseSize: half the least edge of the kept pictures. spacing: extra cell width as a
    // fraction of the icon edge. A horizontal strip is one row that scrolls sideways;
    // otherwise rows wrap and scroll up and down (Qt::Vertical also leaves room for
    // captions under the icons). aspectRatio: width to height for height-for-width, 0 for
    // none. wrapAround: the arrow keys go from the last item to the first and back.
    MultipleThumbnailsWidget(QWidget* parent, int baseSize, float spacing, Qt::Orientation orientation,
                             bool showCaptions, float aspectRatio, bool wrapAround);
    ~MultipleThumbnailsWidget() override;

    // Appends an item showing picture in its frame and queues it for rendering. The tool
    // tip is toolTip, or name when that is empty; name is shown below with captions.
    void AddThumbnail(int imageId, const Image<unsigned char>& picture, const QString& name, const QString& toolTip);
    // Gives the item of imageId a new picture (none: nothing happens); with updateSizes the
    // cells are then fitted to the strip again.
    void SetThumbnail(int imageId, const Image<unsigned char>& picture, bool updateSizes);
    // Icon and cell sizes for the strip's visible area.
    void UpdateItemSizes(const QSize& area);
    // Frames drawn behind normal and selected pictures; a null pointer keeps that frame.
    // Pictures already made keep their old frames.
    void SetItemBackgroundImages(boost::shared_ptr<QImage> normal, boost::shared_ptr<QImage> selected);

    // Queues every item, in row order.
    void InvalidateAllThumbnails();
    // Queues the selected items (once each) and lists their image ids, in selection order.
    void InvalidateSelectedThumbnails(std::vector<int>& imageIds);
    // Queues the picture of the photo imageId to be rendered again, if the strip shows it.
    void InvalidateThumbnail(int imageId);
    // Takes the queued item nearest the current row (of two as near, the one queued
    // first) and answers its image id; -1 when nothing is queued. The item awaits its
    // picture until SetThumbnail or KeepPicture.
    int TakeNextThumbnailToUpdate();
    // No new picture comes for the item of imageId (its render failed): it keeps the one
    // it shows.
    void KeepPicture(int imageId);
    // Empties the queue: no item awaits a picture.
    void ClearQueue();
    // Whether every item the strip shows, whole or in part, has its picture: none is queued
    // or awaits the picture it was taken for.
    bool PicturesInViewDrawn() const;

    void SetAllSelected(bool selected);
    // Only the current item stays selected.
    void SelectCurrentOnly();
    // The image ids of the selected items in the strip's order, the order the photos were
    // given: a save or an upload of them goes, and tells of them, in that order whatever
    // order they were picked in.
    QList<int> GetSelectedImageIndexes() const;

    // Makes row current with command, announcing the change when asked (force announces
    // it even when the row already was current), and scrolls it into view, eased when
    // animate is set and the strip is visible.
    void SelectRow(int row, QItemSelectionModel::SelectionFlags command, bool emitSignal, bool animate, bool force);
    void SetListMode(int mode);

    int heightForWidth(int width) const override;

    // The edge of the square pictures are kept and rendered at; it only ever grows.
    int ThumbnailSize() const { return thumbnailSize; }
    int ListMode() const { return listMode; }
    // The scroll range the strip settles in; its bar itself spans -10000 to 10000 so that
    // the strip can be dragged past either end.
    StripGestures::ScrollRange LogicalScrollRange() const { return {scrollMinimum, scrollMaximum}; }
    QScrollBar* ScrollBar() const { return scrollBar; }
    const QPropertyAnimation& ScrollAnimation() const { return *scrollAnimation; }
    // The image id an item carries, and the first item that carries imageId (or null).
    static int ImageId(const QListWidgetItem* item);
    QListWidgetItem* FindItem(int imageId) const;

    // Items whose picture waits to be rendered.
    QList<QListWidgetItem*> pendingItems;
    // The image ids of items taken from the queue whose picture has not come yet.
    QSet<int> awaitedPictures;

signals:
    // The current item changed from the photo previousImageId to newImageId.
    void CurrentItemChangedSignal(int previousImageId, int newImageId);
    // The kept pictures grew to size; every item should be rendered again.
    void MaximumItemSizeChanged(int size);

public slots:
    // Takes the items of these image ids out.
    void filesRemoved(QList<int> ids);
    void OnRangeChanged(int minimum, int maximum);
    void OnScrollAnimationFinished();
    // The moves of the Left and Right keys.
    void GotoPreviousImage();
    void GotoNextImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The picture, drawn in its normal or its selected frame when it is painted
    // (FramedPictureEngine). Throws std::bad_alloc when there is no memory for it.
    QIcon MakeIcon(const Image<unsigned char>& picture);
    // A copy of the picture's pixels to keep; the same as the last one kept when its pixels are.
    QImage KeptPicture(const Image<unsigned char>& picture);
    // MakeIcon, with a failure reported as the strip reports it: false, and a message box
    // when memory ran out.
    bool TryMakeIcon(const Image<unsigned char>& picture, QIcon& icon);
    static void SetPicture(QListWidgetItem* item, const QIcon& icon);
    // Queues item once.
    void Queue(QListWidgetItem* item);
    // Shows every item's picture stretched to the new thumbnailSize until it is rendered again.
    void StretchIcons();
    // Selects rows first to last (inclusive) and nothing else, announcing it once.
    void SelectOnly(int first, int last);
    void Step(bool forward);
    int AlongAxis(const QPoint& point) const;
    qint64 ElapsedMilliseconds() const;
    void Flick();
    void Click(const QMouseEvent& event);

    int thumbnailSize = 0;
    float spacing = 0.0f;
    Qt::Orientation orientation = Qt::Horizontal;
    bool showCaptions = false;
    float aspectRatio = 0.0f;
    boost::shared_ptr<QImage> normalBackground;
    boost::shared_ptr<QImage> selectedBackground;
    // What the items' pictures share: the edge they are painted at and those lately painted.
    std::shared_ptr<FramedPictureEngine::FramedPictures> framedPictures;
    QImage lastPicture;
    int listMode = BatchMode;
    bool wrapAround = false;
    bool dragging = false;
    QPoint pressPosition;
    int pressScrollValue = 0;
    QScrollBar* scrollBar = nullptr;
    boost::shared_ptr<QPropertyAnimation> scrollAnimation;
    // Start of the current gesture on the program's clock.
    qint64 clockStart = 0;
    int scrollMinimum = 0;
    int scrollMaximum = 0;
    int centringMargin = 0;
    int animationDuration = 500;
    std::vector<StripGestures::DragSample> dragSamples;
};

// Gives a strip its item style: no item borders, black behind selected items and their
// text; extra is appended (the product window adds its background).
void SetListItemStyleSheet(QWidget* widget, const QString& extra);
