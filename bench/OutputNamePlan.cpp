// How long planning the output names of a batch takes when every photo has the same name
// (IMG_0001.JPG from as many camera folders), saved into one folder: each needs the next
// free number. The plan runs on the window's thread before the first photo renders.
#include "measuring/Measurement.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "output/batch/OutputNamePlan.h"

namespace {

void SameNamedPhotos(benchmark::State& state)
{
    QTemporaryDir out;
    const OpenFolder folder(out.path());
    const OutputNamePlan::PlaceOf placeOf = [folder](const QString& input, int number) {
        return OutputPlace(folder, QFileInfo(input).completeBaseName() + "-Ombrel"
                                       + (number > 1 ? QString(" (%1)").arg(number) : QString()) + ".JPG");
    };
    QStringList batch;
    for (int i = 0; i < state.range(0); ++i)
        batch << QString("/photos/%1/IMG_0001.JPG").arg(i);
    for (auto _ : state) {
        const OutputNamePlan plan(batch, placeOf);
        benchmark::DoNotOptimize(plan.Size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

MEASURE(SameNamedPhotos)->Arg(100)->Arg(999)->Unit(benchmark::kMillisecond);

MEASUREMENTS_MAIN()
