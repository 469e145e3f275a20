/*
 * Builds three preset strips from the factory settings tree, turns choices and switch positions
 * into signals, and follows parameters changed elsewhere. The constructor makes the widgets, maps
 * each category's presets to rows and loads the neutral parameters that random combinations start
 * from. A row is a place in the strip, a child index a place in the tree's category, and
 * presetOrder turns the first into the second. Choices leave through OnSettingChanged as
 * LoadSetting; parameters come in through SetValueWithKey. Category pointers and child indexes are
 * taken once, so the tree must keep its items in place while the panel is in use.
 */
#include "product/carousels/PartialSettingsThumbnailsWidget.h"

#include <QTreeWidgetItem>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "controls/buttons/myPushButton.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "filters/Filter.h"
#include "parameters/EffectParts.h"
#include "product/carousels/CarouselItemDelegate.h"
#include "product/carousels/LoadFactorySettingInto.h"
#include "product/carousels/PresetOrder.h"
#include "product/carousels/ScalingBackgroundWidget.h"
#include "settings/trees/SettingsTreeWidget.h"

namespace {

// A draw that hits the carousel's chosen preset is repeated at most this often, so that
// the random button usually changes every part of the effect.
constexpr int RedrawsOfTheChosenPreset = 5;

// The factory tree keeps a leaf's file path as its user data.
constexpr int PathRole = Qt::UserRole;

// The strips show one row of presets, a little taller than wide for their captions; the
// cells touch, as the chosen name may reach across its neighbours' cells.
constexpr float ItemSpacing = 0.0f;
constexpr float HeightForWidth = 1.2f;

// Each carousel's buttons: their pictures' tool tips and their places on the panel's
// picture at its design size.
struct CarouselButtons
{
    const char* previousTip;
    const char* nextTip;
    const char* switchTip;
    // Top edges in picture pixels. An arrow at 18 and 48 tall has its centre at 18 + 24 = 42; in
    // each row the switch starts 6 pixels higher than the arrows, so a moved row must keep that
    // difference.
    int arrowsY;
    int switchY;
};
// The arrows are 48 pixels of the picture, so that they stay large enough to hit where the
// smallest camera draws the panel at 0.38, and they share the switch's centre line.
constexpr CarouselButtons Buttons[] = {
    {"Previous film type", "Next film type", "Enable/disable film effects", 18, 12},
    {"Previous mood", "Next mood", "Enable/disable mood effects", 361, 355},
    {"Previous frame", "Next frame", "Enable/disable frame effects", 704, 698},
};
// The three carousels share these left edges. The previous arrow ends at 14 + 48 = 62, which
// leaves 6 pixels before the next arrow at 68.
constexpr int PreviousX = 14;
constexpr int NextX = 68;
constexpr int SwitchX = 299;

// The order lists hold source text only, so the translation is looked up here, at run time.
// QT_TRANSLATE_NOOP must name the same context as the class whose tr is called, or the lookup
// finds nothing and returns the source text.
QStringList Translated(const char* const* names, int count)
{
    QStringList translated;
    for (int i = 0; i < count; ++i)
        translated << PartialSettingsThumbnailsWidget::tr(names[i]);
    return translated;
}

// These names are compared as text with what the tree shows, so they go through Translated before
// PresetOrder gets them together with the category's own names.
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

// Takes the array by reference so that its length comes from the type: FilmOrder gives N = 14, and
// a name added to a list needs no count changed elsewhere.
template <size_t N>
QStringList Translated(const char* const (&names)[N])
{
    return Translated(names, int(N));
}

// The seconds of the program's clock, as the generator's seed.
std::int32_t ClockSeed()
{
    // Keeps the low 32 bits of the 64-bit count, so 2^32 + 5 seconds would give 5. Two panels
    // built within the same second start from the same seed.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Clock::Current().CurrentDateTime().toSecsSinceEpoch()));
}

} // namespace

