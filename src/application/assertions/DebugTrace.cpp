/*
 * Passes text to qDebug(), where noquote() keeps quotation marks off it.
 */
#include "application/assertions/DebugTrace.h"

#include <QDebug>
#include <QString>

void DebugTrace(const QString& text)
{
    qDebug().noquote() << text;
}
