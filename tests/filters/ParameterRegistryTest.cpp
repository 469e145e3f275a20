/*
 * Checks the tables of parameter declarations and the registry they are loaded into. Each registry
 * here is a local one, filled through the two helpers or directly, so no test depends on what
 * another declared. The tables are checked for size, order, overlap and consistent defaults; the
 * registry for lookups, replacement, clamping and filling a map with defaults. The conversion of a
 * unit value to a byte is checked at the end.
 */
#include "filters/ParameterDeclarations.h"
#include "filters/UnitToByte.h"
#include "parameters/FourCharCode.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "render/layers/LayerComposition.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace ParameterCodes;

// A code no table declares.
constexpr int UndeclaredCode = FourCharCode("zzzz");

// What the colour-film and product filters declare: their own set, then the common set,
// then the setting set with "Create New Layer" and "Output Intensity".
void DeclareColorFilm(ParameterRegistry& registry)
{
    registry.Declare(ColorFilmParameterDeclarations());
    registry.Declare(CommonParameterDeclarations());
    registry.Declare(SettingParameterDeclarations(4, true));
}

void DeclareBlackAndWhite(ParameterRegistry& registry)
{
    registry.Declare(BlackAndWhiteParameterDeclarations());
    registry.Declare(CommonParameterDeclarations());
    registry.Declare(SettingParameterDeclarations(4, true));
}

TEST(ParameterRegistryTest, FiltersDeclareTheirCountsAndDefinitionsAccumulateAcrossKinds)
{
    ParameterRegistry colorFilm;
    DeclareColorFilm(colorFilm);
    // 46 colour-film rows, 34 common ones and 9 setting ones make 89. Declaring them a second time
    // replaces entries by code and leaves the count alone.
    EXPECT_EQ(colorFilm.Definitions().size(), 89);
    DeclareColorFilm(colorFilm);
    EXPECT_EQ(colorFilm.Definitions().size(), 89);
    DeclareBlackAndWhite(colorFilm);
    // Only the 8 black-and-white rows are new, since the common and setting sets are shared: 89 +
    // 8 = 97.
    EXPECT_EQ(colorFilm.Definitions().size(), 97);

    ParameterRegistry blackAndWhite;
    DeclareBlackAndWhite(blackAndWhite);
    // 8 + 34 + 9 = 51.
    EXPECT_EQ(blackAndWhite.Definitions().size(), 51);
}

TEST(ParameterRegistryTest, TablesKeepTheirOrderAndNoCodeBelongsToTwoTables)
{
    struct Table
    {
        ParameterDeclarationTable rows;
        std::size_t size;
        int first;
        int last;
    };
    const Table tables[] = {
        {ColorFilmParameterDeclarations(), 46, WarmingColor, ImageResize},
        {BlackAndWhiteParameterDeclarations(), 8, ColorContrast, Ink2Position},
        {CommonParameterDeclarations(), 34, PushProcessing, RandomSeed},
        {SettingParameterDeclarations(4, true), 9, CreateNewLayer, SettingDescriptions},
    };
    // Shared by all the tables. Registering a code again replaces its definition, so a code in two
    // tables would silently take whichever was declared last.
    QSet<int> seen;
    for (const Table& table : tables) {
        // Has to stop on a mismatch: front() and back() below are undefined on an empty table.
        ASSERT_EQ(table.rows.size(), table.size) << FourCharCodeText(table.first);
        // Codes are compared as text so that a failure shows readable names instead of large
        // integers.
        EXPECT_EQ(FourCharCodeText(table.rows.front().code), FourCharCodeText(table.first));
        EXPECT_EQ(FourCharCodeText(table.rows.back().code), FourCharCodeText(table.last));
        for (const ParameterDeclaration& row : table.rows) {
            EXPECT_FALSE(seen.contains(row.code)) << FourCharCodeText(row.code);
            seen.insert(row.code);
        }
    }
}