// In the body, thumbnailFilter names the parameter, which has already been moved from; code that
// needs the filter belongs in a member function such as LoadNeutralParameters, which sees the
// member.
PartialSettingsThumbnailsWidget::PartialSettingsThumbnailsWidget(
    QWidget* parent, int itemSize, SettingsTreeWidget* factoryTree, IHostAdapter* host,
    boost::shared_ptr<Filter> thumbnailFilter, const QString& listStyle, boost::shared_ptr<QImage> normalBackground,
    boost::shared_ptr<QImage> selectedBackground, boost::shared_ptr<QImage> placeholder)
    : QWidget(parent), host(host), thumbnailFilter(std::move(thumbnailFilter)), randomGenerator(ClockSeed()),
      placeholderImage(std::move(placeholder))
{
    const QString titles[] = {tr("Film"), tr("Mood"), tr("Frame")};
    // One index ties together titles, EffectParts, Buttons, the order lists and the handlers
    // below: 0 is Film, 1 Mood, 2 Frame. Reordering one of them alone would connect a strip to
    // another carousel's parameters.
    for (size_t i = 0; i < carousels.size(); ++i) {
        carousels[i].title = titles[i];
        carousels[i].enabledCode = EffectParts[i].switchCode;
        carousels[i].nameCode = EffectParts[i].presetNameCode;
    }
    const QStringList orders[] = {Translated(FilmOrder), Translated(MoodOrder), Translated(FrameOrder)};
    using Change = void (PartialSettingsThumbnailsWidget::*)(int, int);
    using Switch = void (PartialSettingsThumbnailsWidget::*)(bool);
    // The strips' signals carry only a previous and a current index, not their sender, so each
    // carousel gets a slot of its own that adds the entry. The Lens slots serve the carousel
    // titled Mood.
    const Change changes[] = {&PartialSettingsThumbnailsWidget::OnFilmSettingChanged,
                              &PartialSettingsThumbnailsWidget::OnLensSettingChanged,
                              &PartialSettingsThumbnailsWidget::OnFrameSettingChanged};
    const Switch switches[] = {&PartialSettingsThumbnailsWidget::OnFilmSettingStateChanged,
                               &PartialSettingsThumbnailsWidget::OnLensSettingStateChanged,
                               &PartialSettingsThumbnailsWidget::OnFrameSettingStateChanged};
    for (size_t i = 0; i < carousels.size(); ++i) {
        CarouselEntry& entry = carousels[i];
        // The strip and the buttons must exist before the connections below, and SetUpCarousel
        // must run before FillCarousel, which reads the category and presetOrder it sets.
        CreateStrip(entry, itemSize, listStyle, normalBackground, selectedBackground);
        CreateButtons(entry, int(i));
        connect(entry.list, &MultipleThumbnailsWidget::CurrentItemChangedSignal, this, changes[i]);
        connect(entry.enableSwitch, &QAbstractButton::toggled, this, switches[i]);
        // Only a press is a step: the switches also follow loaded and undone parameters.
        connect(entry.enableSwitch, &QAbstractButton::clicked, this, &PartialSettingsThumbnailsWidget::AddUndoStep);
        // Comes after the connections so that the change to checked runs through
        // SetCarouselEnabled. setChecked emits toggled but not clicked, so no undo step is added.
        entry.enableSwitch->setChecked(true);
        connect(entry.previousButton, &QAbstractButton::clicked, entry.list, &MultipleThumbnailsWidget::GotoPreviousImage);
        connect(entry.nextButton, &QAbstractButton::clicked, entry.list, &MultipleThumbnailsWidget::GotoNextImage);
        SetUpCarousel(entry, factoryTree, orders[i]);
        FillCarousel(entry);
    }
    LoadNeutralParameters(factoryTree);
    // Bottom to top: the strips, the picture over them, the buttons.
    background = new ScalingBackgroundWidget(this, QStringLiteral(":/frames/settings.png"));
    // The picture is the newest child and would cover the buttons, so it is first lowered beneath
    // everything; each strip is then put under it. The other way round, lowering the picture last
    // would leave the strips on top of it.
    background->lower();
    for (CarouselEntry& entry : carousels)
        entry.list->stackUnder(background);
}

void PartialSettingsThumbnailsWidget::CreateStrip(CarouselEntry& entry, int itemSize, const QString& listStyle,
                                                  const boost::shared_ptr<QImage>& normalBackground,
                                                  const boost::shared_ptr<QImage>& selectedBackground)
{
    entry.list = new MultipleThumbnailsWidget(this, itemSize, ItemSpacing, Qt::Horizontal, true, HeightForWidth, true);
    entry.list->SetListMode(MultipleThumbnailsWidget::CarouselMode);
    // A size change in one strip refreshes all three, because their previews are rendered from one
    // prepared photo sized after the first strip.
    connect(entry.list, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this,
            &PartialSettingsThumbnailsWidget::MaximumItemSizeChanged);
    if (!listStyle.isEmpty())
        SetListItemStyleSheet(entry.list, listStyle);
    entry.list->SetItemBackgroundImages(normalBackground, selectedBackground);
    entry.list->setFocusPolicy(Qt::NoFocus);
    entry.list->setItemDelegate(new CarouselItemDelegate(entry.list));
}

