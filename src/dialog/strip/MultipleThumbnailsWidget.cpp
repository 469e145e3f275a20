/*
 * Shows photo thumbnails in a Qt list, with its own mouse, key and scroll handling. Items wait in
 * pendingItems; TakeNextThumbnailToUpdate hands out the id nearest the current row and notes it in
 * awaitedPictures until SetThumbnail brings a picture or KeepPicture ends the wait. Qt's layout
 * sets the scroll bar's range, which OnRangeChanged records as the logical range before widening
 * the bar, so that a drag can pass the ends and a release bring the strip back. Plain clicks,
 * arrow keys and carousel flicks choose the current photo through SelectRow.
 */
#include "dialog/strip/MultipleThumbnailsWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "application/MemoryShortage.h"
#include "dialog/preview/PreviewErrorException.h"
#include "dialog/strip/FramedPictureEngine.h"
#include "dialog/strip/StripGeometry.h"
#include "imaging/model/Image.h"

namespace {

// The scroll bar's own range: wide enough to show the strip dragged past either end and
// to centre the first and last carousel cells; the logical range lies inside it.
constexpr int BarLimit = 10000;
// Caption room when the strip has no item to measure a font on.
constexpr int EmptyStripTextHeight = 25;
// An item this close to an edge is brought to the middle when it is chosen, so that its
// neighbours show too.
constexpr int CentreWhenNearerThan = 50;

const QString StyleSheet = QStringLiteral(
    "QListView::item {border: 0px none #000000;selection-color: black;selection-background-color: black;}");

// Set while an out-of-memory box is waiting or open: one is enough.
bool memoryBoxPending = false;

// Said after the current event: the failure may come from inside a render tick, and a box
// opened there would run the ticks again beneath it.
void ReportOutOfMemory()
{
    if (memoryBoxPending)
        return;
    memoryBoxPending = true;
    QMetaObject::invokeMethod(
        qApp,
        [] {
            MemoryShortage::ShowBox(QApplication::focusWidget(), BaseGraphicsApplication::ProductName(),
                                                      PreviewErrorException(BVResult::OutOfMemory).Message());
            // Cleared once ShowBox has returned, so failures reported in the meantime add no
            // second box.
            memoryBoxPending = false;
        },
        Qt::QueuedConnection);
}

boost::shared_ptr<QImage> LoadFrame(const char* path)
{
    return boost::shared_ptr<QImage>(new QImage(QString::fromLatin1(path)));
}

} // namespace

void SetListItemStyleSheet(QWidget* widget, const QString& extra)
{
    widget->setStyleSheet(StyleSheet + extra);
}

