#include "controls/curves/ChannelItemDelegate.h"

#include <QPainter>

namespace {

constexpr int ShortcutRows = 4;
// Keeps the shortcut off the list's right edge.
constexpr int RightMargin = 2;

} // namespace

ChannelItemDelegate::ChannelItemDelegate(QObject* parent) : QItemDelegate(parent) {}

void ChannelItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    QItemDelegate::paint(painter, option, index);
    if (index.row() < 0 || index.row() >= ShortcutRows)
        return;
    static const char* const shortcuts[ShortcutRows] = {QT_TR_NOOP("Ctrl+2"), QT_TR_NOOP("Ctrl+3"),
                                                        QT_TR_NOOP("Ctrl+4"), QT_TR_NOOP("Ctrl+5")};
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.translated(-RightMargin, 0), Qt::AlignRight | Qt::AlignVCenter,
                      tr(shortcuts[index.row()]));
    painter->restore();
}
