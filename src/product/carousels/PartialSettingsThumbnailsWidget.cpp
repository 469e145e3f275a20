#include "product/carousels/PartialSettingsThumbnailsWidget.h"

#include <QTreeWidgetItem>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "filters/Filter.h"
#include "parameters/ParameterCodes.h"
#include "product/carousels/LoadFactorySettingInto.h"
#include "product/carousels/PresetOrder.h"
#include "settings/trees/SettingsTreeWidget.h"

namespace {

// A draw that hits the carousel's chosen preset is repeated at most this often, so that
// the random button usually changes every part of the effect.
constexpr int RedrawsOfTheChosenPreset = 5;

// The factory tree keeps a leaf's file path as its user data.
constexpr int PathRole = Qt::UserRole;

QStringList Translated(const char* const* names, int count)
{
    QStringList translated;
    for (int i = 0; i < count; ++i)
        translated << PartialSettingsThumbnailsWidget::tr(names[i]);
    return translated;
}

const char* const FilmOrder[] = {
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Bypass"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Desaturated"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Faded"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Yellowed"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Teal"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Velvet"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Oldachrome"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Flash SX-70"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "2 Strip"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Ultra Contrast"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Emerald"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Overexposed"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Flash Blue"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Inflamed"),
};
const char* const MoodOrder[] = {
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Crisp"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Crunchy"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Fine Grain"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Gritty"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Pushed"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Glamour"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Dreamy"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Cheap Lens"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Plastic Lens"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Light Leak"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Sunburn"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Enlargement"),
};
const char* const FrameOrder[] = {
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Vignette"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Coffee"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Peeled"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Viewfinder"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Dirty"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Film Code"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Grunge"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Telescope"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Portrait"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Negative"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Crumpled"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Scallop"),
    QT_TRANSLATE_NOOP("PartialSettingsThumbnailsWidget", "Burn"),
};

template <size_t N>
QStringList Translated(const char* const (&names)[N])
{
    return Translated(names, int(N));
}

// The seconds of the program's clock, as the generator's seed.
std::int32_t ClockSeed()
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Clock::Current().CurrentDateTime().toSecsSinceEpoch()));
}

} // namespace

PartialSettingsThumbnailsWidget::PartialSettingsThumbnailsWidget(
    QWidget* parent, int, SettingsTreeWidget* factoryTree, IHostAdapter* host, boost::shared_ptr<Filter> thumbnailFilter,
    const QString&, boost::shared_ptr<QImage>, boost::shared_ptr<QImage>, boost::shared_ptr<QImage> placeholder)
    : QWidget(parent), host(host), thumbnailFilter(std::move(thumbnailFilter)), randomGenerator(ClockSeed()),
      placeholderImage(std::move(placeholder))
{
    carousels[0].title = tr("Film");
    carousels[0].enabledCode = ParameterCodes::FilmControlEnabled;
    carousels[0].nameCode = ParameterCodes::FilmPartialSettingName;
    carousels[1].title = tr("Mood");
    carousels[1].enabledCode = ParameterCodes::LensControlEnabled;
    carousels[1].nameCode = ParameterCodes::LensPartialSettingName;
    carousels[2].title = tr("Frame");
    carousels[2].enabledCode = ParameterCodes::FrameControlEnabled;
    carousels[2].nameCode = ParameterCodes::FramePartialSettingName;
    const QStringList orders[] = {Translated(FilmOrder), Translated(MoodOrder), Translated(FrameOrder)};
    for (size_t i = 0; i < carousels.size(); ++i)
        SetUpCarousel(carousels[i], factoryTree, orders[i]);
    LoadNeutralParameters(factoryTree);
}

