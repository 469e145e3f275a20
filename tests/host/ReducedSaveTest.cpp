#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <boost/make_shared.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "filters/CreateFilter.h"
#include "filters/SettingXml.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/io/ImageIO.h"
#include "imaging/model/BVImageBuffer.h"
#include "imaging/resample/ResizeImage.h"
#include "imaging/resample/ResizeMethod.h"
#include "output/batch/RenderAndSaveToDisk.h"
#include "output/batch/RenderAndSaveToDiskDelegate.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "output/render/RenderWorkNeed.h"
#include "parameters/ParameterCodes.h"
#include "render/layers/LoadTextureImageInternal.h"
#include "render/layers/TexturesFolder.h"
#include "support/BusyFilmParameters.h"
#include "support/RoomForTest.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestForeignPictures.h"
#include "support/TestImageFiles.h"
#include "support/TestPngFiles.h"

namespace {

// The photo: a flat dark left half and a flat mid-grey right half, where grain and dust
// show as the spread of otherwise equal pixels.
constexpr int PhotoWidth = 1600;
constexpr int PhotoHeight = 1200;
constexpr unsigned DarkColour[3] = {28, 30, 34};
constexpr unsigned MidColour[3] = {130, 124, 116};

void WriteTwoToneTiff(const QString& path)
{
    TestTiffOptions options;
    options.width = PhotoWidth;
    options.height = PhotoHeight;
    options.compression = 5;
    options.rowsPerStrip = 64;
    options.samples.reserve(static_cast<std::size_t>(PhotoWidth) * PhotoHeight * 3);
    for (int y = 0; y < PhotoHeight; ++y)
        for (int x = 0; x < PhotoWidth; ++x)
            for (int channel = 0; channel < 3; ++channel)
                options.samples.push_back(x < PhotoWidth / 2 ? DarkColour[channel] : MidColour[channel]);
    WriteTestTiff(path, options);
}

QString DataFolder()
{
    return QStringLiteral(OMBREL_SOURCE_DATA_DIR);
}

// Keeps the rendered picture instead of writing it.
class KeepingDelegate : public RenderAndSaveToDiskDelegate
{
public:
    explicit KeepingDelegate(int outputSize) : RenderAndSaveToDiskDelegate(nullptr, QString(), QString()), size(outputSize)
    {
    }

    int GetOutputSize() override { return size; }
    SaveOutcome SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result, QString&) override
    {
        this->result = result;
        picture = rendered;
        return SaveOutcome::Failed;
    }

    BVResult result = BVResult::Failed;
    boost::shared_ptr<BVImageBuffer> picture;

private:
    int size;
};

// A region of the picture in fractions of its width and height, so that it names the
// same part of the photo at every size.
struct Region
{
    const char* name;
    double left, top, right, bottom;
};

// Inside the flat halves, clear of the frame and the vignette's strongest falloff; and
// the band along the top and bottom edges, where frames and leaks lie.
constexpr Region DarkArea = {"dark", 0.15, 0.30, 0.40, 0.70};
constexpr Region MidArea = {"mid", 0.60, 0.30, 0.85, 0.70};
constexpr Region TopEdge = {"top edge", 0.0, 0.0, 1.0, 0.06};
constexpr Region BottomEdge = {"bottom edge", 0.0, 0.94, 1.0, 1.0};

// Mean and standard deviation of each colour channel over a region.
struct Statistics
{
    double mean[3] = {};
    double deviation[3] = {};
};

Statistics Measure(const BVImageBuffer& picture, const Region& region)
{
    const IntRect& b = picture.bounds;
    const int left = b.left + static_cast<int>(region.left * b.Width());
    const int right = b.left + static_cast<int>(region.right * b.Width());
    const int top = b.top + static_cast<int>(region.top * b.Height());
    const int bottom = b.top + static_cast<int>(region.bottom * b.Height());
    double sum[3] = {};
    double squares[3] = {};
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                const double sample = picture.PixelAddress(x, y)[channel];
                sum[channel] += sample;
                squares[channel] += sample * sample;
            }
    const double count = static_cast<double>(right - left) * (bottom - top);
    Statistics statistics;
    for (int channel = 0; channel < 3; ++channel) {
        statistics.mean[channel] = sum[channel] / count;
        statistics.deviation[channel] =
            std::sqrt(std::max(0.0, squares[channel] / count - statistics.mean[channel] * statistics.mean[channel]));
    }
    return statistics;
}

