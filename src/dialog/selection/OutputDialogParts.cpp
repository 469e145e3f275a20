#include "dialog/selection/OutputDialogParts.h"

#include <QLabel>
#include <QPixmap>

QLabel* RowLabel(const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    label->setAlignment(alignment);
    return label;
}

QLabel* HeaderPicture(const QString& resource)
{
    auto* header = new QLabel;
    header->setPixmap(QPixmap(resource));
    header->setAlignment(Qt::AlignCenter);
    return header;
}
