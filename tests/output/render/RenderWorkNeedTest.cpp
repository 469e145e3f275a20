#include <gtest/gtest.h>

#include <QString>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>

#include "filters/CreateFilter.h"
#include "filters/Filter.h"
#include "output/render/RenderWorkNeed.h"
#include "render/framework/StepMemory.h"
#include "parameters/ParameterCodes.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

namespace {

constexpr std::uint64_t MiB = std::uint64_t(1) << 20;

// The product's defaults with every step that holds memory of its own off: the film steps
// alone, which work pixel by pixel in the tile's working image.
ParameterMap PlainFilm(Filter& filter)
{
    ParameterMap parameters;
    filter.GetDefaultParameters(parameters);
    parameters.insert(ParameterCodes::FilmControlEnabled, true);
    parameters.insert(ParameterCodes::LensControlEnabled, true);
    parameters.insert(ParameterCodes::FrameControlEnabled, true);
    parameters.insert(ParameterCodes::BlurOpacity, 0.0);
    parameters.insert(ParameterCodes::PushProcessing, 0.0);
    parameters.insert(ParameterCodes::SharpenAmount, 0.0);
    parameters.insert(ParameterCodes::HalationOpacity, 0.0);
    parameters.insert(ParameterCodes::ImageResize, 1.0);
    for (const int layers : {ParameterCodes::TextureAndFrameLayers, ParameterCodes::MultipleExposureLayers,
                             ParameterCodes::LightLeaksLayers})
        parameters.insert(layers, QStringLiteral("0"));
    return parameters;
}

// A composition of one layer of file, shown or hidden.
QString OneLayer(const QString& file, bool visible)
{
    return QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*%2*^*0*^*0").arg(file).arg(visible ? 1 : 0);
}

} // namespace

