#pragma once

#include <QItemDelegate>

// Paints the tone-curve editor's channel list with each channel's keyboard shortcut
// (Ctrl+2 to Ctrl+5) at the right of its entry.
class ChannelItemDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit ChannelItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Wide enough for the channel's name and its shortcut side by side.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The shortcut shown in a row, empty for rows without one.
    static QString Shortcut(int row);
};
