// Cost of the uninstaller's step in the user's list of shared-component files: a list of N
// files for Ombrel and the same N for another product, so that every one of Ombrel's is
// looked for among the other's and none goes; and a list of 2.5 million entries, past the
// bounds, which is refused as soon as it is read.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "measuring/Measurement.h"

#include "uninstaller/user/SharedComponentList.h"

namespace {

// A settings folder holding the list the lines make; the lines name entry i.
template <typename Line>
void WriteList(const QTemporaryDir& folder, int entries, Line line)
{
    QDir().mkpath(folder.filePath("Brevane"));
    QFile file(folder.filePath("Brevane/Shared Components.conf"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    QByteArray bytes = "[Quindle%203]\n";
    for (int i = 1; i <= entries; ++i) {
        bytes += line(i);
        if (bytes.size() > (1 << 20)) {
            file.write(bytes);
            bytes.clear();
        }
    }
    file.write(bytes);
}

void ProductsSharingEveryFile(benchmark::State& state)
{
    const int files = static_cast<int>(state.range(0));
    QTemporaryDir folder;
    WriteList(folder, 2 * files, [files](int i) {
        const QByteArray product = i <= files ? "Ombrel" : "Vellum";
        const QByteArray number = QByteArray::number((i - 1) % files + 1);
        return product + "\\" + number + "=/opt/vellum/lib/component" + number + ".so\n";
    });
    for (auto _ : state) {
        SharedComponentList list(folder.path());
        if (list.Load() != SharedComponentList::Loaded::Read) {
            state.SkipWithError("the list was not read");
            break;
        }
        list.RemoveProduct("Ombrel", {});
    }
    state.SetItemsProcessed(state.iterations() * 2 * files);
}
MEASURE(ProductsSharingEveryFile)->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);

void ListPastTheBounds(benchmark::State& state)
{
    QTemporaryDir folder;
    WriteList(folder, 2500000, [](int i) { return "Ombrel\\" + QByteArray::number(i) + "=/o/" + QByteArray::number(i) + "\n"; });
    for (auto _ : state) {
        SharedComponentList list(folder.path());
        benchmark::DoNotOptimize(list.Load());
    }
}
MEASURE(ListPastTheBounds)->Unit(benchmark::kMillisecond);

} // namespace

MEASUREMENTS_MAIN()
