#include "output/OutputNamePlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "support/TempFolder.h"

namespace {

// The names are planned from the batch alone: a name an earlier photo of the batch was
// given, a photo of the batch and a folder take a name; a file that merely exists there
// does not (the save asks before replacing it). The same batch gets the same names however
// often it is planned, and each photo says why it did not get its own.
TEST(OutputNamePlanTest, NamesFollowTheBatchNotWhatTheFolderHolds)
{
    TempFolder folder;
    QDir(folder.path()).mkpath("out/taken_film.jpg");
    folder.writeFile("out/same_film (2).jpg", "a file of the user's");
    const QString out = folder.filePath("out");
    const auto nameOf = [&out](const QString& input, int number) {
        return out + "/" + QFileInfo(input).baseName() + "_film" + (number > 1 ? QString(" (%1)").arg(number) : "")
               + ".jpg";
    };
    const QStringList batch = {"/x/same.jpg", "/y/same.jpg", "/z/same.jpg", "/a/taken.jpg", "/b/free.jpg"};
    const struct {
        const char* name;
        const char* why; // "" when the photo takes its own name
    } expected[] = {
        {"same_film.jpg", ""},
        {"same_film (2).jpg", "'O/same_film.jpg' is the name this save gives the copy of '/x/same.jpg'"},
        {"same_film (3).jpg",
         "'O/same_film.jpg' is the name this save gives the copy of '/x/same.jpg' and 'O/same_film (2).jpg' is the "
         "name this save gives the copy of '/y/same.jpg'"},
        {"taken_film (2).jpg", "'O/taken_film.jpg' is a folder"},
        {"free_film.jpg", ""},
    };
    for (int round = 0; round < 2; ++round) {
        const OutputNamePlan plan(batch, nameOf);
        ASSERT_EQ(plan.Size(), batch.size());
        for (int i = 0; i < batch.size(); ++i) {
            SCOPED_TRACE(batch[i].toStdString());
            const OutputNamePlan::Entry* entry = plan.At(i, nameOf(batch[i], 1));
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->name, out + "/" + expected[i].name);
            EXPECT_EQ(entry->why, QString(expected[i].why).replace("'O/", "'" + out + "/"));
        }
        // Asked for another wanted name (its folder changed since), a photo has no entry.
        EXPECT_EQ(plan.At(0, "/elsewhere/same_film.jpg"), nullptr);
        EXPECT_EQ(plan.At(batch.size(), nameOf(batch[0], 1)), nullptr);
    }
}

} // namespace
