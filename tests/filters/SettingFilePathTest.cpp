#include <gtest/gtest.h>

#include "filters/SettingFilePath.h"

namespace {

TEST(SettingFilePath, NamesTheFileInsideTheFiltersFolder)
{
    struct Case {
        const char* category;
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"Film", "Dusk", "/base/ColorFilm/Film__Dusk.f1s"},
        {"", "Dusk", "/base/ColorFilm/Dusk.f1s"},
        {"a\\b:c", "<d>", "/base/ColorFilm/a-1-b-2-c__-3-d-4-.f1s"},
        {"../..", "x|\"*?'", "/base/ColorFilm/..-5-..__x-6--7--8--9--10-.f1s"},
        {"", "../../etc/passwd", "/base/ColorFilm/..-5-..-5-etc-5-passwd.f1s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingFilePath(c.category, c.name, "/base", "ColorFilm").toStdString(), c.path);
}

} // namespace