// Each step the setting switches on declares what it holds beside the tile's working image,
// and a part switched off holds nothing: the need of one setting is not another's.
TEST(RenderWorkNeed, TheStepsASettingSwitchesOnDeclareWhatTheyHold)
{
    const SettingsSandbox settings;
    const TempFolder folder;
    // A photo of 300 x 200 laid over as a double exposure, named by its absolute path.
    TestJpegOptions exposure;
    exposure.width = 300;
    exposure.height = 200;
    const QString exposurePath = folder.filePath(QStringLiteral("exposure.jpg"));
    WriteTestJpeg(exposurePath, exposure);
    const boost::shared_ptr<Filter> filter = CreateFilter(OmbrelFilterType);
    using Change = std::function<void(ParameterMap&)>;
    const auto set = [](int code, QVariant value) {
        return Change([code, value](ParameterMap& parameters) { parameters.insert(code, value); });
    };
    const auto both = [](Change first, Change second) {
        return Change([first, second](ParameterMap& parameters) {
            first(parameters);
            second(parameters);
        });
    };
    const Change blur = set(ParameterCodes::BlurOpacity, 40.0);
    const Change resize = set(ParameterCodes::ImageResize, 0.8);
    const struct
    {
        const char* name;
        Change change;
        StepMemory held;
    } cases[] = {
        {"the film steps alone", [](ParameterMap&) {}, {1.0, 0}},
        {"a blur", blur, {2.0, 0}},
        {"a glow", set(ParameterCodes::HalationOpacity, 50.0), {2.0, 0}},
        {"sharpening", set(ParameterCodes::SharpenAmount, 40.0), {2.0, 0}},
        {"pushed film, which softens", set(ParameterCodes::PushProcessing, 2.0), {2.0, 0}},
        {"a blur with the lens part off", both(blur, set(ParameterCodes::LensControlEnabled, false)), {1.0, 0}},
        {"a resize", resize, {3.0, 0}},
        {"a resize after a blur, one after the other", both(resize, blur), {3.0, 0}},
        {"a resize with the frame part off", both(resize, set(ParameterCodes::FrameControlEnabled, false)), {1.0, 0}},
        // What reading it holds: its decoded picture and the copy made of it, three bytes a
        // pixel each.
        {"a double exposure", set(ParameterCodes::MultipleExposureLayers, OneLayer(exposurePath, true)),
         {1.0, 300 * 200 * 3 * 2}},
        {"a hidden double exposure", set(ParameterCodes::MultipleExposureLayers, OneLayer(exposurePath, false)),
         {1.0, 0}},
        {"a double exposure whose file is gone",
         set(ParameterCodes::MultipleExposureLayers, OneLayer(folder.filePath(QStringLiteral("gone.jpg")), true)),
         {1.0, 0}},
        {"a texture named by an absolute path, which is never read",
         set(ParameterCodes::TextureAndFrameLayers, OneLayer(exposurePath, true)), {1.0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterMap parameters = PlainFilm(*filter);
        c.change(parameters);
        for (const int sampleBytes : {1, 2}) {
            const RenderWorkNeed::Work work =
                RenderWorkNeed::BatchWork(*filter, parameters, {6000, 4000, sampleBytes, 0}, 0, 2);
            EXPECT_DOUBLE_EQ(work.steps.workingPictures, c.held.workingPictures);
            EXPECT_EQ(work.steps.fixedBytes, c.held.fixedBytes);
        }
    }
}

// The need follows the photo's depth, the output's size and the margin the steps read: a
// 16-bit photo holds twice the bytes, a save at 640 pixels holds the photo and its small
// copy but no full-size render, a wider blur a wider working image. Whatever it holds is
// touched, so the address space grows by at least as much.
TEST(RenderWorkNeed, TheNeedFollowsTheDepthTheOutputSizeAndTheMargin)
{
    const PhotoWorkNeed::Photo photo{6000, 4000, 1, 0};
    const PhotoWorkNeed::Photo deep{6000, 4000, 2, 0};
    const std::uint64_t picture = 6000u * 4000u * 3u;
    RenderWorkNeed::Work plain;
    plain.tileEdge = 2000;
    plain.margin = 20;
    plain.steps = {1.0, 0};
    plain.threads = 2;
    RenderWorkNeed::Work blurred = plain;
    blurred.margin = 1000;
    blurred.steps = {2.0, 0};
    RenderWorkNeed::Work small = blurred;
    small.outputSize = 640;
    RenderWorkNeed::Work progressive = plain;

    const MemoryNeed plainNeed = RenderWorkNeed::Of(photo, plain);
    const MemoryNeed deepNeed = RenderWorkNeed::Of(deep, plain);
    const MemoryNeed blurredNeed = RenderWorkNeed::Of(photo, blurred);
    const MemoryNeed smallNeed = RenderWorkNeed::Of(photo, small);
    const MemoryNeed decoderNeed = RenderWorkNeed::Of({6000, 4000, 1, 50 * MiB}, progressive);
    for (const MemoryNeed& need : {plainNeed, deepNeed, blurredNeed, smallNeed, decoderNeed}) {
        EXPECT_GE(need.resident, picture);
        EXPECT_GE(need.mapped, need.resident);
    }
    EXPECT_GE(deepNeed.resident, plainNeed.resident + picture);
    // Two float pictures of a tile grown by a thousand pixels each side, which the photo's
    // edges cut to 4000 x 3000 (12 bytes a pixel), where the plain one has one of 2040 x 2040.
    EXPECT_GE(blurredNeed.resident, plainNeed.resident + 2 * 4000u * 3000u * 12u - 2040u * 2040u * 12u);
    // At 640 pixels: the photo, a copy of 640 x 427 and a render of that copy.
    EXPECT_LT(smallNeed.resident, plainNeed.resident);
    EXPECT_GE(smallNeed.resident, picture + 640u * 427u * 3u);
    EXPECT_EQ(decoderNeed.resident, plainNeed.resident + 50 * MiB);
}

// The batch renders a photo at the output size, never larger than the photo.
TEST(RenderWorkNeed, ThePhotoIsReducedToTheOutputSizeAndNeverEnlarged)
{
    const struct
    {
        IntRect bounds;
        int outputSize;
        IntRect rendered;
    } cases[] = {
        {IntRect(0, 0, 6000, 4000), 0, IntRect(0, 0, 6000, 4000)},
        {IntRect(0, 0, 6000, 4000), 640, IntRect(0, 0, 640, 427)},
        {IntRect(0, 0, 4000, 6000), 1600, IntRect(0, 0, 1067, 1600)},
        {IntRect(0, 0, 600, 400), 1600, IntRect(0, 0, 600, 400)},
    };
    for (const auto& c : cases) {
        const IntRect rendered = RenderWorkNeed::RenderedRect(c.bounds, c.outputSize);
        EXPECT_EQ(rendered.Width(), c.rendered.Width()) << c.outputSize;
        EXPECT_EQ(rendered.Height(), c.rendered.Height()) << c.outputSize;
    }
}

// The window holds the photo, its preview pyramid and the preview's render: a 16-bit photo
// holds its 8-bit copy for the pyramid beside its deeper picture, and a decoder's memory goes
// before the pyramid is built, so the two are never counted together. The preview renders
// the photo reduced to its size, whatever the photo's.
TEST(RenderWorkNeed, TheWindowHoldsThePhotoItsPyramidAndThePreviewsRender)
{
    const std::uint64_t picture = 6000u * 4000u * 3u;
    // The reduced levels: a quarter, a sixteenth, ... of the 8-bit picture.
    const std::uint64_t levels = picture / 4 + picture / 16;
    RenderWorkNeed::Work preview;
    preview.tileEdge = 1000;
    preview.margin = 20;
    preview.steps = {1.0, 0};
    preview.threads = 2;
    preview.outputSize = 1920;

    const MemoryNeed shown = RenderWorkNeed::ShownOf({6000, 4000, 1, 0}, preview);
    const MemoryNeed deep = RenderWorkNeed::ShownOf({6000, 4000, 2, 0}, preview);
    const MemoryNeed progressive = RenderWorkNeed::ShownOf({6000, 4000, 1, 50 * MiB}, preview);
    // The preview's render is that of the photo reduced to 1920 pixels, not the photo's own.
    const MemoryNeed rendered = RenderWorkNeed::Of({1920, 1280, 1, 0}, preview);

    EXPECT_GE(shown.resident, picture + levels + rendered.resident);
    EXPECT_LT(shown.resident, RenderWorkNeed::Of({6000, 4000, 1, 0}, preview).resident + levels);
    EXPECT_GE(deep.resident, shown.resident + picture + picture);
    EXPECT_GT(progressive.resident, shown.resident);
    EXPECT_LT(progressive.resident, shown.resident + 50 * MiB);
    // The same photo shown at 640 pixels' preview holds no more than at a screen's.
    RenderWorkNeed::Work small = preview;
    small.outputSize = 640;
    EXPECT_LE(RenderWorkNeed::ShownOf({6000, 4000, 1, 0}, small).resident, shown.resident);
}

// What the preview's work holds beside a save of the photo counts only what the save does
// not: the preview renders on the very threads the save renders on, from the allocator's
// arena they share, and their stacks, rows and arena stay once the preview has rendered, so
// the room measured then has them taken and the save's need counts them again. Counted a
// third time, the word that a photo cannot be saved here stood where its save went through.
TEST(RenderWorkNeed, ThePreviewBesideASaveLeavesOutWhatItsThreadsHoldForTheProcess)
{
    const PhotoWorkNeed::Photo photo{6000, 4000, 1, 0};
    const std::uint64_t picture = 6000u * 4000u * 3u;
    const auto previewOn = [](int threads) {
        RenderWorkNeed::Work preview;
        preview.tileEdge = 1000;
        preview.margin = 20;
        preview.steps = {1.0, 0};
        preview.outputSize = 1920;
        preview.threads = threads;
        return preview;
    };
    const MemoryNeed onOne = RenderWorkNeed::PreviewBeside(photo, previewOn(1));
    for (const int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        const RenderWorkNeed::Work preview = previewOn(threads);
        const MemoryNeed beside = RenderWorkNeed::PreviewBeside(photo, preview);
        // A work on no pixels at all: what it reserves, beyond what it touches, is the
        // process's (the threads' stacks, the arena).
        RenderWorkNeed::Work bare;
        bare.threads = threads;
        const MemoryNeed nothing = RenderWorkNeed::Of({0, 0, 1, 0}, bare);
        const MemoryNeed render = RenderWorkNeed::Of(photo, preview);
        EXPECT_EQ(beside.mapped, onOne.mapped);
        EXPECT_EQ(beside.resident, onOne.resident);
        EXPECT_LE(beside.mapped + (nothing.mapped - nothing.resident), render.mapped - picture);
        EXPECT_LT(beside.resident, render.resident - picture);
        // The preview's own render still counts.
        EXPECT_GT(beside.resident, RenderWorkNeed::Of({1920, 1280, 1, 0}, preview).resident / 2);
    }
}