// The positions are given in design pixels. resizeEvent later scales each button's anchor with the
// picture: at a scale of 0.5 an x of 68 becomes 34.
void PartialSettingsThumbnailsWidget::CreateButtons(CarouselEntry& entry, int carousel)
{
    const CarouselButtons& buttons = Buttons[carousel];
    entry.previousButton = new myPushButton(this, QStringLiteral("settings_left"), QString::fromLatin1(buttons.previousTip),
                                            PreviousX, buttons.arrowsY, false);
    entry.nextButton = new myPushButton(this, QStringLiteral("settings_right"), QString::fromLatin1(buttons.nextTip),
                                        NextX, buttons.arrowsY, false);
    entry.enableSwitch = new myPushButton(this, QStringLiteral("setting_switch"), QString::fromLatin1(buttons.switchTip),
                                          SwitchX, buttons.switchY, true);
}

// Without a tree or a matching category the entry keeps a null category and an empty presetOrder.
// The other methods test for this before they use a child, so the carousel stays empty but its
// switch still works.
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
    // Names are collected in child order, without skipping any, so that a position in this list is
    // also the child index that presetOrder stores.
    QStringList presetNames;
    for (int i = 0; i < entry.category->childCount(); ++i)
        presetNames << entry.category->child(i)->text(0);
    entry.presetOrder = PresetOrder(presetNames, orderList);
}

// Layers two sources: the filter's defaults first, then whatever the neutral setting's file stores
// over them, so a parameter missing from the file keeps its default. Without a tree, a neutral
// item or a filter, the map stays empty.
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

// Takes a row, not a child index: with presetOrder {2, 0, 1}, row 0 gives the path of child 2. The
// caller must have checked that the category exists and that row lies within presetOrder.
QString PartialSettingsThumbnailsWidget::PresetPath(const CarouselEntry& entry, int row)
{
    return entry.category->child(entry.presetOrder[row])->data(0, PathRole).toString();
}

ParameterMap PartialSettingsThumbnailsWidget::GetRandomParameters()
{
    // Works on a copy, since the previews start from the same neutral parameters.
    ParameterMap result = neutralParameters;
    for (const CarouselEntry& entry : carousels) {
        if (!entry.category || entry.presetOrder.isEmpty())
            continue;
        const int count = entry.presetOrder.size();
        // This is -1 when nothing is chosen; no draw can equal that, so the first draw then
        // stands.
        const int chosenRow = entry.list->currentRow();
        // The row indexes presetOrder, so the range must leave out its upper end: 12 presets need
        // rows 0 to 11.
        int row = randomGenerator.NextIntInRange(0, count);
        // The limit lets the loop end for a carousel with a single preset, where each draw hits
        // the chosen one and that preset is used again. With 12 presets and even draws, all six
        // hit it about once in 12^6, or three million, times.
        for (int redraw = 0; redraw < RedrawsOfTheChosenPreset && row == chosenRow; ++redraw)
            row = randomGenerator.NextIntInRange(0, count);
        LoadFactorySettingInto(PresetPath(entry, row), result);
        // Written after the load so that the switch wins over an on/off value the preset may
        // store.
        result.insert(entry.enabledCode, entry.enableSwitch->isChecked());
    }
    return result;
}

// Run before the parameters are passed to SetValueWithKey, this lets SelectPresetByName find a
// name the carousel offers, so it need not draw a preset of its own and ask for another load.
bool PartialSettingsThumbnailsWidget::LoadPresetsForUnknownNames(ParameterMap& parameters)
{
    bool loaded = false;
    for (const CarouselEntry& entry : carousels) {
        // The first two tests also protect the rest: PresetPath needs a category, and an empty
        // presetOrder leaves no row to draw.
        if (!entry.category || entry.presetOrder.isEmpty() ||
            PresetNamed(entry, parameters.value(entry.nameCode).toString()) >= 0)
            continue;
        LoadFactorySettingInto(PresetPath(entry, randomGenerator.NextIntInRange(0, entry.presetOrder.size())),
                               parameters);
        loaded = true;
    }
    return loaded;
}

// Must follow the loading of a setting, as a later load could overwrite these values. Carousels
// without presets are included, since their switches still stand for a parameter.
void PartialSettingsThumbnailsWidget::KeepSwitches(ParameterMap& parameters) const
{
    for (const CarouselEntry& entry : carousels)
        parameters.insert(entry.enabledCode, entry.enableSwitch->isChecked());
}