MultipleThumbnailsWidget::MultipleThumbnailsWidget(QWidget* parent, int baseSize, float spacing,
                                                   Qt::Orientation orientation, bool showCaptions, float aspectRatio,
                                                   bool wrapAround)
    : QListWidget(parent), spacing(spacing), orientation(orientation), showCaptions(showCaptions),
      aspectRatio(aspectRatio), wrapAround(wrapAround)
{
    setFrameStyle(QFrame::Box | QFrame::Raised);
    int extent = 0;
    if (orientation == Qt::Horizontal) {
        setWrapping(false);
        scrollBar = horizontalScrollBar();
        extent = height();
    } else {
        setWrapping(true);
        scrollBar = verticalScrollBar();
        extent = width();
    }
    // The edge pictures are made for: the strip's extent across its scrolling direction, but at
    // least twice baseSize, so 160 for a baseSize of 80 in a strip 100 high.
    thumbnailSize = std::max(extent, 2 * baseSize);
    framedPictures = std::make_shared<FramedPictureEngine::FramedPictures>(thumbnailSize);

    // Set before the call to OnRangeChanged below, which reads it. That call comes before the
    // animation exists, which is why OnRangeChanged tests the pointer.
    listMode = BatchMode;
    connect(scrollBar, &QScrollBar::rangeChanged, this, &MultipleThumbnailsWidget::OnRangeChanged);
    // The signal tells of later changes alone, so the range the bar has now is taken over by hand.
    OnRangeChanged(scrollBar->minimum(), scrollBar->maximum());

    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewMode(QListView::IconMode);
    setUniformItemSizes(true);
    setResizeMode(QListView::Adjust);
    setSpacing(0);
    setWordWrap(false);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionBehavior(QAbstractItemView::SelectItems);

    clockStart = Clock::Current().MonotonicMilliseconds();
    animationDuration = 500;
    // Without a Qt parent: the strip owns it, and it must not outlive the bar it moves.
    scrollAnimation.reset(new QPropertyAnimation(scrollBar, "value"));
    connect(scrollAnimation.get(), &QPropertyAnimation::finished, this,
            &MultipleThumbnailsWidget::OnScrollAnimationFinished);

    // Must be in place before the first thumbnail is added: MakeIcon hands the current frames to
    // each picture's engine.
    SetItemBackgroundImages(LoadFrame(":/icons/BatchThumbnailBase_Normal.png"),
                            LoadFrame(":/icons/BatchThumbnailBase_Selected.png"));
    SetListItemStyleSheet(this, QString());

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MultipleThumbnailsWidget::~MultipleThumbnailsWidget()
{
    scrollAnimation->stop();
}

int MultipleThumbnailsWidget::ImageId(const QListWidgetItem* item)
{
    return item->data(Qt::UserRole).toInt();
}

// Walks the rows one by one and gives null for an id the strip does not hold, as when a photo was
// removed while its picture was being made.
QListWidgetItem* MultipleThumbnailsWidget::FindItem(int imageId) const
{
    for (int row = 0; row < count(); ++row) {
        if (ImageId(item(row)) == imageId)
            return item(row);
    }
    return nullptr;
}

// ---- Pictures ----

QImage MultipleThumbnailsWidget::KeptPicture(const Image<unsigned char>& picture)
{
    const IntRect bounds = picture.Bounds();
    // This QImage only borrows the caller's pixels, with their own row length, and must not
    // outlive the call; what is kept is the deep copy made below.
    const QImage view(picture.Data(), bounds.Width(), bounds.Height(), picture.buffer.rowBytes,
                      picture.layout.hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    // Pictures that come in by the thousand alike (placeholders) are kept once.
    if (lastPicture.size() == view.size() && lastPicture.format() == view.format()) {
        // Compares the pixels and not the padding after them: a row of 101 RGB pixels has 303
        // bytes that count, in a scan line of 304.
        const int rowBytes = view.width() * (view.depth() / 8);
        bool same = true;
        for (int y = 0; same && y < view.height(); ++y)
            same = std::memcmp(lastPicture.constScanLine(y), view.constScanLine(y), size_t(rowBytes)) == 0;
        // Returning lastPicture shares its pixels. Only the picture kept last is compared, so
        // alike pictures share one copy when they come one after another.
        if (same)
            return lastPicture;
    }
    QImage kept = view.copy();
    // QImage reports failed memory by a null image; thrown as bad_alloc, it reaches the handler in
    // TryMakeIcon that tells the user.
    if (kept.isNull())
        throw std::bad_alloc();
    lastPicture = kept;
    return kept;
}

QIcon MultipleThumbnailsWidget::MakeIcon(const Image<unsigned char>& picture)
{
    // The QIcon owns the engine. The engine remembers thumbnailSize as the edge it was made for,
    // so it can stretch the picture once the strip's edge has grown.
    return QIcon(new FramedPictureEngine(framedPictures, KeptPicture(picture), thumbnailSize, normalBackground,
                                         selectedBackground));
}

bool MultipleThumbnailsWidget::TryMakeIcon(const Image<unsigned char>& picture, QIcon& icon)
{
    // icon is assigned only after MakeIcon has succeeded, so on failure the caller's icon is
    // untouched and the item keeps the picture it had.
    try {
        icon = MakeIcon(picture);
        return true;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory();
    } catch (...) {
        // Any other failure leaves the item as it was; there is nothing the user can do.
    }
    return false;
}

void MultipleThumbnailsWidget::AddThumbnail(int imageId, const Image<unsigned char>& picture, const QString& name,
                                            const QString& toolTip)
{
    auto* added = new QListWidgetItem;
    QIcon icon;
    // Without a picture the item is still added, so the strip has a row for the photo and the
    // queue can ask for its picture again.
    if (TryMakeIcon(picture, icon))
        SetPicture(added, icon);
    added->setToolTip(toolTip.isEmpty() ? name : toolTip);
    if (showCaptions)
        added->setText(name);
    // The id is stored before addItem, so that whoever hears of the new row can already read it.
    added->setData(Qt::UserRole, imageId);
    addItem(added);
    // A new item cannot be in the queue yet, so the search for duplicates in Queue is spared.
    pendingItems.append(added);
}

void MultipleThumbnailsWidget::SetThumbnail(int imageId, const Image<unsigned char>& picture, bool updateSizes)
{
    // The wait ends here even when the item is gone or the icon cannot be made; otherwise
    // PicturesInViewDrawn could stay false for a picture that has already come.
    awaitedPictures.remove(imageId);
    QListWidgetItem* found = FindItem(imageId);
    if (!found)
        return;
    QIcon icon;
    if (TryMakeIcon(picture, icon))
        SetPicture(found, icon);
    if (updateSizes)
        UpdateItemSizes(viewport()->size());
}

void MultipleThumbnailsWidget::SetItemBackgroundImages(boost::shared_ptr<QImage> normal,
                                                       boost::shared_ptr<QImage> selected)
{
    // A null image leaves the frame as it is. Pictures made earlier keep the frames they were made
    // with.
    if (normal)
        normalBackground = normal;
    if (selected)
        selectedBackground = selected;
}

void MultipleThumbnailsWidget::SetPicture(QListWidgetItem* item, const QIcon& icon)
{
    item->setIcon(icon);
}

void MultipleThumbnailsWidget::StretchIcons()
{
    // Every picture is drawn at the new edge from the picture as it was made: growing twice
    // stretches once, and nothing is done per item until it is painted.
    framedPictures->edge = thumbnailSize;
    // Frees the pixmaps framed for the old edge; the repaint below fills the cache again with
    // those in view.
    framedPictures->painted.clear();
    viewport()->update();
}

// ---- Sizes ----

void MultipleThumbnailsWidget::UpdateItemSizes(const QSize& area)
{
    int textHeight = 0;
    if (showCaptions) {
        if (count() == 0) {
            textHeight = EmptyStripTextHeight;
        } else {
            // The first item stands for all of them. An item without a font of its own is measured
            // with the default font, and the caption gets two lines: a font height of 15 gives 30.
            const QVariant font = item(0)->data(Qt::FontRole);
            textHeight = 2 * QFontMetrics(font.isValid() ? font.value<QFont>() : QFont()).height();
        }
    }
    StripGeometry::ItemSizes sizes;
    // When no sizes can be worked out for the area, the icon and grid sizes stay as they were.
    if (!StripGeometry::ItemSizesFor(area, orientation, spacing, showCaptions, textHeight, sizes))
        return;
    setIconSize(QSize(sizes.iconEdge, sizes.iconEdge));
    setGridSize(sizes.grid);
}

void MultipleThumbnailsWidget::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    UpdateItemSizes(event->size());
    // Reads the icon edge that UpdateItemSizes has just set, so it has to come after it.
    const int grown = StripGeometry::GrownThumbnailSize(thumbnailSize, iconSize().width());
    if (grown != thumbnailSize) {
        thumbnailSize = grown;
        StretchIcons();
        emit MaximumItemSizeChanged(thumbnailSize);
    }
    // The row stays and NoUpdate leaves the selection alone: this call just brings the current
    // photo back into view in the new layout, without a glide.
    SelectRow(currentRow(), QItemSelectionModel::NoUpdate, false, false, false);
}

int MultipleThumbnailsWidget::heightForWidth(int width) const
{
    return StripGeometry::HeightForWidth(width, aspectRatio, orientation);
}

// ---- The update queue ----

void MultipleThumbnailsWidget::InvalidateAllThumbnails()
{
    // Rebuilt from scratch in row order, which also drops any duplicates; ids already handed out
    // stay awaited.
    pendingItems.clear();
    for (int row = 0; row < count(); ++row)
        pendingItems.append(item(row));
}

void MultipleThumbnailsWidget::InvalidateSelectedThumbnails(std::vector<int>& imageIds)
{
    imageIds.clear();
    for (QListWidgetItem* selected : selectedItems()) {
        Queue(selected);
        imageIds.push_back(ImageId(selected));
    }
}

void MultipleThumbnailsWidget::InvalidateThumbnail(int imageId)
{
    if (QListWidgetItem* shown = FindItem(imageId))
        Queue(shown);
}

void MultipleThumbnailsWidget::Queue(QListWidgetItem* item)
{
    // An item waits at most once, however often it is invalidated. One already handed out may be
    // queued again, since it has left this list.
    if (!pendingItems.contains(item))
        pendingItems.append(item);
}

int MultipleThumbnailsWidget::TakeNextThumbnailToUpdate()
{
    const int current = currentRow();
    // A start farther from the current row than any real row, even when that is -1: with 10 rows
    // and row 5 current the distance is 25, while a real row is at most 9 away.
    int bestRow = 3 * count();
    int best = -1;
    for (int i = 0; i < pendingItems.size(); ++i) {
        const int r = row(pendingItems[i]);
        // Strictly nearer, so on a tie the item queued first wins: with row 5 current and rows 9,
        // 3 and 7 waiting, row 3 is taken.
        if (std::abs(current - r) < std::abs(current - bestRow)) {
            bestRow = r;
            best = i;
        }
    }
    if (best < 0)
        return -1;
    const int taken = ImageId(pendingItems.takeAt(best));
    // Moving the id from one list to the other keeps PicturesInViewDrawn false while the picture
    // is being made.
    awaitedPictures.insert(taken);
    return taken;
}

void MultipleThumbnailsWidget::KeepPicture(int imageId)
{
    awaitedPictures.remove(imageId);
}

void MultipleThumbnailsWidget::ClearQueue()
{
    pendingItems.clear();
    awaitedPictures.clear();
}

bool MultipleThumbnailsWidget::PicturesInViewDrawn() const
{
    const QRect view = viewport()->rect();
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* shown = item(row);
        // An item in view counts as drawn when it is neither queued nor awaited; those scrolled
        // out of view do not hold up the answer.
        if (visualItemRect(shown).intersects(view)
            && (pendingItems.contains(shown) || awaitedPictures.contains(ImageId(shown))))
            return false;
    }
    return true;
}

