#include "output/batch/OutputNamePlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "support/TempFolder.h"

namespace {

// The places of inputs in one output folder: "<name>_film.jpg", numbered " (n)".
OutputNamePlan::PlaceOf PlacesIn(const QString& out)
{
    const OpenFolder folder(out);
    return [folder](const QString& input, int number) {
        return OutputPlace(folder, QFileInfo(input).completeBaseName() + "_film"
                                       + (number > 1 ? QString(" (%1)").arg(number) : "") + ".jpg");
    };
}

// The names are planned from the batch alone: a name an earlier photo of the batch was
// given, a photo of the batch and a folder take a name; a file that merely exists there
// does not (the save asks before replacing it). The same batch gets the same names however
// often it is planned, and each photo says why it did not get its own, in one reason.
TEST(OutputNamePlanTest, NamesFollowTheBatchNotWhatTheFolderHolds)
{
    TempFolder folder;
    QDir(folder.path()).mkpath("out/taken_film.jpg");
    folder.writeFile("out/same_film (2).jpg", "a file of the user's");
    const QString out = folder.filePath("out");
    const auto placeOf = PlacesIn(out);
    const QStringList batch = {"/x/same.jpg", "/y/same.jpg", "/z/same.jpg", "/a/taken.jpg", "/b/free.jpg"};
    const struct {
        const char* name;
        const char* why; // "" when the photo takes its own name
    } expected[] = {
        {"same_film.jpg", ""},
        {"same_film (2).jpg", "'O/same_film.jpg' is the name this save gives the copy of '/x/same.jpg'"},
        {"same_film (3).jpg", "'O/same_film (2).jpg' is the name this save gives the copy of '/y/same.jpg'"},
        {"taken_film (2).jpg", "'O/taken_film.jpg' is a folder"},
        {"free_film.jpg", ""},
    };
    for (int round = 0; round < 2; ++round) {
        const OutputNamePlan plan(batch, placeOf);
        ASSERT_EQ(plan.Size(), batch.size());
        for (int i = 0; i < batch.size(); ++i) {
            SCOPED_TRACE(batch[i].toStdString());
            const OutputNamePlan::Entry* entry = plan.At(i, placeOf(batch[i], 1));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->place.ShownPath(), out + "/" + expected[i].name);
            EXPECT_EQ(entry->why, QString(expected[i].why).replace("'O/", "'" + out + "/"));
        }
        // Asked for another wanted place (its folder changed since), a photo has no entry.
        EXPECT_EQ(plan.At(0, OutputPlace(OpenFolder(folder.path()), "same_film.jpg")), nullptr);
        EXPECT_EQ(plan.At(batch.size(), placeOf(batch[0], 1)), nullptr);
    }
}

// A thousand photos of one name from a thousand folders, saved into one folder: each gets
// the next number, up to the last one tried, and keeps one reason, not the story of every
// photo before it (which grew the plan with the square of the batch: seconds and a hundred
// megabytes).
TEST(OutputNamePlanTest, ManyPhotosOfOneNameEachKeepOneReason)
{
    TempFolder folder;
    const QString out = folder.filePath("out");
    QDir().mkpath(out);
    const auto placeOf = PlacesIn(out);
    constexpr int Photos = OutputNamePlan::MostNumberedNames + 1;
    QStringList batch;
    for (int i = 0; i < Photos; ++i)
        batch << QString("/photos/%1/IMG_0001.JPG").arg(i);
    const OutputNamePlan plan(batch, placeOf);
    for (int i = 0; i < Photos - 1; ++i) {
        const OutputNamePlan::Entry* entry = plan.At(i, placeOf(batch[i], 1));
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->place.leaf.toStdString(), placeOf(batch[i], i + 1).leaf.toStdString());
        const QString reason = i == 0 ? QString()
                                      : QString("'%1' is the name this save gives the copy of '%2'")
                                            .arg(placeOf(batch[i], i).ShownPath(), batch[i - 1]);
        ASSERT_EQ(entry->why.toStdString(), reason.toStdString()) << i;
    }
    // Every numbered name is given: the last photo has none.
    const OutputNamePlan::Entry* last = plan.At(Photos - 1, placeOf(batch.last(), 1));
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->place.IsSet());
}

} // namespace
