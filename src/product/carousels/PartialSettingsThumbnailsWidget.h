#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>
#include <boost/shared_ptr.hpp>

#include "imaging/model/RandomNumberGenerator.h"
#include "output/host/ImageRecord.h"
#include "parameters/ParameterMap.h"

class Filter;
class IHostAdapter;
class MultipleThumbnailsWidget;
class QTreeWidgetItem;
class ScalingBackgroundWidget;
class SettingsTreeWidget;
class myPushButton;

// The product window's three preset carousels, "Film", "Mood" and "Frame". Each offers the
// factory settings of one category of the hidden factory settings tree: partial settings
// that store only their part of the effect and their carousel's name parameter. The panel
// never writes the current parameters: it asks the window to load a preset (LoadSetting),
// reports its on/off switches (ValueChanged) and follows the current parameters through
// SetValueWithKey. It also draws random preset combinations for the window.
//
// Every preset shows a preview: the current photo with the neutral parameters and that
// preset alone, rendered one at a time from the window's redraw tick. The panel is one
// picture scaled to its size, with the strips showing through its windows and the arrows
// and switches on top. GUI thread only.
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
    // A carousel can only show a preset it offers. For every carousel whose name parameter
    // in parameters names none of its presets (the neutral setting's "Neutral", a preset
    // removed since), a random preset of its own is loaded into parameters, so that what
    // it will show is what the parameters hold. True when any was loaded.
    bool LoadPresetsForUnknownNames(ParameterMap& parameters);
    // Each carousel's on/off parameter set to its switch in parameters: what the user
    // switched off stays off whatever a setting loaded over it stores.
    void KeepSwitches(ParameterMap& parameters) const;
    // The preset shown by the carousel that offers item, or by the film carousel when none
    // does (a setting that is no preset, none at all); null when that carousel shows none.
    QTreeWidgetItem* ShownPresetBeside(const QTreeWidgetItem* item) const;
    // The presets' previews are drawn again from the current photo; without photos every
    // preset shows the placeholder.
    void RefreshThumbnails();
    // Renders one pending preview, taking the carousels in turn (Film, Mood, Frame); false
    // when none was pending.
    bool RenderNextThumbnail();

    static constexpr int CarouselCount = 3;
    // The carousels' strips and buttons, Film, Mood and Frame (the window orders the
    // buttons for the keyboard).
    MultipleThumbnailsWidget* List(int carousel) const { return carousels[carousel].list; }
    myPushButton* EnableSwitch(int carousel) const { return carousels[carousel].enableSwitch; }
    myPushButton* NextButton(int carousel) const { return carousels[carousel].nextButton; }
    myPushButton* PreviousButton(int carousel) const { return carousels[carousel].previousButton; }
    ScalingBackgroundWidget* Background() const { return background; }

signals:
    // Load this preset (null when the choice names no preset).
    void LoadSetting(QTreeWidgetItem* item);
    // A switch turned its part of the effect on or off.
    void ValueChanged(int code, QVariant value);
    // The user pressed a switch: its change is a step of its own for undo.
    void AddUndoStep();

public slots:
    // The switches follow 'CBfi', 'CBln' and 'CBfr', the chosen presets 'PSfi', 'PSln' and
    // 'PSfr'; other codes are ignored.
    void SetValueWithKey(int code, QVariant value);
    // A carousel's chosen preset changed (child indexes of its category).
    void OnFilmSettingChanged(int previous, int current);
    void OnLensSettingChanged(int previous, int current);
    void OnFrameSettingChanged(int previous, int current);
    // The strips' item size changed: every preview is rendered again.
    void MaximumItemSizeChanged(int size);
    void OnFilmSettingStateChanged(bool on);
    void OnLensSettingStateChanged(bool on);
    void OnFrameSettingStateChanged(bool on);

protected:
    // Scales the panel's picture to fit and places the strips and buttons with it.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct CarouselEntry
    {
        QString title;
        int enabledCode = 0;
        int nameCode = 0;
        // The factory tree's category of this carousel; null when it has none.
        QTreeWidgetItem* category = nullptr;
        // Row r shows the category's child presetOrder[r]; each item carries that child
        // index as its image id.
        QList<int> presetOrder;
        MultipleThumbnailsWidget* list = nullptr;
        myPushButton* nextButton = nullptr;
        myPushButton* previousButton = nullptr;
        myPushButton* enableSwitch = nullptr;
    };

    void SetUpCarousel(CarouselEntry& entry, SettingsTreeWidget* factoryTree, const QStringList& orderList);
    void CreateStrip(CarouselEntry& entry, int itemSize, const QString& listStyle,
                     const boost::shared_ptr<QImage>& normalBackground,
                     const boost::shared_ptr<QImage>& selectedBackground);
    void CreateButtons(CarouselEntry& entry, int carousel);
    void LoadNeutralParameters(SettingsTreeWidget* factoryTree);
    void SetCarouselEnabled(CarouselEntry& entry, bool enabled);
    // Chooses the preset of that name, or a random one when the carousel has none of that
    // name; a random choice replacing an earlier one is loaded.
    void SelectPresetByName(CarouselEntry& entry, const QString& name, bool announce);
    // Loads the preset the carousel's strip moved to.
    void OnSettingChanged(const CarouselEntry& entry, int previous, int current);
    static QString PresetPath(const CarouselEntry& entry, int row);
    // The child index of the preset the strip shows under name; -1 when it shows none.
    static int PresetNamed(const CarouselEntry& entry, const QString& name);

    // The previews: every preset with the placeholder (FillCarousel rebuilds the items),
    // and the one preview rendered from the prepared photo.
    void FillCarousel(CarouselEntry& entry);
    void ResetCarouselThumbnails(CarouselEntry& entry);
    boost::shared_ptr<Image<unsigned char>> Placeholder(const CarouselEntry& entry) const;
    void RenderPreview(CarouselEntry& entry, int childIndex);

    std::array<CarouselEntry, CarouselCount> carousels;
    IHostAdapter* host;
    boost::shared_ptr<Filter> thumbnailFilter;
    ParameterMap neutralParameters;
    // The current photo scaled to one preview, prepared on every refresh.
    ImageRecord thumbnailSource;
    RandomNumberGenerator randomGenerator;
    boost::shared_ptr<QImage> placeholderImage;
    // The carousel whose pending preview is rendered next.
    int nextCarouselToRender = 0;
    ScalingBackgroundWidget* background = nullptr;
};
