/*
 * Draws an item in two steps: the style paints the cell without its text, then the current item's
 * name is drawn across the strip. Eliding and placing the name use the same width, the strip less
 * its margins, so the text fits its area.
 */
#include "product/carousels/CarouselItemDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

namespace {

// Room kept free between the name and the strip's edges.
constexpr int NameMargin = 3;

} // namespace

CarouselItemDelegate::CarouselItemDelegate(QListView* list) : QStyledItemDelegate(list), list(list)
{
    const auto repaint = [list] { list->viewport()->update(); };
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, list, repaint);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, repaint);
    // A list without a model has no selection model, so the model must be set before this delegate
    // is created for this connection to be made.
    if (list->selectionModel())
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list, repaint);
}

QString CarouselItemDelegate::ShownName(const QString& name, const QFontMetrics& metrics, int stripWidth)
{
    return metrics.elidedText(name, Qt::ElideMiddle, stripWidth - 2 * NameMargin);
}

QRect CarouselItemDelegate::NameArea(const QRect& cell, const QRect& textInCell, int stripWidth)
{
    const int width = stripWidth - 2 * NameMargin;
    // A cell from x 50 to 149 in a strip of 200 has its centre at 99 and a name width of 194, so
    // the name starts at 99 + 1 - 97 = 3, the margin.
    return QRect(cell.center().x() + 1 - width / 2, textInCell.top(), width, cell.bottom() + 1 - textInCell.top());
}

void CarouselItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Measured before the text is cleared, since the style's text rectangle can depend on it;
    // clearing then keeps the style from drawing the name itself.
    const QRect textInCell = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    item.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (name.isEmpty() || index != list->currentIndex())
        return;

    const int stripWidth = list->viewport()->width();
    const QFontMetrics metrics(item.font);
    painter->save();
    painter->setFont(item.font);
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->setPen(item.palette.color(group, QPalette::Text));
    painter->drawText(NameArea(item.rect, textInCell, stripWidth), Qt::AlignHCenter | Qt::AlignTop,
                      ShownName(name, metrics, stripWidth));
    painter->restore();
}