void PartialSettingsThumbnailsWidget::SetUpCarousel(CarouselEntry& entry, SettingsTreeWidget* factoryTree,
                                                    const QStringList& orderList)
{
    if (!factoryTree)
        return;
    // The first category whose name holds the title, in any case ("Film", "Films", "B Film").
    for (int i = 0; i < factoryTree->topLevelItemCount() && !entry.category; ++i) {
        QTreeWidgetItem* item = factoryTree->topLevelItem(i);
        if (item->text(0).contains(entry.title, Qt::CaseInsensitive))
            entry.category = item;
    }
    if (!entry.category)
        return;
    QStringList presetNames;
    for (int i = 0; i < entry.category->childCount(); ++i)
        presetNames << entry.category->child(i)->text(0);
    entry.presetOrder = PresetOrder(presetNames, orderList);
}

void PartialSettingsThumbnailsWidget::LoadNeutralParameters(SettingsTreeWidget* factoryTree)
{
    const QTreeWidgetItem* neutral =
        factoryTree ? FindSettingItem(factoryTree, BaseGraphicsApplication::NeutralSettingName(),
                                      BaseGraphicsApplication::NeutralSettingCategory())
                    : nullptr;
    if (!neutral || !thumbnailFilter)
        return;
    neutralParameters = ParameterMap();
    thumbnailFilter->GetDefaultParameters(neutralParameters);
    LoadFactorySettingInto(neutral->data(0, PathRole).toString(), neutralParameters);
}

QString PartialSettingsThumbnailsWidget::PresetPath(const CarouselEntry& entry, int row)
{
    return entry.category->child(entry.presetOrder[row])->data(0, PathRole).toString();
}

ParameterMap PartialSettingsThumbnailsWidget::GetRandomParameters()
{
    ParameterMap result = neutralParameters;
    for (const CarouselEntry& entry : carousels) {
        if (!entry.category || entry.presetOrder.isEmpty())
            continue;
        const int count = entry.presetOrder.size();
        int row = randomGenerator.NextIntInRange(0, count);
        for (int redraw = 0; redraw < RedrawsOfTheChosenPreset && row == entry.currentRow; ++redraw)
            row = randomGenerator.NextIntInRange(0, count);
        LoadFactorySettingInto(PresetPath(entry, row), result);
        result.insert(entry.enabledCode, entry.enabled);
    }
    return result;
}

void PartialSettingsThumbnailsWidget::RefreshThumbnails() {}

bool PartialSettingsThumbnailsWidget::RenderNextThumbnail()
{
    return false;
}

void PartialSettingsThumbnailsWidget::SetValueWithKey(int code, QVariant value)
{
    for (CarouselEntry& entry : carousels) {
        if (code == entry.enabledCode)
            SetCarouselEnabled(entry, value.toBool());
        else if (code == entry.nameCode)
            SelectPresetByName(entry, value.toString(), false);
    }
}

void PartialSettingsThumbnailsWidget::SetCarouselEnabled(CarouselEntry& entry, bool enabled)
{
    if (entry.enabled == enabled)
        return;
    entry.enabled = enabled;
    emit ValueChanged(entry.enabledCode, enabled);
}

void PartialSettingsThumbnailsWidget::SelectPresetByName(CarouselEntry& entry, const QString& name, bool announce)
{
    if (!entry.category || entry.category->childCount() == 0)
        return;
    int chosen = -1;
    for (int i = 0; i < entry.category->childCount() && chosen < 0; ++i) {
        if (entry.category->child(i)->text(0) == name)
            chosen = i;
    }
    if (chosen < 0) {
        // A name the carousel does not offer (a preset removed since, or another filter's):
        // the carousel shows one of its own instead, and that is what gets loaded.
        chosen = randomGenerator.NextIntInRange(0, entry.category->childCount());
        announce = true;
    }
    SelectRow(entry, entry.presetOrder.indexOf(chosen), announce);
}

void PartialSettingsThumbnailsWidget::SelectRow(CarouselEntry& entry, int row, bool announce)
{
    if (row < 0 || row == entry.currentRow)
        return;
    const int previous = entry.currentRow;
    entry.currentRow = row;
    if (announce && previous >= 0)
        emit LoadSetting(entry.category->child(entry.presetOrder[row]));
}