class ReducedSaveTest : public ::testing::Test
{
protected:
    static constexpr int Seed = 7;

    void SetUp() override
    {
        SetSharedDataFolderQuery(&DataFolder);
        photo = QDir(folder.path()).filePath("twotone.tif");
        WriteTwoToneTiff(photo);
        host.AddFiles({photo});
        id = host.GetImageIds().value(0);
    }
    void TearDown() override { SetSharedDataFolderQuery(nullptr); }

    // The photo rendered with the setting through the batch path at an output size.
    boost::shared_ptr<BVImageBuffer> Save(const ParameterMap& parameters, int outputSize)
    {
        ImageRecord record = host.GetImageRecord(id);
        record.parameters = parameters;
        record.randomSeed = Seed;
        host.SetImageRecord(id, record);
        KeepingDelegate delegate(outputSize);
        EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, {id}, OmbrelFilterType), BVResult::Success);
        return delegate.picture;
    }

    // The full-size picture reduced to the size of another by the batch's own resampler.
    boost::shared_ptr<BVImageBuffer> ReducedLike(const boost::shared_ptr<BVImageBuffer>& full,
                                                 const BVImageBuffer& like)
    {
        const IntRect& b = like.bounds;
        auto reduced = boost::make_shared<BVImageBuffer>(b.left, b.top, b.right, b.bottom, full->bytesPerChannel,
                                                         full->channels);
        const PixelLayout layout = host.GetPixelLayout(full);
        ImageResize::ResizeImage(*reduced, layout, *full, layout, full->bounds, b, ResizeMethod::LanczosLobe);
        return reduced;
    }

    // The photo as a reduced preview shows it at the size of another picture: the whole
    // photo rendered at that scale, its effects sized on the whole photo.
    boost::shared_ptr<BVImageBuffer> PreviewLike(const ParameterMap& parameters, const BVImageBuffer& like)
    {
        ImageIO file;
        file.Load(photo);
        const IntRect whole = file.pixels->bounds;
        FullSizeRenderRequest request(parameters, host.GetPixelLayout(file.pixels));
        request.filter = CreateFilter(OmbrelFilterType);
        request.scale = static_cast<double>(like.bounds.Width()) / whole.Width();
        request.filterRect = request.inputBoundsRect = request.imageRect = whole;
        request.randomSeed = Seed;
        request.fullIntensity = host.IsFlag27();
        request.sourceBuffer = file.pixels;
        const IntRect& b = like.bounds;
        request.destinationBuffer = boost::make_shared<BVImageBuffer>(b.left, b.top, b.right, b.bottom,
                                                                      like.bytesPerChannel, like.channels);
        EXPECT_EQ(RenderFullSize(request), BVResult::Success);
        return request.destinationBuffer;
    }

    SettingsSandbox settings;
    TempFolder folder;
    StandaloneHostAdapter host;
    QString photo;
    int id = 0;
};

ParameterMap Defaults()
{
    ParameterMap parameters;
    CreateFilter(OmbrelFilterType)->GetDefaultParameters(parameters);
    return parameters;
}

ParameterMap GrainOnly()
{
    ParameterMap parameters = Defaults();
    parameters.insert(ParameterCodes::GrainStrength, 80.0);
    return parameters;
}

// A factory setting over the defaults, as the camera applies one.
ParameterMap FactorySetting(const char* file)
{
    ParameterMap parameters = Defaults();
    EXPECT_TRUE(SettingXml::ReadFile(DataFolder() + "/ColorFilm/" + file, parameters)) << file;
    return parameters;
}

void ExpectNear(const Statistics& got, const Statistics& want, double meanTolerance, double deviationTolerance)
{
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(testing::Message() << "channel " << channel);
        EXPECT_NEAR(got.mean[channel], want.mean[channel], meanTolerance);
        if (deviationTolerance > 0.0) {
            EXPECT_NEAR(got.deviation[channel], want.deviation[channel], deviationTolerance);
        }
    }
}

