#include "application/intake/PhotoSearchReport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include "application/BaseGraphicsApplication.h"
#include "application/intake/PhotoSearchResult.h"

namespace {

// More lines would make the box taller than a small screen.
constexpr int MostLinesNamed = 8;

QString Translated(const char* text)
{
    return QCoreApplication::translate("PhotoSearchReport", text);
}

QString Why(PhotoSearchResult::Reason reason)
{
    switch (reason) {
    case PhotoSearchResult::Reason::NotAPhoto:
        return Translated("not a JPEG photo");
    case PhotoSearchResult::Reason::NotAFile:
        return Translated("not a file that can be read (a pipe, a device or a broken link)");
    case PhotoSearchResult::Reason::NoSuchPath:
        return Translated("there is no such file or folder");
    case PhotoSearchResult::Reason::NoPhotosInFolder:
        return Translated("no JPEG photo in this folder or its sub-folders");
    case PhotoSearchResult::Reason::UnreadableFolder:
        return Translated("this folder cannot be read");
    }
    return QString();
}

QString LeftOutLines(const PhotoSearchResult& result)
{
    QStringList lines;
    for (const PhotoSearchResult::LeftOut& item : result.leftOut.mid(0, MostLinesNamed))
        lines << QStringLiteral("%1: %2").arg(item.path, Why(item.reason));
    const int more = result.leftOut.size() - lines.size();
    if (more > 0)
        lines << QCoreApplication::translate("PhotoSearchReport", "and %n more.", nullptr, more);
    const QString intro =
        result.photos.isEmpty()
            ? Translated("No photo was added. %1 opens JPEG photos (.jpg, .jpeg) and folders that hold them.")
            : Translated("Not everything was added. %1 opens JPEG photos (.jpg, .jpeg) and folders that hold them.");
    return intro.arg(BaseGraphicsApplication::ProductName()) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString LimitSentence(const PhotoSearchResult& result)
{
    const QLocale locale;
    switch (result.stoppedBy) {
    case FolderWalk::Stop::PhotoLimit:
        return Translated("The search stopped at %1 photos, the most that are added at once; "
                          "the photos it found until then were added.")
            .arg(locale.toString(result.limits.photos));
    case FolderWalk::Stop::FolderLimit:
        return Translated("The search stopped after looking through %1 folders; the photos it found until then "
                          "were added.")
            .arg(locale.toString(result.limits.folders));
    case FolderWalk::Stop::None:
    case FolderWalk::Stop::Cancelled:
        break;
    }
    return QString();
}

} // namespace

QString PhotoSearchReport(const PhotoSearchResult& result)
{
    if (result.stoppedBy == FolderWalk::Stop::Cancelled)
        return QString();
    QStringList parts;
    if (!result.leftOut.isEmpty())
        parts << LeftOutLines(result);
    const QString limit = LimitSentence(result);
    if (!limit.isEmpty())
        parts << limit;
    return parts.join(QStringLiteral("\n\n"));
}
