#pragma once

#include <QStyledItemDelegate>

class QFontMetrics;
class QListView;

// Paints a carousel's presets: every preset's picture, and the chosen preset's name alone,
// across the whole strip instead of within its own cell. The strip shows the chosen preset
// whole between neighbours cut by its edges, whose names could only show as fragments,
// and a name is often wider than a cell of the smallest camera.
class CarouselItemDelegate : public QStyledItemDelegate
{
public:
    // Repaints the strip whole whenever it scrolls or chooses another preset: the name
    // reaches beyond the cell the strip would repaint.
    explicit CarouselItemDelegate(QListView* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The name as it is shown in a strip of stripWidth: whole when it fits with a margin at
    // either end, else elided in its middle.
    static QString ShownName(const QString& name, const QFontMetrics& metrics, int stripWidth);
    // Where the chosen preset's name goes: below the cell's picture, centred on the cell,
    // as wide as the strip less its margins.
    static QRect NameArea(const QRect& cell, const QRect& textInCell, int stripWidth);

private:
    QListView* list;
};