// A Medium or Small save shows what the preview shows at that size: the same grain, dust
// and scratches (the spread of the flat areas), the same tints (their means) and the same
// frame and leaks along the edges; and its tints, frame and leaks are those of the
// full-size save reduced to the same size.
//
// Tolerances, from measurements on this photo: a save and the preview agree to 0.01 (only
// the filters that reduce their sources differ, which flat areas do not show); a save and
// the reduced full-size save differ by at most 1.0 in a mean and 0.8 in a deviation along
// the edges. A save whose effects were sized on the small picture had grain and scratches
// up to 2.5 times the preview's (deviations off by up to 7). Within the flat areas the
// deviations of any reduced render, the preview's as much as a save's, differ from those of
// the reduced full-size save by a factor of up to 1.9, as the renderer draws grain and
// scratches finer than a pixel: they are not compared there.
TEST_F(ReducedSaveTest, AReducedSaveShowsWhatThePreviewAndTheFullSizeSaveShow)
{
    const struct
    {
        const char* name;
        ParameterMap parameters;
    } settingsToTry[] = {
        {"grain", GrainOnly()},
        {"grain, dust, scratches, vignette, blur, halation", BusyFilmParameters(Defaults())},
        {"gritty mood", FactorySetting("Mood_Gritty.f1s")},
        {"light leak mood", FactorySetting("Mood_Light_Leak.f1s")},
        {"burnt frame", FactorySetting("Frame_Burn.f1s")},
    };
    const struct
    {
        Region region;
        bool compareFullSizeDeviation;
    } regions[] = {{DarkArea, false}, {MidArea, false}, {TopEdge, true}, {BottomEdge, true}};
    for (const auto& setting : settingsToTry) {
        const boost::shared_ptr<BVImageBuffer> full = Save(setting.parameters, 0);
        ASSERT_TRUE(full);
        for (const int size : {640, 320}) {
            const boost::shared_ptr<BVImageBuffer> saved = Save(setting.parameters, size);
            ASSERT_TRUE(saved);
            ASSERT_EQ(std::max(saved->bounds.Width(), saved->bounds.Height()), size);
            const boost::shared_ptr<BVImageBuffer> preview = PreviewLike(setting.parameters, *saved);
            const boost::shared_ptr<BVImageBuffer> reducedFull = ReducedLike(full, *saved);
            for (const auto& r : regions) {
                SCOPED_TRACE(testing::Message() << setting.name << ", size " << size << ", " << r.region.name);
                const Statistics got = Measure(*saved, r.region);
                {
                    SCOPED_TRACE("against the preview");
                    ExpectNear(got, Measure(*preview, r.region), 0.3, 0.3);
                }
                {
                    SCOPED_TRACE("against the reduced full-size save");
                    ExpectNear(got, Measure(*reducedFull, r.region), 1.5, r.compareFullSizeDeviation ? 1.0 : 0.0);
                }
            }
        }
    }
}

// A flat grey TIFF of width x height in folder, added to host with the parameters; its id.
int AddFlatPhoto(StandaloneHostAdapter& host, const TempFolder& folder, int width, int height,
                 const ParameterMap& parameters)
{
    TestTiffOptions options;
    options.width = width;
    options.height = height;
    options.samples.assign(static_cast<std::size_t>(width) * height * 3, 120);
    const QString photo = folder.filePath("flat.tif");
    WriteTestTiff(photo, options);
    host.AddFiles({photo});
    const int id = host.GetImageIds().value(0);
    ImageRecord record = host.GetImageRecord(id);
    record.parameters = parameters;
    host.SetImageRecord(id, record);
    return id;
}

// A photo far narrower than the output size asks for still has a picture: a side it
// reduces to less than a pixel keeps one, whatever its render then draws there.
TEST(ReducedNarrowPhoto, KeepsAPixelOnEachSide)
{
    SetSharedDataFolderQuery(&DataFolder);
    const struct
    {
        int width, height, reducedWidth, reducedHeight;
    } cases[] = {{65500, 1, 1600, 1}, {1, 65500, 1, 1600}, {65500, 2, 1600, 1}, {3, 20000, 1, 1600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        TempFolder folder;
        StandaloneHostAdapter host;
        const int id = AddFlatPhoto(host, folder, c.width, c.height, BusyFilmParameters(Defaults()));
        KeepingDelegate delegate(1600);
        EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, {id}, OmbrelFilterType), BVResult::Success);
        ASSERT_TRUE(delegate.picture);
        EXPECT_EQ(delegate.picture->bounds, IntRect(0, 0, c.reducedWidth, c.reducedHeight));
    }
    SetSharedDataFolderQuery(nullptr);
}