// ---- Selection ----

void MultipleThumbnailsWidget::SelectOnly(int first, int last)
{
    {
        // One announcement for the whole change, not one per item.
        const QSignalBlocker quiet(this);
        // Left empty when first is past last or the strip has no items; selecting an empty range
        // with ClearAndSelect then just clears the selection.
        QItemSelection range;
        if (first <= last && count() > 0)
            range.select(model()->index(std::max(first, 0), 0), model()->index(std::min(last, count() - 1), 0));
        // The blocker silences the strip's own signals, not those of its selection model, so the
        // view still repaints the items that changed.
        selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    }
    emit itemSelectionChanged();
}

void MultipleThumbnailsWidget::SetAllSelected(bool selected)
{
    if (selected)
        SelectOnly(0, count() - 1);
    else
        SelectOnly(0, -1);
}

void MultipleThumbnailsWidget::SelectCurrentOnly()
{
    // Clears first, so that without a current row nothing stays selected.
    SelectOnly(0, -1);
    if (currentRow() >= 0)
        SelectOnly(currentRow(), currentRow());
}

QList<int> MultipleThumbnailsWidget::GetSelectedImageIndexes() const
{
    QList<int> ids;
    // Going by rows gives the ids in strip order, whatever order the photos were selected in.
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            ids.append(ImageId(item(row)));
    return ids;
}