// Catches a row whose default does not match its type or lies outside its own range.
TEST(ParameterRegistryTest, EveryDefaultHasItsDeclaredTypeAndLiesInItsRange)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    DeclareBlackAndWhite(registry);
    const QMap<int, ParameterDefinition> definitions = registry.Definitions();
    for (auto it = definitions.constBegin(); it != definitions.constEnd(); ++it) {
        const std::string code = FourCharCodeText(it.key());
        EXPECT_EQ(it->defaultValue.userType(), it->type) << code;
        EXPECT_FALSE(it->displayName.isEmpty()) << code;
        // A range is optional. Where there is one, its minimum lies strictly below its maximum,
        // and the default may sit on either bound.
        if (it->range) {
            EXPECT_LT(it->range->minimum, it->range->maximum) << code;
            EXPECT_GE(it->defaultValue.toDouble(), it->range->minimum) << code;
            EXPECT_LE(it->defaultValue.toDouble(), it->range->maximum) << code;
        }
    }
}

TEST(ParameterRegistryTest, AnswersTypesDefaultsAndNamesOfDeclaredCodesOnly)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    EXPECT_EQ(registry.Type(FilmFormat), QMetaType::Int);
    EXPECT_EQ(registry.Definitions().value(FilmFormat).defaultValue, QVariant(1718175281));
    EXPECT_EQ(registry.Definitions().value(ColorSystem).defaultValue, QVariant(1128751460));
    EXPECT_EQ(registry.Name(SharpenAmount), QStringLiteral("Sharpen Amount"));
    // An undeclared code is answered, not refused: type 0, a null name and no range. Other tests
    // here rely on the 0 to tell whether a code is declared.
    EXPECT_EQ(registry.Type(UndeclaredCode), 0);
    EXPECT_TRUE(registry.Name(UndeclaredCode).isNull());
    EXPECT_FALSE(registry.Range(UndeclaredCode).has_value());
    EXPECT_FALSE(registry.IsUnsaved(SharpenAmount));
}