QTreeWidgetItem* PartialSettingsThumbnailsWidget::ShownPresetBeside(const QTreeWidgetItem* item) const
{
    const CarouselEntry* offering = &carousels[0];
    for (const CarouselEntry& entry : carousels) {
        // A top-level item has a null parent, which would equal the null category of a carousel
        // without presets; testing the category first prevents that false match.
        if (item && entry.category && item->parent() == entry.category)
            offering = &entry;
    }
    const QListWidgetItem* shown = offering->list->currentItem();
    if (!offering->category || !shown)
        return nullptr;
    // The image id is the child index given when the strip was filled. The strip's row would pick
    // another preset wherever presetOrder differs from the tree's order.
    return offering->category->child(MultipleThumbnailsWidget::ImageId(shown));
}

// Only presets the strip shows count: of two listed presets of one name it shows the later.
int PartialSettingsThumbnailsWidget::PresetNamed(const CarouselEntry& entry, const QString& name)
{
    // Returns the child index, not the row: with presetOrder {2, 0, 1}, a match on child 0 returns
    // 0 although it is shown in row 1. The comparison is exact and respects case, unlike the
    // search for the category. An empty presetOrder never touches the category, so a null one is
    // fine here.
    for (const int child : entry.presetOrder) {
        if (entry.category->child(child)->text(0) == name)
            return child;
    }
    return -1;
}

// Incoming values do not circle endlessly: setChecked emits toggled only when the state changes,
// so a value echoed back through ValueChanged stops here. A name is selected without announcing,
// because the parameters that carried it already hold that preset.
void PartialSettingsThumbnailsWidget::SetValueWithKey(int code, QVariant value)
{
    for (CarouselEntry& entry : carousels) {
        if (code == entry.enabledCode)
            entry.enableSwitch->setChecked(value.toBool());
        else if (code == entry.nameCode)
            SelectPresetByName(entry, value.toString(), false);
    }
}

void PartialSettingsThumbnailsWidget::OnFilmSettingStateChanged(bool on)
{
    SetCarouselEnabled(carousels[0], on);
}

void PartialSettingsThumbnailsWidget::OnLensSettingStateChanged(bool on)
{
    SetCarouselEnabled(carousels[1], on);
}

void PartialSettingsThumbnailsWidget::OnFrameSettingStateChanged(bool on)
{
    SetCarouselEnabled(carousels[2], on);
}

// A switched-off carousel keeps its presets and its choice; only the user cannot move it.
void PartialSettingsThumbnailsWidget::SetCarouselEnabled(CarouselEntry& entry, bool enabled)
{
    // The switch itself is left enabled, or the user could not turn the carousel on again.
    // ValueChanged goes out for presses and for changes made through SetValueWithKey alike.
    entry.list->setEnabled(enabled);
    entry.nextButton->setEnabled(enabled);
    entry.previousButton->setEnabled(enabled);
    emit ValueChanged(entry.enabledCode, enabled);
}

void PartialSettingsThumbnailsWidget::OnFilmSettingChanged(int previous, int current)
{
    OnSettingChanged(carousels[0], previous, current);
}

void PartialSettingsThumbnailsWidget::OnLensSettingChanged(int previous, int current)
{
    OnSettingChanged(carousels[1], previous, current);
}

void PartialSettingsThumbnailsWidget::OnFrameSettingChanged(int previous, int current)
{
    OnSettingChanged(carousels[2], previous, current);
}

// Both numbers are child indexes, as the strip reports image ids. A move from 3 to -1 emits
// LoadSetting with null, while a report of 3 to 3 emits nothing, so the preset is not loaded
// twice.
void PartialSettingsThumbnailsWidget::OnSettingChanged(const CarouselEntry& entry, int previous, int current)
{
    if (!entry.category || previous == current)
        return;
    const bool valid = current >= 0 && current < entry.category->childCount();
    emit LoadSetting(valid ? entry.category->child(current) : nullptr);
}

// Goes from name to child index to row. The early return also guarantees that the random draw
// below has at least one child to choose from.
void PartialSettingsThumbnailsWidget::SelectPresetByName(CarouselEntry& entry, const QString& name, bool announce)
{
    if (!entry.category || entry.category->childCount() == 0)
        return;
    int chosen = PresetNamed(entry, name);
    if (chosen < 0) {
        // A name the carousel does not offer (a preset removed since, or another filter's):
        // the carousel shows one of its own instead, and that is what gets loaded.
        chosen = randomGenerator.NextIntInRange(0, entry.category->childCount());
        announce = true;
    }
    // Turns the child index back into a row: with presetOrder {2, 0, 1}, child 0 is row 1. A child
    // that presetOrder does not list gives -1, and the strip's choice then stays as it was.
    const int row = int(entry.presetOrder.indexOf(chosen));
    if (row < 0)
        return;
    // The strip announces a move only when a preset was chosen before.
    entry.list->SelectRow(row, QItemSelectionModel::ClearAndSelect, announce, true,
                          false);
}
