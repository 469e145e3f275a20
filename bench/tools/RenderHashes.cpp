// Prints a hash of the full-size render of many settings, so that two builds, two thread
// counts or two tile sizes can be compared byte for byte: a change meant only to make the
// render faster must leave every line as it was.
//
//   bench_RenderHashes [--size WxH] [--variants N] [--threads N] [--speed F] [--deep]
//
// Variant 0 of each film is its busy setting (every step with a size or a random part);
// the others change each ranged number of it, one in two, to a value drawn from the
// parameter's declared range, seeded by the variant's number. --speed sets the "Favor
// Speed Factor" preference that sizes the render tiles (in a settings store of the
// program's own, in a temporary folder); --deep renders 16-bit photos instead of 8-bit.
// Each line: film, variant, result and the FNV-1a hash of the rendered samples.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "BenchScene.h"
#include "filters/CreateFilter.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "parameters/ParameterRegistry.h"
#include "parameters/PreferenceKeys.h"
#include "support/BusyFilmParameters.h"
#include "threads/WorkerPool.h"

namespace {

struct Options
{
    int width = 1500;
    int height = 1000;
    int variants = 16;
    int threads = 0;
    int speed = -1;
    bool deep = false;
};

bool ReadOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--size") == 0 && hasValue)
            std::sscanf(argv[++i], "%dx%d", &options.width, &options.height);
        else if (std::strcmp(argv[i], "--variants") == 0 && hasValue)
            options.variants = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--threads") == 0 && hasValue)
            options.threads = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--speed") == 0 && hasValue)
            options.speed = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--deep") == 0)
            options.deep = true;
        else
            return false;
    }
    return options.width > 0 && options.height > 0;
}

// The bench scene as 8-bit samples, or as 16-bit ones (0..32768) with the fine detail the
// extra bits can carry.
boost::shared_ptr<BVImageBuffer> Photo(const Options& options)
{
    const QImage scene = Scene(options.width, options.height);
    const int bytes = options.deep ? 2 : 1;
    auto photo = boost::make_shared<BVImageBuffer>(0, 0, options.width, options.height, bytes, 3);
    for (int y = 0; y < options.height; ++y) {
        const unsigned char* row = scene.constScanLine(y);
        for (int x = 0; x < options.width * 3; ++x) {
            if (options.deep)
                reinterpret_cast<unsigned short*>(photo->PixelAddress(0, y))[x] =
                    static_cast<unsigned short>(row[x] * 128 + (x * 7 + y * 3) % 128);
            else
                photo->PixelAddress(0, y)[x] = row[x];
        }
    }
    return photo;
}

ParameterMap Busy(const Filter& filter, int film)
{
    ParameterMap defaults;
    filter.GetDefaultParameters(defaults);
    switch (film) {
    case BlackAndWhiteFilterType:
        return BusyBlackAndWhiteParameters(defaults);
    case OmbrelFilterType:
        return BusyProductParameters(defaults);
    default:
        return BusyFilmParameters(defaults);
    }
}

// Every ranged number of the setting, one in two, drawn anew from its declared range.
ParameterMap Varied(ParameterMap parameters, int variant)
{
    std::mt19937 random(static_cast<unsigned>(variant) * 2654435761u);
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    for (const int code : parameters.keys()) {
        const std::optional<ParameterRange> range = registry.Range(code);
        const int type = parameters.value(code).userType();
        if (!range || (type != QMetaType::Int && type != QMetaType::Double) || random() % 2 == 0)
            continue;
        const double value = std::uniform_real_distribution<double>(range->minimum, range->maximum)(random);
        parameters.insert(code, type == QMetaType::Int ? QVariant(static_cast<int>(std::lround(value))) : QVariant(value));
    }
    return parameters;
}

std::uint64_t Fnv1a(const BVImageBuffer& image)
{
    std::uint64_t hash = 14695981039346656037ull;
    const std::size_t rowBytes = static_cast<std::size_t>(image.bounds.Width()) * image.bytesPerPixel;
    for (int y = image.bounds.top; y < image.bounds.bottom; ++y) {
        const unsigned char* byte = image.PixelAddress(image.bounds.left, y);
        for (std::size_t i = 0; i < rowBytes; ++i)
            hash = (hash ^ byte[i]) * 1099511628211ull;
    }
    return hash;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--size WxH] [--variants N] [--threads N] [--speed F] [--deep]\n", argv[0]);
        return 2;
    }
    // A settings store of the program's own, so the speed preference never touches the user's.
    QTemporaryDir settingsFolder;
    qputenv("XDG_CONFIG_HOME", settingsFolder.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("OmbrelRenderHashes"));
    QCoreApplication::setApplicationName(QStringLiteral("OmbrelRenderHashes"));
    if (options.speed >= 0)
        QSettings().setValue(PreferenceKeys::FavorSpeedFactor, options.speed);
    if (options.threads > 0)
        WorkerPool::Shared().SetThreads(options.threads);

    const boost::shared_ptr<BVImageBuffer> photo = Photo(options);
    const PixelLayout rgb{0, 3, false, 1, 1, 3};
    const auto rendered =
        boost::make_shared<BVImageBuffer>(0, 0, options.width, options.height, photo->bytesPerChannel, 3);
    for (const int film : {ColorFilmFilterType, OmbrelFilterType, BlackAndWhiteFilterType}) {
        const boost::shared_ptr<Filter> filter = CreateFilter(film);
        const ParameterMap busy = Busy(*filter, film);
        for (int variant = 0; variant < options.variants; ++variant) {
            const ParameterMap parameters = variant == 0 ? busy : Varied(busy, variant);
            FullSizeRenderRequest request(parameters, rgb);
            request.filter = filter;
            request.filterRect = request.inputBoundsRect = request.imageRect = photo->bounds;
            request.randomSeed = variant + 1;
            request.sourceBuffer = photo;
            request.destinationBuffer = rendered;
            const BVResult result = RenderFullSize(request);
            std::printf("film %d variant %3d result %d hash %016llx\n", film, variant, result.Code(),
                        static_cast<unsigned long long>(Fnv1a(*rendered)));
            std::fflush(stdout);
        }
    }
    return 0;
}