void MultipleThumbnailsWidget::SetListMode(int mode)
{
    // Stored before the setters below, because a range change they cause is handled by
    // OnRangeChanged, which goes by the mode.
    listMode = mode;
    const bool carousel = mode == CarouselMode;
    setSelectionMode(carousel ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    const ScrollMode scrolling = carousel ? QAbstractItemView::ScrollPerItem : QAbstractItemView::ScrollPerPixel;
    setHorizontalScrollMode(scrolling);
    setVerticalScrollMode(scrolling);
}

// ---- Scrolling ----

void MultipleThumbnailsWidget::OnRangeChanged(int minimum, int maximum)
{
    // The echo of the strip widening its own bar below.
    if (minimum == -BarLimit)
        return;
    // In a carousel the first and last cells must be able to reach the middle. A strip 800 wide
    // with cells of 200 gets a margin of 300, so Qt's range of 0 to 3000 becomes -300 to 3300.
    centringMargin = 0;
    if (listMode == CarouselMode) {
        centringMargin = orientation == Qt::Horizontal ? (width() - gridSize().width()) / 2
                                                       : (height() - gridSize().height()) / 2;
    }
    // A glide under way is cut short at its end value, so the strip lands where it was heading
    // before the new range is applied.
    if (scrollAnimation && scrollAnimation->state() == QAbstractAnimation::Running) {
        scrollAnimation->stop();
        scrollBar->setValue(scrollAnimation->endValue().toInt());
    }
    scrollMinimum = minimum - centringMargin;
    scrollMaximum = maximum + centringMargin;
    // Sends rangeChanged again, with -BarLimit as the minimum; the test at the top ends that
    // second call.
    scrollBar->setRange(-BarLimit, BarLimit);
    if (listMode == CarouselMode) {
        if (currentItem())
            scrollToItem(currentItem(), QAbstractItemView::PositionAtCenter);
    } else {
        scrollBar->setValue(LogicalScrollRange().Clamp(scrollBar->value()));
    }
}

void MultipleThumbnailsWidget::OnScrollAnimationFinished() {}

void MultipleThumbnailsWidget::SelectRow(int row, QItemSelectionModel::SelectionFlags command, bool emitSignal,
                                         bool animate, bool force)
{
    if (row >= count())
        return;
    // Taken before setCurrentRow and scrollToItem, both of which may move the bar; the glide needs
    // the position the user last saw.
    const int startValue = scrollBar->value();
    if (row != currentRow() || force) {
        const int previous = currentRow();
        setCurrentRow(row, command);
        QListWidgetItem* previousItem = previous >= 0 ? item(previous) : nullptr;
        // Sent only if there was a current photo before, so the first choice in a fresh strip is
        // silent. With force on the row already current, both ids are the same.
        if (emitSignal && previousItem && currentItem())
            emit CurrentItemChangedSignal(ImageId(previousItem), ImageId(currentItem()));
    }
    if (QListWidgetItem* current = currentItem()) {
        QAbstractItemView::ScrollHint hint = QAbstractItemView::PositionAtCenter;
        if (listMode != CarouselMode) {
            const QRect shown = visualItemRect(current);
            // Distance to the closer end of the strip, negative when the item sticks out. In a
            // strip 800 wide an item from 20 to 179 gives min(20, 620) = 20, near enough to be
            // centred.
            const int nearestEdge = orientation == Qt::Horizontal ? std::min(shown.left(), width() - 1 - shown.right())
                                                                  : std::min(shown.top(), height() - 1 - shown.bottom());
            // With NoUpdate the photo was not newly chosen, so the strip moves no more than it
            // takes to show it.
            const bool centre = nearestEdge <= CentreWhenNearerThan && command != QItemSelectionModel::NoUpdate;
            hint = centre ? QAbstractItemView::PositionAtCenter : QAbstractItemView::EnsureVisible;
        }
        scrollToItem(current, hint);
    }
    // scrollToItem has moved the bar at once, which tells where the item belongs; the clamp takes
    // back whatever lies outside the logical range.
    const int target = LogicalScrollRange().Clamp(scrollBar->value());
    if (!isVisible() || !animate || target == startValue) {
        scrollBar->setValue(target);
        return;
    }
    scrollAnimation->stop();
    // Back where the eye last saw it; the glide starts from there.
    scrollBar->setValue(startValue);
    scrollAnimation->setStartValue(startValue);
    scrollAnimation->setEndValue(target);
    scrollAnimation->setDuration(animationDuration);
    scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    scrollAnimation->start();
}

void MultipleThumbnailsWidget::filesRemoved(QList<int> ids)
{
    QListWidgetItem* current = currentItem();
    bool currentRemoved = false;
    int firstRemoved = -1;
    for (int row = 0; row < count();) {
        QListWidgetItem* candidate = item(row);
        // The row advances only past an item that is kept, because takeItem moves the next one up
        // into the same row.
        if (!ids.contains(ImageId(candidate))) {
            ++row;
            continue;
        }
        if (firstRemoved < 0)
            firstRemoved = row;
        currentRemoved = currentRemoved || candidate == current;
        // The queue holds bare pointers, so the item must leave it before it is deleted.
        pendingItems.removeAll(candidate);
        awaitedPictures.remove(ImageId(candidate));
        delete takeItem(row);
    }
    // The photo shown and the selection that later edits reach stay as the user left them
    // unless the photo shown went: another photo failing to load must not move them.
    if (firstRemoved < 0)
        return;
    if (current && !currentRemoved) {
        SelectRow(currentRow(), QItemSelectionModel::NoUpdate, false, false, false);
        return;
    }
    // Goes to the photo before the first one removed: with rows 4 and 6 gone that is row 3, and
    // with row 0 gone it is 0 again. Forced, because Qt may already have made that row current
    // while items were taken out, and listeners must still hear of the change.
    SelectRow(std::max(firstRemoved - 1, 0), QItemSelectionModel::ClearAndSelect, true, true, true);
    // In an empty strip SelectRow returns at once, so the pair of zeros is what tells listeners
    // that no photo is left.
    if (count() == 0)
        emit CurrentItemChangedSignal(0, 0);
}

// ---- Gestures ----

int MultipleThumbnailsWidget::AlongAxis(const QPoint& point) const
{
    return orientation == Qt::Horizontal ? point.x() : point.y();
}

qint64 MultipleThumbnailsWidget::ElapsedMilliseconds() const
{
    return Clock::Current().MonotonicMilliseconds() - clockStart;
}

void MultipleThumbnailsWidget::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, so a press selects nothing; whether it was a click or a drag
    // is settled on release.
    dragging = false;
    pressPosition = event->pos();
    pressScrollValue = scrollBar->value();
    scrollAnimation->stop();
    // Sample times count from the press, so the clock restarts before the first sample is taken.
    clockStart = Clock::Current().MonotonicMilliseconds();
    dragSamples.clear();
    dragSamples.push_back({AlongAxis(event->pos()), ElapsedMilliseconds()});
}

void MultipleThumbnailsWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Only a held button drags; hovering moves nothing.
    if (event->buttons() == Qt::NoButton)
        return;
    const int delta = AlongAxis(event->pos() - pressPosition);
    // The threshold guards only the start: once under way, a drag stays a drag even if the pointer
    // returns to where it began.
    if (!dragging && std::abs(delta) <= StripGestures::DragThreshold)
        return;
    dragging = true;
    dragSamples.push_back({AlongAxis(event->pos()), ElapsedMilliseconds()});
    // Measured from the value at the press, so errors do not add up: pressed at 500 and pulled 30
    // to the left, the bar goes to 530. Resist instead of Clamp lets the strip follow the pointer
    // past an end.
    scrollBar->setValue(LogicalScrollRange().Resist(pressScrollValue - delta));
}

void MultipleThumbnailsWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging)
        Flick();
    else
        Click(*event);
    dragging = false;
}

void MultipleThumbnailsWidget::Flick()
{
    const StripGestures::ScrollRange range = LogicalScrollRange();
    const int value = scrollBar->value();
    // The time of release goes in along with the samples, so a pause before letting go can be
    // taken into account.
    const double velocity = StripGestures::FlickVelocity(dragSamples, ElapsedMilliseconds());
    const int target = StripGestures::FlickTarget(value, velocity, animationDuration, range);
    if (listMode == CarouselMode) {
        const int step = orientation == Qt::Horizontal ? gridSize().width() : gridSize().height();
        // A carousel comes to rest on a cell, so the target is turned into a row. If that is the
        // current row, SelectRow announces nothing and merely glides back to its centre.
        SelectRow(StripGestures::CarouselRowAt(target, scrollMinimum, step, count()),
                  QItemSelectionModel::ClearAndSelect, true, true, false);
        return;
    }
    // Outside a carousel a flick moves the view alone; the current photo and the selection stay.
    const StripGestures::Glide glide = StripGestures::GlideFor(value, target, animationDuration, range);
    scrollAnimation->stop();
    scrollAnimation->setStartValue(value);
    scrollAnimation->setEndValue(glide.endValue);
    scrollAnimation->setDuration(glide.duration);
    scrollAnimation->setEasingCurve(glide.easing);
    scrollAnimation->start();
}

