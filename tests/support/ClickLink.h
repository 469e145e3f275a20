#pragma once

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <algorithm>

// Clicks the first link of a label that shows one line of rich text, as the user does: on
// the link's first letters, just after the plain text before it.
inline void ClickLink(QLabel& label)
{
    QTextDocument before;
    before.setHtml(label.text().left(label.text().indexOf(QLatin1String("<a "))));
    const int x = label.contentsRect().left() + label.margin() + std::max(label.indent(), 0)
                  + QFontMetrics(label.font()).horizontalAdvance(before.toPlainText()) + 3;
    QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label.contentsRect().center().y()));
}
