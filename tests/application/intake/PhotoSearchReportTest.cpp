/*
 * Compares the text PhotoSearchReport makes of a search result with exact wordings. The results
 * are put together by hand in Result(), so no folder is walked and no file has to exist. The
 * expected text is built from one of two openings, a line for each path left out and a closing
 * sentence where the search hit a limit.
 */
#include <gtest/gtest.h>

#include "application/intake/PhotoSearchReport.h"
#include "application/intake/PhotoSearchResult.h"
#include "support/QtPrinters.h"

namespace {

using Reason = PhotoSearchResult::Reason;

// Sets the limits to 10000 photos and 20000 folders, the two figures the limit messages below have
// to quote.
PhotoSearchResult Result(const QStringList& photos, const QList<PhotoSearchResult::LeftOut>& leftOut,
                         FolderWalk::Stop stop = FolderWalk::Stop::None)
{
    PhotoSearchResult result;
    result.photos = photos;
    result.leftOut = leftOut;
    result.stoppedBy = stop;
    result.limits = {10000, 20000};
    return result;
}

// Opening for a result without photos; SomeAdded is its counterpart when some were taken. Both end
// in a blank line, so the first path left out follows directly.
const QString NothingAdded =
    "No photo was added. Ombrel opens JPEG photos (.jpg, .jpeg) and folders that hold them.\n\n";
const QString SomeAdded =
    "Not everything was added. Ombrel opens JPEG photos (.jpg, .jpeg) and folders that hold them.\n\n";

// One message for the whole search: every path left out with its reason, then where the
// search stopped; nothing when every path brought photos or the user cancelled.
TEST(PhotoSearchReport, SaysWhatWasLeftOutAndWhyInOneMessage)
{
    // A limit reached with nothing left out gives its sentence alone, without an opening. With a
    // path left out as well, a blank line parts the two. Cancelling wins over the rest: its case
    // has a path left out and still expects no text.
    const struct
    {
        const char* name;
        PhotoSearchResult result;
        QString text;
    } cases[] = {
        {"all taken", Result({"a.jpg"}, {}), ""},
        {"a picture of another kind alone", Result({}, {{"/p/flower.png", Reason::NotAPhoto}}),
         NothingAdded + "/p/flower.png: not a JPEG photo"},
        {"each reason, beside photos taken",
         Result({"a.jpg"},
                {{"x.jpg", Reason::NotAFile},
                 {"gone", Reason::NoSuchPath},
                 {"/empty", Reason::NoPhotosInFolder},
                 {"/locked", Reason::UnreadableFolder}}),
         SomeAdded
             + "x.jpg: not a file that can be read (a pipe, a device or a broken link)\n"
               "gone: there is no such file or folder\n"
               "/empty: no JPEG photo in this folder or its sub-folders\n"
               "/locked: this folder cannot be read"},
        {"the photo limit", Result({"p.jpg"}, {}, FolderWalk::Stop::PhotoLimit),
         "The search stopped at 10000 photos, the most that are added at once; the photos it found until then "
         "were added."},
        {"the folder limit, and a folder left out", Result({"p.jpg"}, {{"/e", Reason::NoPhotosInFolder}},
                                                           FolderWalk::Stop::FolderLimit),
         SomeAdded
             + "/e: no JPEG photo in this folder or its sub-folders\n\n"
               "The search stopped after looking through 20000 folders; the photos it found until then were "
               "added."},
        {"cancelled", Result({}, {{"/p/flower.png", Reason::NotAPhoto}}, FolderWalk::Stop::Cancelled), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhotoSearchReport(c.result), c.text);
    }
}

TEST(PhotoSearchReport, ALongListNamesTheFirstEightAndCountsTheRest)
{
    QList<PhotoSearchResult::LeftOut> leftOut;
    for (int i = 0; i < 20; ++i)
        leftOut.append({QStringLiteral("%1.png").arg(i), Reason::NotAPhoto});
    const QStringList lines = PhotoSearchReport(Result({}, leftOut)).split('\n');
    ASSERT_EQ(lines.size(), 2 + 8 + 1);
    EXPECT_EQ(lines.at(2), "0.png: not a JPEG photo");
    EXPECT_EQ(lines.at(9), "7.png: not a JPEG photo");
    EXPECT_EQ(lines.last(), "and 12 more.");
}

} // namespace