// A batch's delegate that keeps the lines the batch ended with.
struct ReportingDelegate : RenderAndSaveToDiskDelegate
{
    explicit ReportingDelegate(const QString& folder) : RenderAndSaveToDiskDelegate(nullptr, folder, "_saved") {}
    void EndRendering(QString& messages) override { report = messages; }
    QString report;
};

// The defaults with a test JPEG of width x height, written in folder, laid over as a double
// exposure: named by its absolute path, as the user's own photo is.
ParameterMap WithDoubleExposure(const TempFolder& folder, int width, int height)
{
    TestJpegOptions options;
    options.width = width;
    options.height = height;
    WriteTestJpeg(folder.filePath("exposure.jpg"), options);
    ParameterMap parameters = Defaults();
    parameters.insert(ParameterCodes::MultipleExposureLayers,
                      QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(folder.filePath("exposure.jpg")));
    return parameters;
}

// A photo whose setting asks for a layer that cannot be read (a composition over the
// limits, a texture of a kind, size or state that is refused or damaged, a missing file)
// is not saved: the batch's line names the photo, each layer file and why, and the photo
// counts as not written. A composition within them adds no line.
TEST(RefusedLayers, FailThePhotoWithALineNamingTheFileAndWhy)
{
    TempFolder textures;
    static QString sharedData;
    sharedData = textures.path();
    SetSharedDataFolderQuery([] { return sharedData; });
    const auto layers = [](int count) { return QStringLiteral("%1*^*0*^*0*^*frame.png").arg(count); };
    const auto layer = [](const QString& file) { return QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(file); };
    // A texture whose header declares 9000 x 9000 pixels, with coded data enough for them.
    const QString huge = textures.filePath("huge.jpg");
    WritePixelBombJpeg(huge, 9000, 9000);
    // A photo whose JPEG holds more segments than any camera writes, however it is named.
    WriteTestJpeg(textures.filePath("sound.jpg"), TestJpegOptions());
    const QByteArray sound = ReadFileBytes(textures.filePath("sound.jpg"));
    const QString comments =
        textures.writeFile("comments.png", sound.left(2) + JpegComment(0).repeated(2000) + sound.mid(2));
    const QString gif = textures.writeFile("Textures/Frames/screen.gif", ScreenGif(16000, 16000));
    textures.writeFile("Textures/Light Leaks/runs.bmp", RunLengthBmp(8192, 8192));
    WriteTestPng(textures.filePath("Textures/Frames/whole.png"), TestPngOptions());
    const QByteArray whole = ReadFileBytes(textures.filePath("Textures/Frames/whole.png"));
    textures.writeFile("Textures/Frames/cut.png", whole.left(whole.size() / 2));
    const struct
    {
        const char* name;
        int code;
        QString composition;
        const char* line;
    } cases[] = {
        {"17 texture layers", ParameterCodes::TextureAndFrameLayers, layers(17),
         "a list of its layers was left out: it holds 17 layers, more than the 16 a setting may hold"},
        {"1365 exposures", ParameterCodes::MultipleExposureLayers, layers(1365), "it holds 1365 layers"},
        {"a long text", ParameterCodes::LightLeaksLayers, QString(70000, '1'), "longer than the 65536 characters"},
        {"a texture of 81 megapixels", ParameterCodes::MultipleExposureLayers, layer(huge),
         "the texture 'huge.jpg' is 9000 x 9000 pixels, more than the 64 megapixels a texture may have"},
        {"a double exposure of 2000 segments", ParameterCodes::MultipleExposureLayers, layer(comments),
         "the texture 'comments.png' cannot be read: the JPEG file holds more than 1000 segments before its "
         "picture"},
        {"a frame of a GIF's screen", ParameterCodes::TextureAndFrameLayers, layer("Frames/screen.gif"),
         "the texture 'screen.gif' cannot be read: it is a GIF picture, and textures are read from PNG and JPEG "
         "files"},
        {"a double exposure of a GIF's screen", ParameterCodes::MultipleExposureLayers, layer(gif),
         "the texture 'screen.gif' cannot be read: it is a GIF picture"},
        {"a light leak of a BMP's runs", ParameterCodes::LightLeaksLayers, layer("Light Leaks/runs.bmp"),
         "the texture 'runs.bmp' cannot be read: it is a BMP picture"},
        {"a frame cut off half way", ParameterCodes::TextureAndFrameLayers, layer("Frames/cut.png"),
         "the texture 'cut.png' cannot be read: the PNG file ends before its picture does"},
        {"a missing frame", ParameterCodes::TextureAndFrameLayers, layer("Frames/gone.png"),
         "the texture 'Frames/gone.png' cannot be found"},
        {"a sound frame", ParameterCodes::TextureAndFrameLayers, layer("Frames/whole.png"), nullptr},
        {"no layers", ParameterCodes::TextureAndFrameLayers, QStringLiteral("0"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        StandaloneHostAdapter host;
        ParameterMap parameters = Defaults();
        parameters.insert(c.code, c.composition);
        const int id = AddFlatPhoto(host, folder, 64, 48, parameters);
        const QString photo = host.GetImageRecord(id).fileName;
        ReportingDelegate delegate(folder.path());
        const BVResult result = RenderAndSaveToDisk(&host, &delegate, {id}, OmbrelFilterType);
        const bool saved = QFileInfo::exists(delegate.GetOutputFileName(photo));
        if (!c.line) {
            EXPECT_EQ(result, BVResult::Success);
            EXPECT_EQ(delegate.report.toStdString(), "");
            EXPECT_TRUE(saved);
            EXPECT_EQ(delegate.WrittenCount(), 1);
            continue;
        }
        EXPECT_EQ(result, BVResult::Failed);
        EXPECT_FALSE(saved);
        EXPECT_EQ(delegate.WrittenCount(), 0);
        EXPECT_TRUE(delegate.report.startsWith(
            QStringLiteral("Unable to save '%1' with every layer of its setting: ").arg(photo)))
            << delegate.report.toStdString();
        EXPECT_TRUE(delegate.report.contains(QLatin1String(c.line))) << delegate.report.toStdString();
        EXPECT_EQ(delegate.report.count('\n'), 1) << delegate.report.toStdString();
    }
    SetSharedDataFolderQuery(nullptr);
}

// A batch reads each texture once for all its photos, and never on the GUI thread: a
// hostile file takes long to read, and the GUI thread must never wait for a file.
TEST(RefusedLayers, ATextureIsReadOnceForTheBatchAndNeverOnTheGuiThread)
{
    SetSharedDataFolderQuery(&DataFolder);
    TempFolder folder;
    const ParameterMap parameters = WithDoubleExposure(folder, 48, 32);
    StandaloneHostAdapter host;
    for (const char* name : {"a.tif", "b.tif", "c.tif"}) {
        WriteTestTiff(folder.filePath(name), TestTiffOptions());
        host.AddFiles({folder.filePath(name)});
    }
    const QList<int> ids = host.GetImageIds();
    ASSERT_EQ(ids.size(), 3);
    for (const int id : ids) {
        ImageRecord record = host.GetImageRecord(id);
        record.parameters = parameters;
        host.SetImageRecord(id, record);
    }
    const int readsBefore = TextureDecodesOfADeclaredSize();
    KeepingDelegate delegate(0);
    EXPECT_EQ(RenderAndSaveToDisk(&host, &delegate, ids, OmbrelFilterType), BVResult::Success);
    EXPECT_EQ(TextureDecodesOfADeclaredSize() - readsBefore, 1);
    SetSharedDataFolderQuery(nullptr);
}


// What the save of a flat photo of 64 x 48 (AddFlatPhoto) with the parameters is judged to
// touch, and a megabyte for the few kilobytes of strips its decoder holds besides.
std::uint64_t FlatPhotosSaveNeed(const ParameterMap& parameters)
{
    return RenderWorkNeed::ForBatch(CreateFilter(OmbrelFilterType), parameters, 0)({64, 48, 1, 0}).resident
           + 1'000'000;
}

// A setting's texture is judged once, with the photo's save: its need counts what reading
// the texture holds, and the read takes no judgement of its own that could disagree. In a
// memory group that allows the save's need, the photo is saved with its double exposure of
// 24 megapixels, where the texture, counted at four bytes a pixel, was then refused half way
// through the render that the judge had let start; in one that allows the texture's read
// but not the rest of the work beside it, the save is refused in the judge's words before
// anything is decoded, where the judge let it start on a need that left part of the
// texture's read out.
TEST(RefusedLayers, ATextureIsJudgedWithItsPhotosSaveAndReadWithinWhatWasCounted)
{
    SetSharedDataFolderQuery(&DataFolder);
    TempFolder folder;
    const ParameterMap parameters = WithDoubleExposure(folder, 6000, 4000);
    const std::uint64_t need = FlatPhotosSaveNeed(parameters);
    // The decoded texture and a copy of it, three bytes a pixel each.
    const std::uint64_t textureRead = std::uint64_t(6000) * 4000 * 3 * 2;
    const struct
    {
        const char* name;
        std::uint64_t room;
        bool saved;
    } cases[] = {
        {"a group that allows the need", need, true},
        {"a group that allows the texture's read alone", textureRead + 1'000'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder outputs;
        StandaloneHostAdapter host;
        const int id = AddFlatPhoto(host, outputs, 64, 48, parameters);
        const QString photo = host.GetImageRecord(id).fileName;
        ReportingDelegate delegate(outputs.path());
        const int readsBefore = TextureDecodesOfADeclaredSize();
        {
            const RoomForTest room(c.room, PhotoMemoryBudget::Limit::ControlGroup);
            RenderAndSaveToDisk(&host, &delegate, {id}, OmbrelFilterType);
        }
        EXPECT_EQ(QFileInfo::exists(delegate.GetOutputFileName(photo)), c.saved) << delegate.report.toStdString();
        if (c.saved) {
            EXPECT_EQ(delegate.report.toStdString(), "");
            EXPECT_EQ(TextureDecodesOfADeclaredSize() - readsBefore, 1);
            continue;
        }
        EXPECT_TRUE(delegate.report.startsWith(
            QStringLiteral("Unable to save '%1': The photo is 64 x 48 pixels (0 megapixels) and would need about ")
                .arg(photo)))
            << delegate.report.toStdString();
        EXPECT_TRUE(delegate.report.endsWith(QStringLiteral("to render and save it; the control group it runs in "
                                                            "allows it 145 MB more now.\n")))
            << delegate.report.toStdString();
        EXPECT_EQ(TextureDecodesOfADeclaredSize() - readsBefore, 0) << "the texture was read for a refused save";
    }
    SetSharedDataFolderQuery(nullptr);
}


// A memory group's room that shrinks once the program's pictures hold more than they did as
// it was set, as where other programs take memory while the photo's save runs: room until
// the save is judged and granted, shrunk from then on.
class RoomShrinkingOnceGranted
{
public:
    RoomShrinkingOnceGranted(std::uint64_t room, std::uint64_t shrunk)
    {
        Room() = room;
        Shrunk() = shrunk;
        HeldWhenSet() = PhotoMemoryLedger::Process().Held();
        Granted() = false;
        PhotoMemoryBudget::SetRoomQuery(&GroupRoom);
    }
    ~RoomShrinkingOnceGranted() { PhotoMemoryBudget::SetRoomQuery(nullptr); }
    RoomShrinkingOnceGranted(const RoomShrinkingOnceGranted&) = delete;
    RoomShrinkingOnceGranted& operator=(const RoomShrinkingOnceGranted&) = delete;

private:
    static std::uint64_t& Room()
    {
        static std::uint64_t bytes = 0;
        return bytes;
    }
    static std::uint64_t& Shrunk()
    {
        static std::uint64_t bytes = 0;
        return bytes;
    }
    static std::uint64_t& HeldWhenSet()
    {
        static std::uint64_t bytes = 0;
        return bytes;
    }
    static bool& Granted()
    {
        static bool granted = false;
        return granted;
    }
    static PhotoMemoryBudget::Room GroupRoom()
    {
        // Once shrunk, it stays so: what is kept for reuse giving way does not bring it back.
        Granted() = Granted() || PhotoMemoryLedger::Process().Held() > HeldWhenSet();
        return {{std::numeric_limits<std::uint64_t>::max(), PhotoMemoryBudget::Limit::AddressSpace},
                {Granted() ? Shrunk() : Room(), PhotoMemoryBudget::Limit::ControlGroup}};
    }
};

// A save that was judged with its texture and let start reads the texture within what the
// judgement granted for it, whatever the room is by the time the render reads it: the photo
// is saved with its double exposure, byte for byte as where the room never shrank. A render
// that no judgement granted anything for (as the preview's) still asks for the room as it is
// then, and a texture that does not fit is left out in words.
TEST(RefusedLayers, ASavesTextureIsReadWithinWhatItsJudgementGrantedWhateverTheRoomThen)
{
    SetSharedDataFolderQuery(&DataFolder);
    TempFolder folder;
    const ParameterMap parameters = WithDoubleExposure(folder, 1200, 800);
    const std::uint64_t need = FlatPhotosSaveNeed(parameters);
    // Far less than the texture's read, which holds its decoded picture and a copy of it.
    const std::uint64_t shrunk = 1'000'000;

    const auto save = [&](const TempFolder& outputs, ReportingDelegate& delegate, bool shrinking) {
        StandaloneHostAdapter host;
        const int id = AddFlatPhoto(host, outputs, 64, 48, parameters);
        const QString photo = host.GetImageRecord(id).fileName;
        if (shrinking) {
            const RoomShrinkingOnceGranted room(need, shrunk);
            RenderAndSaveToDisk(&host, &delegate, {id}, OmbrelFilterType);
        } else {
            RenderAndSaveToDisk(&host, &delegate, {id}, OmbrelFilterType);
        }
        return delegate.GetOutputFileName(photo);
    };
    QByteArray roomySaved;
    {
        // Gone before the room shrinks, with the texture its render kept.
        TempFolder roomy;
        ReportingDelegate roomyDelegate(roomy.path());
        const QString saved = save(roomy, roomyDelegate, false);
        ASSERT_TRUE(QFileInfo::exists(saved)) << roomyDelegate.report.toStdString();
        roomySaved = ReadFileBytes(saved);
    }
    TempFolder shrinking;
    ReportingDelegate shrinkingDelegate(shrinking.path());
    const QString shrinkingSaved = save(shrinking, shrinkingDelegate, true);
    EXPECT_EQ(shrinkingDelegate.report.toStdString(), "");
    ASSERT_TRUE(QFileInfo::exists(shrinkingSaved));
    EXPECT_TRUE(ReadFileBytes(shrinkingSaved) == roomySaved) << "the saves differ";

    // The same photo rendered with no judgement behind it, once the room has shrunk.
    StandaloneHostAdapter host;
    const int id = AddFlatPhoto(host, folder, 64, 48, parameters);
    ImageIO file;
    file.Load(host.GetImageRecord(id).fileName);
    FullSizeRenderRequest request(parameters, host.GetPixelLayout(file.pixels));
    request.filter = CreateFilter(OmbrelFilterType);
    request.filterRect = request.inputBoundsRect = request.imageRect = file.pixels->bounds;
    request.sourceBuffer = file.pixels;
    request.destinationBuffer = boost::make_shared<BVImageBuffer>(0, 0, 64, 48, 1, 3);
    QStringList leftOut;
    request.leftOut = &leftOut;
    {
        const RoomShrinkingOnceGranted room(shrunk, shrunk);
        EXPECT_EQ(RenderFullSize(request), BVResult::Failed);
    }
    ASSERT_EQ(leftOut.size(), 1);
    EXPECT_TRUE(leftOut.at(0).startsWith(QStringLiteral("the texture 'exposure.jpg' cannot be read: it would need "
                                                        "about ")))
        << leftOut.at(0).toStdString();
    EXPECT_TRUE(leftOut.at(0).endsWith(QStringLiteral("of memory to read; the control group it runs in allows it "
                                                      "1 MB more now")))
        << leftOut.at(0).toStdString();
    SetSharedDataFolderQuery(nullptr);
}

} // namespace
