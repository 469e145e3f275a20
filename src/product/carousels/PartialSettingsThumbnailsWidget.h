#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>
#include <boost/shared_ptr.hpp>

#include "imaging/RandomNumberGenerator.h"
#include "parameters/ParameterMap.h"

class Filter;
class IHostAdapter;
class QTreeWidgetItem;
class SettingsTreeWidget;

// The product window's three preset carousels, "Film", "Mood" and "Frame". Each offers the
// factory settings of one category of the hidden factory settings tree: partial settings
// that store only their part of the effect and their carousel's name parameter. The panel
// never writes the current parameters: it asks the window to load a preset (LoadSetting),
// reports its on/off switches (ValueChanged) and follows the current parameters through
// SetValueWithKey. It also draws random preset combinations for the window.
//
// This is the part of the panel the product window relies on: the carousels' presets, their
// chosen preset and switch state, and the random combinations. The strips that show the
// presets with their previews, the arrows, the switches and the panel's picture replace
// it, keeping this interface. GUI thread only.
class PartialSettingsThumbnailsWidget : public QWidget
{
    Q_OBJECT

public:
    // itemSize, listStyle and the three pictures dress the strips; factoryTree lists the
    // presets (read once, here); thumbnailFilter renders their previews. The random
    // generator is seeded from the program's clock.
    PartialSettingsThumbnailsWidget(QWidget* parent, int itemSize, SettingsTreeWidget* factoryTree,
                                    IHostAdapter* host, boost::shared_ptr<Filter> thumbnailFilter,
                                    const QString& listStyle, boost::shared_ptr<QImage> normalBackground,
                                    boost::shared_ptr<QImage> selectedBackground,
                                    boost::shared_ptr<QImage> placeholder);

    // The neutral parameters with one random preset of each carousel loaded over them, in
    // the order Film, Mood, Frame (a later preset wins a parameter two of them store), each
    // carousel's on/off parameter set to its switch. A draw that hits the carousel's chosen
    // preset is repeated, at most five more times. Carousels without presets are left out.
    ParameterMap GetRandomParameters();
    // The presets' previews are drawn again from the current photo.
    void RefreshThumbnails();
    // Renders one pending preview; false when none was pending.
    bool RenderNextThumbnail();

signals:
    // Load this preset (null when the choice names no preset).
    void LoadSetting(QTreeWidgetItem* item);
    // A switch turned its part of the effect on or off.
    void ValueChanged(int code, QVariant value);

public slots:
    // The switches follow 'CBfi', 'CBln' and 'CBfr', the chosen presets 'PSfi', 'PSln' and
    // 'PSfr'; other codes are ignored.
    void SetValueWithKey(int code, QVariant value);

private:
    struct CarouselEntry
    {
        QString title;
        int enabledCode = 0;
        int nameCode = 0;
        // The factory tree's category of this carousel; null when it has none.
        QTreeWidgetItem* category = nullptr;
        // Row r shows the category's child presetOrder[r].
        QList<int> presetOrder;
        // The row of the chosen preset; -1 until one is chosen.
        int currentRow = -1;
        bool enabled = true;
    };

    void SetUpCarousel(CarouselEntry& entry, SettingsTreeWidget* factoryTree, const QStringList& orderList);
    void LoadNeutralParameters(SettingsTreeWidget* factoryTree);
    void SetCarouselEnabled(CarouselEntry& entry, bool enabled);
    // Chooses the preset of that name, or a random one when the carousel has none of that
    // name; a random choice replacing an earlier one is loaded.
    void SelectPresetByName(CarouselEntry& entry, const QString& name, bool announce);
    // The chosen row moved; loads the new preset when asked and a preset was chosen before.
    void SelectRow(CarouselEntry& entry, int row, bool announce);
    static QString PresetPath(const CarouselEntry& entry, int row);

    std::array<CarouselEntry, 3> carousels;
    IHostAdapter* host;
    boost::shared_ptr<Filter> thumbnailFilter;
    ParameterMap neutralParameters;
    RandomNumberGenerator randomGenerator;
    boost::shared_ptr<QImage> placeholderImage;
};
