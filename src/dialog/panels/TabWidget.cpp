#include "dialog/panels/TabWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int PageMargin = 8;
// Keeps the column clear of the vertical scroll bar.
constexpr int ScrollBarRoom = 10;

} // namespace

TabWidget::TabWidget()
{
    auto* outer = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    // The content is as large as its controls want; the scroll area shows what fits.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(0, 0, 0, 0);
    outer->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    outer->addLayout(column, 0);
    outer->addSpacing(ScrollBarRoom);
    auto* content = new QWidget;
    content->setLayout(outer);
    setWidget(content);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QVBoxLayout* TabWidget::Column() const
{
    return static_cast<QVBoxLayout*>(widget()->layout()->itemAt(0)->layout());
}
