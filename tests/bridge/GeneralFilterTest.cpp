/*
 * Drives the bridge made by CreateGeneralFilter against a StandaloneHostAdapter, from its creation
 * to a rendered photo. A test first sets up its data folders and host, then creates the bridge,
 * and looks through Bridge() at the parameter map that LoadSetting changes and RenderFullImage
 * renders with. The bridge in use is also published in the global CurrentGeneralFilter, which is
 * null again once the bridge is gone. Each test therefore holds its bridge in a local pointer that
 * ends before the host does.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QVariantMap>
#include <boost/shared_ptr.hpp>

#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "filters/SettingXml.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/io/ImageIO.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "render/layers/TexturesFolder.h"
#include "support/ApplicationDataFolders.h"
#include "support/TestImageFiles.h"

namespace {

using namespace ParameterCodes;

using DataFolders = ApplicationDataFolders;

using GeneralFilterPointer = boost::shared_ptr<IGeneralFilter>;

// The pointer carries DeleteGeneralFilter as its deleter, so a bridge is ended by its own function
// when the last copy goes, also when an ASSERT leaves the test early.
GeneralFilterPointer Create(IHostAdapter* host, int type)
{
    return GeneralFilterPointer(CreateGeneralFilter(host, type), GeneralFilter::DeleteGeneralFilter);
}

// The cast throws std::bad_cast for another implementation of the interface. The reference is good
// only while the pointer still holds the bridge.
GeneralFilter& Bridge(const GeneralFilterPointer& pointer)
{
    return dynamic_cast<GeneralFilter&>(*pointer);
}

// Builds a map that LoadSetting takes as a reference to a settings file. The number of entries
// decides that: four make a reference, while three or five are merged as plain parameters. Passing
// 0 as fourthCode leaves the fourth entry out; otherwise it carries the value 9, which shows
// afterwards whether that entry was applied.
ParameterMap Reference(const QString& category, const QString& name, bool user, int fourthCode = DustAmount)
{
    ParameterMap reference;
    reference.clear();
    reference.insert(SettingCategory, category);
    reference.insert(SettingName, name);
    reference.insert(IsUserSetting, user);
    if (fourthCode)
        reference.insert(fourthCode, 9);
    return reference;
}

TEST(GeneralFilter, PublishesItselfWithEveryDefaultAndTheHostsColours)
{
    DataFolders folders;
    StandaloneHostAdapter host;
    {
        // The inner block ends the bridge before the checks below it, which need
        // CurrentGeneralFilter to be reset while the host still lives.
        const GeneralFilterPointer bridge = Create(&host, 2);
        ASSERT_NE(bridge, nullptr);
        EXPECT_EQ(CurrentGeneralFilter, &Bridge(bridge));
        EXPECT_EQ(Bridge(bridge).host, &host);
        EXPECT_EQ(Bridge(bridge).currentParameters.size(), 89);
        EXPECT_EQ(Bridge(bridge).currentParameters.value(OutputIntensity), QVariant(100));
        EXPECT_EQ(bridge->GetProductKey(), QStringLiteral("Brevane Ombrel Ombrel"));
        EXPECT_EQ(bridge->SupportsNewLayerOutput(), 4);
        // RGB to grey through the host: (r + g + b + 1) / 3.
        const qint16 rgb[4] = {10, 20, 31, 0};
        qint16 grey[4] = {0, 0, 0, 0};
        GetColorConverter()(0, rgb, 4, grey);
        EXPECT_EQ(grey[0], 20);
        QMap<int, QVariant> parameters;
        bridge->GetParameters(parameters);
        EXPECT_TRUE(parameters == Bridge(bridge).currentParameters);
    }
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
    // An unsupported type gives null and publishes nothing.
    EXPECT_EQ(CreateGeneralFilter(&host, 3), nullptr);
    EXPECT_EQ(CurrentGeneralFilter, nullptr);
}

TEST(GeneralFilter, SettingsFoldersLeaveOutTheClassName)
{
    DataFolders folders;
    StandaloneHostAdapter host;
    const GeneralFilterPointer bridge = Create(&host, 1);
    // The factory folder is reported as an empty string until it exists on disk. The same bridge
    // finds it after mkpath below, so the answer must not be kept from the first call. The user
    // folder, in contrast, exists without the test making it.
    EXPECT_EQ(bridge->GetFactorySettingsFolder(), QString());
    EXPECT_EQ(bridge->GetUserSettingsFolder(), QDir(folders.user.path() + "/Caskel/Ombrel").absolutePath());
    EXPECT_TRUE(QDir(bridge->GetUserSettingsFolder()).exists());
    ASSERT_TRUE(QDir().mkpath(folders.SharedProgramFolder()));
    EXPECT_EQ(bridge->GetFactorySettingsFolder(), QDir(folders.SharedProgramFolder()).absolutePath());
    // Relative texture names resolve in the shared data folder the bridge announces.
    EXPECT_EQ(TexturesFolder(), QDir(folders.SharedProgramFolder()).absolutePath() + "/Textures/");
}

TEST(GeneralFilter, LoadsReferencedFilesAndMergesOtherMaps)
{
    DataFolders folders;
    StandaloneHostAdapter host;
    const GeneralFilterPointer bridge = Create(&host, 2);
    GeneralFilter& generalFilter = Bridge(bridge);
    int announced = 0;
    // Without a receiver object the lambda runs directly within the emit, so the count is final
    // when LoadSetting returns.
    QObject::connect(&generalFilter, &GeneralFilter::newSettingLoaded, [&] { ++announced; });

    ParameterMap stored;
    stored.insert(GrainRoughness, 77);
    stored.insert(SettingName, QStringLiteral("Dusk"));
    stored.insert(SettingCategory, QStringLiteral("Film"));
    stored.insert(SettingNames, QVariantMap{{"en_US", QStringLiteral("Dusk")}});
    stored.insert(SettingCategories, QVariantMap{{"en_US", QStringLiteral("Film")}});
    ASSERT_TRUE(QDir().mkpath(bridge->GetUserSettingsFolder() + "/ColorFilm"));
    // The file name joins category and name with two underscores; a reference to "Film" and "Dusk"
    // has to lead back to this file.
    ASSERT_TRUE(SettingXml::WriteFile(bridge->GetUserSettingsFolder() + "/ColorFilm/Film__Dusk.f1s", stored, "ColorFilm"));

    struct Case {
        const char* name;
        ParameterMap setting;
        int result;
        int roughness; // of the current map afterwards
        QVariant dust;
    };
    // Four entries and one more make five, so the file is not read: roughness stays at its default
    // 50 although Film__Dusk.f1s exists, and dust becomes 9 by the merge.
    ParameterMap fiveEntries = Reference("Film", "Dusk", true);
    fiveEntries.insert(GrainStrength, 3.0);
    const Case cases[] = {
        {"missing file", Reference("Film", "Nowhere", true), -1, 50, QVariant(0)},
        {"factory folder missing", Reference("Film", "Dusk", false), -1, 50, QVariant(0)},
        {"three entries are parameters", Reference("Film", "Dusk", true, 0), 0, 50, QVariant(0)},
        {"five entries are parameters", fiveEntries, 0, 50, QVariant(9)},
        {"file reference", Reference("Film", "Dusk", true), 0, 77, QVariant(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the defaults; otherwise the 77 or 9 of one case would still be
        // there in the next.
        generalFilter.filter->GetDefaultParameters(generalFilter.currentParameters);
        const ParameterMap before = generalFilter.currentParameters;
        announced = 0;
        EXPECT_EQ(bridge->LoadSetting(c.setting).Code(), c.result);
        EXPECT_EQ(announced, c.result == 0 ? 1 : 0);
        if (c.result != 0) {
            // A failed load changes nothing, not even by the fourth entry: dust stays 0 rather
            // than 9.
            EXPECT_TRUE(generalFilter.currentParameters == before);
            continue;
        }
        EXPECT_EQ(generalFilter.currentParameters.value(GrainRoughness), QVariant(c.roughness));
        // For the file reference both sources show: roughness 77 comes from the file, dust 9 from
        // the reference's own fourth entry.
        EXPECT_EQ(generalFilter.currentParameters.value(DustAmount), c.dust);
        EXPECT_EQ(generalFilter.currentParameters.value(IsUserSetting), QVariant(true));
        // Codes the file lacks keep their values.
        EXPECT_EQ(generalFilter.currentParameters.value(GrainHighlight), before.value(GrainHighlight));
    }
}

// The host's current photo rendered with the current map lands in the host's output
// buffer: unchanged with the neutral defaults, changed by a busy setting.
TEST(GeneralFilter, RendersTheHostsCurrentPhoto)
{
    DataFolders folders;
    StandaloneHostAdapter host;
    const QString path = folders.user.filePath("photo.jpg");
    TestJpegOptions options;
    options.width = 64;
    options.height = 48;
    WriteTestJpeg(path, options);
    host.AddFiles({path});
    ASSERT_EQ(host.GetImageCount(), 1);
    // RenderFullImage takes the photo from the host, so one has to be current before it is called.
    ASSERT_TRUE(host.SetCurrentImage(host.GetImageIds().at(0), false));
    const GeneralFilterPointer bridge = Create(&host, 1);
    GeneralFilter& generalFilter = Bridge(bridge);

    struct Case {
        const char* name;
        int grainStrength;
        bool changed;
    };
    for (const Case c : {Case{"neutral", 0, false}, Case{"grain", 90, true}}) {
        SCOPED_TRACE(c.name);
        // Written straight into the bridge's map, without LoadSetting; the render has to pick it
        // up from there.
        generalFilter.currentParameters.insert(GrainStrength, double(c.grainStrength));
        ASSERT_EQ(bridge->RenderFullImage().Code(), 0);
        const boost::shared_ptr<ImageIO> photo = host.CurrentImageIO();
        // Stops here if a buffer is missing, since the loop below dereferences both.
        ASSERT_TRUE(photo && photo->outputPixels && photo->pixels);
        // Counts differing samples, three to a pixel, over 48 rows of 192. Each row's address is
        // asked for anew, so the rows need not lie next to each other in memory.
        int different = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64 * 3; ++x)
                different += photo->outputPixels->PixelAddress(0, y)[x] != photo->pixels->PixelAddress(0, y)[x];
        EXPECT_EQ(different > 0, c.changed) << different;
    }
}

TEST(GeneralFilter, LanguageTextsBecomeMaps)
{
    DataFolders folders;
    StandaloneHostAdapter host;
    const GeneralFilterPointer bridge = Create(&host, 1);
    GeneralFilter& generalFilter = Bridge(bridge);
    struct Case {
        const char* text;
        QVariantMap expected;
    };
    // A text is read in threes: language, type, value. The lone "fr_FR" at the end of the second
    // text is no full three and is dropped, "int" yields the number 12, and a text without
    // separators yields an empty map.
    const Case cases[] = {
        {"en_US -=- QString -=- Dusk -=- de_DE -=- QString -=- Abend",
         {{"en_US", QStringLiteral("Dusk")}, {"de_DE", QStringLiteral("Abend")}}},
        {"en_US -=- QString -=- Dusk -=- de_DE -=- QString -=- Abend -=- fr_FR",
         {{"en_US", QStringLiteral("Dusk")}, {"de_DE", QStringLiteral("Abend")}}},
        {"en_US -=- int -=- 12", {{"en_US", 12}}},
        {"Dusk", {}},
    };
    for (const Case& c : cases) {
        ParameterMap parameters;
        // Leaves one entry in the map, so LoadSetting merges it rather than looking for a file.
        parameters.clear();
        parameters.insert(SettingNames, QString::fromUtf8(c.text));
        EXPECT_EQ(bridge->LoadSetting(parameters).Code(), 0);
        const QVariant stored = generalFilter.currentParameters.value(SettingNames);
        // The type is checked by itself because toMap() gives an empty map for a plain string too,
        // and "Dusk" left unconverted would then pass the comparison below.
        EXPECT_EQ(stored.userType(), QMetaType::QVariantMap) << c.text;
        EXPECT_EQ(stored.toMap(), c.expected) << c.text;
    }
}

} // namespace
