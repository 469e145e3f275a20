#include <gtest/gtest.h>

#include <QDir>

#include "filters/BlackAndWhite.h"
#include "filters/CreateFilter.h"
#include "filters/OmbrelFilter.h"
#include "imaging/ProgramEnvironment.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "render/blackandwhite/BlackAndWhiteMainRenderStage.h"
#include "render/colorfilm/OmbrelMainRenderStage.h"
#include "render/colorfilm/SetupRenderStage.h"

namespace {

using namespace ParameterCodes;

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
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->filterType, c.type);
        EXPECT_EQ(filter->ClassName(), QString(c.className));
        EXPECT_STREQ(filter->ProductKey(), c.productKey);
        EXPECT_EQ(filter->IsFlag6(), c.isFlag6);
        EXPECT_FALSE(filter->IsFlag3());
        EXPECT_EQ(filter->SupportsNewLayerOutput(), 4);
        EXPECT_TRUE(filter->SupportsOutputIntensity());
        EXPECT_EQ(filter->InitialPreviewZoomMode(), 3);
        EXPECT_TRUE(filter->PipelineUChar() && filter->PipelineUShort()
                    && dynamic_cast<TessaryFilter&>(*filter).PipelineFloat());
    }
}

// Each test runs in a process of its own, so the registry starts empty.
TEST(CreateFilter, FiltersDeclareTheirParametersAndKindsAccumulate)
{
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    const boost::shared_ptr<Filter> blackAndWhite = CreateFilter(BlackAndWhiteFilterType);
    EXPECT_EQ(registry.Definitions().size(), 51);
    const boost::shared_ptr<Filter> product = CreateFilter(OmbrelFilterType);
    EXPECT_EQ(registry.Definitions().size(), 97);
    CreateFilter(ColorFilmFilterType);
    EXPECT_EQ(registry.Definitions().size(), 97);
    EXPECT_EQ(registry.Type(FilmFormat), QMetaType::Int);
}

TEST(CreateFilter, TheProductFilterHandsOutItsOwnPipelines)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    ASSERT_NE(dynamic_cast<OmbrelFilter*>(filter.get()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelRenderPipeline<unsigned char>*>(filter->PipelineUChar()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelRenderPipeline<unsigned short>*>(filter->PipelineUShort()), nullptr);
    const auto stages = filter->PipelineUChar()->GetStages();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_NE(dynamic_cast<SetupRenderStage<unsigned char>*>(stages[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<OmbrelMainRenderStage<unsigned char>*>(stages[1].get()), nullptr);
    EXPECT_EQ(stages[1]->pipeline, filter->PipelineUChar());

    const boost::shared_ptr<Filter> colorFilm = CreateFilter(ColorFilmFilterType);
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
    for (int type : {3, -1}) {
        EXPECT_EQ(CreateFilter(type), nullptr);
        EXPECT_TRUE(ParameterRegistry::Instance().Definitions().isEmpty());
    }
}

TEST(CreateFilter, DefaultsReplaceRegisteredEntriesAndKeepOthers)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    ParameterMap map;
    map.insert(12345, QStringLiteral("kept"));
    map.insert(OutputIntensity, 20);
    filter->GetDefaultParameters(map);
    EXPECT_EQ(map.value(12345), QVariant(QStringLiteral("kept")));
    EXPECT_EQ(map.value(OutputIntensity), QVariant(100));
    EXPECT_EQ(map.value(FilmFormat), QVariant(FilmFormat35mm));
    EXPECT_EQ(map.size(), 89 + 1);
}

TEST(CreateFilter, NeedsExactlyTheOutputRectangleAndNamesItsFolder)
{
    const boost::shared_ptr<Filter> filter = CreateFilter(ColorFilmFilterType);
    IntRect source;
    filter->CopyRect(IntRect(10, 20, 110, 220), ParameterMap(), source);
    EXPECT_TRUE(source == IntRect(10, 20, 110, 220));
    SetUserDataFolderQuery([] { return QStringLiteral("/home/someone/.local/share"); });
    EXPECT_EQ(filter->SettingsFolder(), QStringLiteral("/home/someone/.local/share/Brevane/Tessary 2/ColorFilm/"));
    SetUserDataFolderQuery(nullptr);
}

} // namespace
