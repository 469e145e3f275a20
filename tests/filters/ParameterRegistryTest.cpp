#include "filters/ParameterDeclarations.h"
#include "filters/UnitToByte.h"
#include "parameters/ParameterRegistry.h"
#include "render/layers/LayerComposition.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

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
    EXPECT_EQ(colorFilm.Definitions().size(), 89);
    DeclareColorFilm(colorFilm);
    EXPECT_EQ(colorFilm.Definitions().size(), 89);
    DeclareBlackAndWhite(colorFilm);
    EXPECT_EQ(colorFilm.Definitions().size(), 97);

    ParameterRegistry blackAndWhite;
    DeclareBlackAndWhite(blackAndWhite);
    EXPECT_EQ(blackAndWhite.Definitions().size(), 51);
}

TEST(ParameterRegistryTest, TablesKeepTheirOrderAndNoCodeBelongsToTwoTables)
{
    struct Table
    {
        ParameterDeclarationTable rows;
        std::size_t size;
        const char* first;
        const char* last;
    };
    const Table tables[] = {
        {ColorFilmParameterDeclarations(), 46, "CFwc", "IMrs"},
        {BlackAndWhiteParameterDeclarations(), 8, "IRco", "BW2p"},
        {CommonParameterDeclarations(), 34, "BWpu", "RndS"},
        {SettingParameterDeclarations(4, true), 9, "NLnl", "SEld"},
    };
    QSet<int> seen;
    for (const Table& table : tables) {
        ASSERT_EQ(table.rows.size(), table.size) << table.first;
        EXPECT_EQ(FourCharCodeText(table.rows.front().code), table.first);
        EXPECT_EQ(FourCharCodeText(table.rows.back().code), table.last);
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
    EXPECT_EQ(registry.Type(FourCharCode("CGff")), QMetaType::Int);
    EXPECT_EQ(registry.Definitions().value(FourCharCode("CGff")).defaultValue, QVariant(1718175281));
    EXPECT_EQ(registry.Definitions().value(FourCharCode("CGcs")).defaultValue, QVariant(1128751460));
    EXPECT_EQ(registry.Name(FourCharCode("CFsa")), QStringLiteral("Sharpen Amount"));
    EXPECT_EQ(registry.Type(FourCharCode("zzzz")), 0);
    EXPECT_TRUE(registry.Name(FourCharCode("zzzz")).isNull());
    EXPECT_FALSE(registry.Range(FourCharCode("zzzz")).has_value());
    EXPECT_FALSE(registry.IsUnsaved(FourCharCode("CFsa")));
}

TEST(ParameterRegistryTest, ComputedDefaultsHaveTheirExactTexts)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    DeclareBlackAndWhite(registry);
    const QMap<int, ParameterDefinition> definitions = registry.Definitions();
    auto text = [&](const char(&code)[5]) { return definitions.value(FourCharCode(code)).defaultValue.toString(); };
    EXPECT_EQ(text("CFwc"), QStringLiteral("RGB: 255 228 191 "));
    EXPECT_EQ(text("CFco"), QStringLiteral("RGB: 191 243 255 "));
    EXPECT_EQ(text("CFfc"), QStringLiteral("RGB: 255 230 160 "));
    EXPECT_EQ(text("CFd3"), QStringLiteral("RGB: 0 0 255 "));
    EXPECT_EQ(text("BW1c"), QStringLiteral("RGB: 60 30 0 "));
    EXPECT_EQ(text("CErg"), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(text("CEgr"), QStringLiteral("GreenCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(text("CEbl"), QStringLiteral("BlueCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(text("PSfr"), QStringLiteral("Neutral"));
    EXPECT_EQ(text("LLly"), QStringLiteral("0"));
    EXPECT_EQ(text("TFly"), QStringLiteral("1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0"));
    EXPECT_EQ(text("MEly"), text("TFly"));
    EXPECT_TRUE(text("SEna").isEmpty());
    EXPECT_FALSE(text("SEna").isNull());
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
    const Case cases[] = {{4, true, 9, true, true}, {4, false, 8, true, false}, {0, true, 7, false, false}};
    for (const Case& c : cases) {
        ParameterRegistry registry;
        registry.Declare(SettingParameterDeclarations(c.newLayerOutput, c.outputIntensity));
        EXPECT_EQ(registry.Definitions().size(), static_cast<int>(c.rows));
        EXPECT_EQ(registry.Type(FourCharCode("NLnl")) != 0, c.hasNewLayer);
        EXPECT_EQ(registry.Type(FourCharCode("Intn")) != 0, c.hasIntensity);
    }
}

TEST(ParameterRegistryTest, RegisteringAgainReplacesEveryField)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    registry.Register(FourCharCode("CFsa"), {QMetaType::QString, QStringLiteral("x"), QStringLiteral("Other"), {}});
    EXPECT_EQ(registry.Type(FourCharCode("CFsa")), QMetaType::QString);
    EXPECT_EQ(registry.Name(FourCharCode("CFsa")), QStringLiteral("Other"));
    EXPECT_FALSE(registry.Range(FourCharCode("CFsa")).has_value());
    EXPECT_EQ(registry.Definitions().value(FourCharCode("CFsa")).defaultValue, QVariant(QStringLiteral("x")));
}

TEST(ParameterRegistryTest, ClampsValuesToDeclaredRangesAndReplacesNaNByTheDefault)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    struct Case
    {
        const char* code;
        double value;
        double expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"IMrs", 1e-9, 0.5},  {"IMrs", 1e300, 1.5},   {"IMrs", nan, 1.0},     {"IMrs", 0.8, 0.8},
        {"CGsa", -infinity, 1}, {"QJvs", -250, -100}, {"CFr1", 300, 200},     {"Intn", 0, 20},
        {"RndS", 123456, 123456}, {"zzzz", 1e300, 1e300},
    };
    for (const Case& c : cases) {
        const char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
        EXPECT_EQ(registry.ClampToRange(FourCharCode(code), c.value), c.expected) << c.code << " " << c.value;
    }
}

TEST(ParameterRegistryTest, InsertingDefaultsReplacesDeclaredEntriesAndKeepsOthers)
{
    ParameterRegistry registry;
    DeclareColorFilm(registry);
    ParameterMap map;
    map.insert(FourCharCode("CFsa"), 77.0);
    map.insert(FourCharCode("zzzz"), 5);
    registry.InsertDefaults(map);
    EXPECT_EQ(map.size(), 90);
    EXPECT_EQ(map.value(FourCharCode("CFsa")), QVariant(0.0));
    EXPECT_EQ(map.value(FourCharCode("zzzz")), QVariant(5));
}

TEST(UnitToByteTest, ClampsScalesAndTruncates)
{
    const std::pair<double, int> cases[] = {{-0.2, 0},   {0.8955, 228}, {1.0, 255},
                                            {7.0, 255},  {0.0, 0},      {std::nan(""), 0}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(UnitToByte(value), expected) << value;
}

} // namespace