TEST(ParameterRegistryTest, ComputedDefaultsHaveTheirExactTexts)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    DeclareBlackAndWhite(registry);
    const QMap<int, ParameterDefinition> definitions = registry.Definitions();
    // A code missing from the map yields an invalid QVariant, whose text is a null string, so a
    // lost declaration fails the comparisons below instead of crashing.
    auto text = [&](int code) { return definitions.value(code).defaultValue.toString(); };
    // The space after the last number belongs to the text; the comparison is exact.
    EXPECT_EQ(text(WarmingColor), QStringLiteral("RGB: 255 228 191 "));
    EXPECT_EQ(text(CoolingColor), QStringLiteral("RGB: 191 243 255 "));
    EXPECT_EQ(text(FilterColor), QStringLiteral("RGB: 255 230 160 "));
    EXPECT_EQ(text(DyeColor3), QStringLiteral("RGB: 0 0 255 "));
    EXPECT_EQ(text(Ink1Color), QStringLiteral("RGB: 60 30 0 "));
    EXPECT_EQ(text(CurveRgb), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(text(CurveGreen), QStringLiteral("GreenCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(text(CurveBlue), QStringLiteral("BlueCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(text(FramePartialSettingName), QStringLiteral("Neutral"));
    EXPECT_EQ(text(LightLeaksLayers), QStringLiteral("0"));
    EXPECT_EQ(text(TextureAndFrameLayers), QStringLiteral("1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0"));
    EXPECT_EQ(text(MultipleExposureLayers), text(TextureAndFrameLayers));
    EXPECT_TRUE(text(SettingName).isEmpty());
    // Tells a declared empty default from a missing declaration: both are empty, but only the
    // missing one is null.
    EXPECT_FALSE(text(SettingName).isNull());
}

TEST(ParameterRegistryTest, SettingTableDeclaresLayerAndIntensityCodesOnlyWhenTheFilterSupportsThem)
{
    struct Case
    {
        int newLayerOutput;
        bool outputIntensity;
        std::size_t rows;
        bool hasNewLayer;
        bool hasIntensity;
    };
    // Seven rows are there in each case. Support for a new layer adds one, and output intensity
    // adds another only together with it: the last case asks for intensity with 0 for the layer
    // and still gets 7 rows, without the intensity code.
    const Case cases[] = {{4, true, 9, true, true}, {4, false, 8, true, false}, {0, true, 7, false, false}};
    for (const Case& c : cases) {
        ParameterRegistry registry;
        registry.Declare(SettingParameterDeclarations(c.newLayerOutput, c.outputIntensity));
        EXPECT_EQ(registry.Definitions().size(), static_cast<int>(c.rows));
        EXPECT_EQ(registry.Type(CreateNewLayer) != 0, c.hasNewLayer);
        EXPECT_EQ(registry.Type(OutputIntensity) != 0, c.hasIntensity);
    }
}

TEST(ParameterRegistryTest, RegisteringAgainReplacesEveryField)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    // The empty braces stand for no range. The range declared earlier must disappear with the
    // other fields, or values of the new type would still be held to the old limits.
    registry.Register(SharpenAmount, {QMetaType::QString, QStringLiteral("x"), QStringLiteral("Other"), {}});
    EXPECT_EQ(registry.Type(SharpenAmount), QMetaType::QString);
    EXPECT_EQ(registry.Name(SharpenAmount), QStringLiteral("Other"));
    EXPECT_FALSE(registry.Range(SharpenAmount).has_value());
    EXPECT_EQ(registry.Definitions().value(SharpenAmount).defaultValue, QVariant(QStringLiteral("x")));
}

TEST(ParameterRegistryTest, ClampsValuesToDeclaredRangesAndReplacesNaNByTheDefault)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    struct Case
    {
        int code;
        double value;
        double expected;
    };
    // NaN compares false with everything, so comparing it with the bounds cannot place it in the
    // range. It needs its own rule, which is to take the declared default: 1.0 for ImageResize,
    // whose range runs from 0.5 to 1.5.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {ImageResize, 1e-9, 0.5},  {ImageResize, 1e300, 1.5},   {ImageResize, nan, 1.0},     {ImageResize, 0.8, 0.8},
        {AbsoluteGrainSize, -infinity, 1}, {VignetteSize, -250, -100}, {RedFilter1, 300, 200}, {OutputIntensity, 0, 20},
        {RandomSeed, 123456, 123456}, {UndeclaredCode, 1e300, 1e300},
    };
    for (const Case& c : cases) {
        // Exact equality is right here: the result is a bound, the default or the untouched value,
        // never a computed one. An undeclared code has no range, so its 1e300 passes through
        // unchanged.
        EXPECT_EQ(registry.ClampToRange(c.code, c.value), c.expected) << FourCharCodeText(c.code) << " " << c.value;
    }
}

TEST(ParameterRegistryTest, InsertingDefaultsReplacesDeclaredEntriesAndKeepsOthers)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    ParameterMap map;
    map.insert(SharpenAmount, 77.0);
    map.insert(UndeclaredCode, 5);
    registry.InsertDefaults(map);
    // The 89 declared codes plus the undeclared one. SharpenAmount was already in the map and is
    // overwritten, so it adds nothing to the count.
    EXPECT_EQ(map.size(), 90);
    EXPECT_EQ(map.value(SharpenAmount), QVariant(0.0));
    EXPECT_EQ(map.value(UndeclaredCode), QVariant(5));
}

// The value is held to 0..1 before it is multiplied by 255, so 7.0 gives 255 and -0.2 gives 0;
// 0.8955 x 255 = 228.35 becomes 228. NaN must be dealt with before the conversion, because turning
// it into an integer is undefined in C++; here it gives 0.
TEST(UnitToByteTest, ClampsScalesAndTruncates)
{
    const std::pair<double, int> cases[] = {{-0.2, 0},   {0.8955, 228}, {1.0, 255},
                                            {7.0, 255},  {0.0, 0},      {std::nan(""), 0}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(UnitToByte(value), expected) << value;
}

} // namespace
