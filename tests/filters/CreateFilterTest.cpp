/*
 * Checks what CreateFilter hands out for each filter type: its identity, its render pipelines with
 * their stages, and the defaults, source rectangle and settings folder it answers with. Making a
 * filter also declares its parameters in the one registry of the process, and those declarations
 * stay after the filter is gone. The expectations about the registry are therefore built from its
 * state before the call, or allow for entries already there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <memory>

#include "filters/BlackAndWhite.h"
#include "filters/CreateFilter.h"
#include "filters/OmbrelFilter.h"
#include "filters/ParameterDeclarations.h"
#include "platform/ProgramEnvironment.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "render/blackandwhite/BlackAndWhiteMainRenderStage.h"
#include "render/colorfilm/OmbrelMainRenderStage.h"
#include "render/colorfilm/SetupRenderStage.h"

namespace {

using namespace ParameterCodes;

// The registry is process-wide: other tests of this program fill it too, so what making a
// filter declares is judged against a registry of the test's own that starts as a copy.
std::unique_ptr<ParameterRegistry> CopyOfTheRegistry()
{
    auto copy = std::make_unique<ParameterRegistry>();
    // Both iterators must come from the same map, so the definitions are held in a local for the
    // whole loop.
    const QMap<int, ParameterDefinition> definitions = ParameterRegistry::Instance().Definitions();
    for (auto it = definitions.cbegin(); it != definitions.cend(); ++it)
        copy->Register(it.key(), it.value());
    return copy;
}

// What a filter of a kind declares: its own set, then the common set, then the setting set
// with "Create New Layer" and "Output Intensity".
void DeclareKind(ParameterRegistry& registry, const ParameterDeclarationTable& own)
{
    registry.Declare(own);
    registry.Declare(CommonParameterDeclarations());
    registry.Declare(SettingParameterDeclarations(4, true));
}

QList<int> DeclaredCodes(const ParameterRegistry& registry)
{
    // QMap returns its keys in ascending order, so two of these lists are equal exactly when the
    // same codes are declared, whatever the order of declaring.
    return registry.Definitions().keys();
}

TEST(CreateFilter, MakesTheFilterOfEachType)
{
    struct Case {
        int type;
        const char* className;
        const char* productKey;
        bool isFlag6;
    };
    const Case cases[] = {
        {OmbrelFilterType, "ColorFilm", "Brevane Ombrel Ombrel", false},
        {ColorFilmFilterType, "ColorFilm", "Brevane Ombrel Color Film", false},
        {BlackAndWhiteFilterType, "BlackAndWhite", "Brevane Ombrel Black and White", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const boost::shared_ptr<Filter> filter = CreateFilter(c.type);
        // Stops here on null, since the checks below dereference the filter.
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->filterType, c.type);
        EXPECT_EQ(filter->ClassName(), QString(c.className));
        EXPECT_STREQ(filter->ProductKey(), c.productKey);
        EXPECT_EQ(filter->IsFlag6(), c.isFlag6);
        EXPECT_FALSE(filter->IsFlag3());
        EXPECT_EQ(filter->SupportsNewLayerOutput(), 4);
        EXPECT_TRUE(filter->SupportsOutputIntensity());
        EXPECT_EQ(filter->InitialPreviewZoomMode(), 3);
        // The float pipeline is reached through TessaryFilter. The cast is to a reference, so a
        // filter of another class throws std::bad_cast and fails the test instead of yielding
        // null.
        EXPECT_TRUE(filter->PipelineUChar() && filter->PipelineUShort()
                    && dynamic_cast<TessaryFilter&>(*filter).PipelineFloat());
    }
}

TEST(CreateFilter, FiltersDeclareTheirParametersAndKindsAccumulate)
{
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    // The copy has to be taken before the first CreateFilter below; afterwards it would already
    // hold the codes whose arrival is being checked.
    const std::unique_ptr<ParameterRegistry> expected = CopyOfTheRegistry();
    const boost::shared_ptr<Filter> blackAndWhite = CreateFilter(BlackAndWhiteFilterType);
    DeclareKind(*expected, BlackAndWhiteParameterDeclarations());
    EXPECT_EQ(DeclaredCodes(registry), DeclaredCodes(*expected));
    const boost::shared_ptr<Filter> product = CreateFilter(OmbrelFilterType);
    DeclareKind(*expected, ColorFilmParameterDeclarations());
    EXPECT_EQ(DeclaredCodes(registry), DeclaredCodes(*expected));
    // Adds nothing to expected first: this type declares the same codes as the product filter
    // before it. The returned filter is dropped at once, and its declarations remain.
    CreateFilter(ColorFilmFilterType);
    EXPECT_EQ(DeclaredCodes(registry), DeclaredCodes(*expected));
    EXPECT_EQ(registry.Type(FilmFormat), QMetaType::Int);
}

TEST(CreateFilter, TheProductFilterHandsOutItsOwnPipelines)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    ASSERT_NE(dynamic_cast<OmbrelFilter*>(filter.get()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelRenderPipeline<unsigned char>*>(filter->PipelineUChar()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelRenderPipeline<unsigned short>*>(filter->PipelineUShort()), nullptr);
    const auto stages = filter->PipelineUChar()->GetStages();
    // The size must be settled before the stages are indexed. Their order matters too: setup comes
    // ahead of the main stage.
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_NE(dynamic_cast<SetupRenderStage<unsigned char>*>(stages[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelMainRenderStage<unsigned char>*>(stages[1].get()), nullptr);
    // A stage points back to the pipeline that holds it, and asking the filter again gives the
    // same pipeline object.
    EXPECT_EQ(stages[1]->pipeline, filter->PipelineUChar());

    const boost::shared_ptr<Filter> colorFilm = CreateFilter(ColorFilmFilterType);
    // Both types report the same class name, so the pipeline's type is what tells the product
    // filter from the plain one.
    EXPECT_EQ(dynamic_cast<OmbrelRenderPipeline<unsigned char>*>(colorFilm->PipelineUChar()), nullptr);
    EXPECT_NE(dynamic_cast<ColorFilmRenderPipeline<unsigned char>*>(colorFilm->PipelineUChar()), nullptr);
}

TEST(CreateFilter, BlackAndWhiteHasOneStage)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(BlackAndWhiteFilterType);
    const auto stages = filter->PipelineUShort()->GetStages();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_NE(dynamic_cast<BlackAndWhiteMainRenderStage<unsigned short>*>(stages[0].get()), nullptr);
}

TEST(CreateFilter, UnknownTypesMakeNothingAndDeclareNothing)
{
    // Taken once ahead of the loop, so a code left behind by either type shows up.
    const QList<int> before = DeclaredCodes(ParameterRegistry::Instance());
    for (int type : {3, -1}) {
        EXPECT_EQ(CreateFilter(type), nullptr);
        EXPECT_EQ(DeclaredCodes(ParameterRegistry::Instance()), before);
    }
}

TEST(CreateFilter, DefaultsReplaceRegisteredEntriesAndKeepOthers)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    ParameterMap map;
    map.insert(12345, QStringLiteral("kept"));
    // Deliberately not the default, so that the 100 expected below proves the entry was replaced.
    map.insert(OutputIntensity, 20);
    filter->GetDefaultParameters(map);
    EXPECT_EQ(map.value(12345), QVariant(QStringLiteral("kept")));
    EXPECT_EQ(map.value(OutputIntensity), QVariant(100));
    EXPECT_EQ(map.value(FilmFormat), QVariant(FilmFormat35mm));
    // Every code declared so far, and the other one.
    QList<int> codes = DeclaredCodes(ParameterRegistry::Instance());
    // A colour-film filter alone declares 89 codes. The count is higher when other tests of the
    // process made a black-and-white filter first, hence a lower bound.
    EXPECT_GE(codes.size(), 89);
    codes.append(12345);
    // map.keys() is sorted, so the appended code has to be moved to its place before the lists are
    // compared.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(map.keys(), codes);
}

TEST(CreateFilter, NeedsExactlyTheOutputRectangleAndNamesItsFolder)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    IntRect source;
    // The source needed for an output rectangle is that same rectangle, with no margin added
    // around it.
    filter->CopyRect(IntRect(10, 20, 110, 220), ParameterMap(), source);
    EXPECT_TRUE(source == IntRect(10, 20, 110, 220));
    SetUserDataFolderQuery([] { return QStringLiteral("/home/someone/.local/share"); });
    EXPECT_EQ(filter->SettingsFolder(), QStringLiteral("/home/someone/.local/share/Brevane/Tessary 2/ColorFilm/"));
    // The query outlives the test, so it is withdrawn here. The check above is an EXPECT, which
    // lets this line run even when it fails.
    SetUserDataFolderQuery(nullptr);
}

} // namespace
