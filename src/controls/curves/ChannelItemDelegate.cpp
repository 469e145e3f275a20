/*
 * Lets QItemDelegate draw the entry, then writes the shortcut over its right end. Both sizeHint
 * and paint get the text from Shortcut by row number, so the width reserved belongs to the text
 * drawn.
 */
#include "controls/curves/ChannelItemDelegate.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int ShortcutRows = 4;
// Keeps the shortcut off the list's right edge.
constexpr int RightMargin = 2;
// Between a channel's name and its shortcut.
constexpr int ShortcutGap = 12;

} // namespace

ChannelItemDelegate::ChannelItemDelegate(QObject* parent) : QItemDelegate(parent) {}

QString ChannelItemDelegate::Shortcut(int row)
{
    // The table only marks the texts for translation; tr looks them up on each call. Row 0 gives
    // Ctrl+2 and row 3 Ctrl+5.
    static const char* const shortcuts[ShortcutRows] = {QT_TR_NOOP("Ctrl+2"), QT_TR_NOOP("Ctrl+3"),
                                                        QT_TR_NOOP("Ctrl+4"), QT_TR_NOOP("Ctrl+5")};
    return row >= 0 && row < ShortcutRows ? tr(shortcuts[row]) : QString();
}

QSize ChannelItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    const QString shortcut = Shortcut(index.row());
    // A shortcut 40 pixels wide adds 12 + 2 + 40 = 54 pixels to the entry's own width.
    if (!shortcut.isEmpty())
        size.rwidth() += ShortcutGap + RightMargin + QFontMetrics(option.font).horizontalAdvance(shortcut);
    return size;
}

void ChannelItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
    const QString shortcut = Shortcut(index.row());
    if (shortcut.isEmpty())
        return;
    // The view paints other rows with the same painter, so the pen set here must not carry over.
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.translated(-RightMargin, 0), Qt::AlignRight | Qt::AlignVCenter,
                      shortcut);
    painter->restore();
}