void MultipleThumbnailsWidget::Click(const QMouseEvent& event)
{
    QListWidgetItem* hit = itemAt(event.pos());
    if (!hit)
        return;
    const int clicked = row(hit);
    const int current = currentRow();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ShiftModifier) {
        // The current row does not move, so it stays the fixed end of later ranges: with row 5
        // current, a click on 2 selects 2 to 5 and one on 8 then selects 5 to 8. Without a current
        // row the -1 is raised to 0 in SelectOnly.
        SelectOnly(std::min(clicked, current), std::max(clicked, current));
    } else if (modifiers & Qt::ControlModifier) {
        // The current photo always stays selected.
        if (clicked != current) {
            {
                // Silences the signal Qt would send for the toggle, so that the emit below is the
                // single announcement.
                const QSignalBlocker quiet(this);
                hit->setSelected(!hit->isSelected());
            }
            emit itemSelectionChanged();
        }
    } else if (modifiers == Qt::NoModifier) {
        // Clicking the current photo while others are selected too still goes through, forced, to
        // reduce the selection to that one.
        const bool alreadyAlone = selectedItems().size() == 1 && clicked == current;
        if (!alreadyAlone)
            SelectRow(clicked, QItemSelectionModel::ClearAndSelect, true, true, true);
    }
}

void MultipleThumbnailsWidget::keyPressEvent(QKeyEvent* event)
{
    // Every key stops here: the strip's keys are its own, and no other key reaches the
    // window through it.
    event->accept();
    // A key held down moves one photo for the press, not one for each repeat.
    if (event->isAutoRepeat())
        return;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        GotoPreviousImage();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        GotoNextImage();
        break;
    default:
        break;
    }
}

void MultipleThumbnailsWidget::GotoPreviousImage()
{
    Step(false);
}

void MultipleThumbnailsWidget::GotoNextImage()
{
    Step(true);
}

void MultipleThumbnailsWidget::Step(bool forward)
{
    if (count() == 0)
        return;
    const int next = StripGestures::StepRow(currentRow(), count(), forward, wrapAround);
    // An unchanged row means there is nowhere to go, as in a strip of one photo, and the view
    // stays where it is.
    if (next != currentRow())
        SelectRow(next, QItemSelectionModel::ClearAndSelect, true, true, false);
}
