#pragma once

#include <QSignalSpy>
#include <QString>

#include "settings/news/RSSFeed.h"

// Opens link through the news feed and waits for the desktop's answer: whether the page
// opened.
inline bool OpenNewsLink(RSSFeed& feed, const QString& link)
{
    QSignalSpy answered(&feed, &RSSFeed::LinkOpened);
    feed.OpenLink(link);
    if (answered.isEmpty() && !answered.wait(20000))
        return false;
    return answered.size() == 1 && answered.first().first().toBool();
}
