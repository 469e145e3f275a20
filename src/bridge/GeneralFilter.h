#pragma once

#include <QObject>

#include "bridge/IGeneralFilter.h"
#include "filters/Filter.h"

class IHostAdapter;

// Binds a host to one filter for a run of the program. It owns the filter and the
// current parameter map that every control, preview and thumbnail works on, keeps the
// host, loads settings into the current map and publishes itself as CurrentGeneralFilter,
// through which the rest of the program reaches all three.
class GeneralFilter : public QObject, public IGeneralFilter
{
    Q_OBJECT
    Q_INTERFACES(IGeneralFilter)

public:
    // Registers the filter window's images, publishes the object, installs the host's
    // colour conversion and the shared data folder, makes the filter of filterType and
    // fills the current map with every default.
    // Throws std::invalid_argument for a type the filter factory does not make, and
    // std::bad_alloc.
    GeneralFilter(IHostAdapter* host, int filterType);
    ~GeneralFilter() override;

    // The deleter a host gives the shared pointer it keeps the interface in.
    static void DeleteGeneralFilter(IGeneralFilter* generalFilter);

    // A map of exactly four entries among which "Setting Category", "Setting Name" and
    // "Is a User Setting" names a setting file, whose parameters are read over the map's
    // own; any other map is taken as parameters. The entries are then written into the
    // current map; its other entries keep their values. -1 when a named file cannot be
    // read, and the current map is left as it was.
    virtual BVResult LoadSettingFile(const ParameterMap& settingOrParameters);

    BVResult RunFilterDialog() override;
    BVResult RenderFullImage() override;
    QStringList LeftOutOfLastRender() override { return leftOutOfLastRender; }
    BVResult LoadSetting(const ParameterMap& setting) override;
    BVResult GetParameters(QMap<int, QVariant>& out) override;
    BVResult WriteSettingString(QString& out) override;
    BVResult ReadSettingString(ParameterMap& out, const QString& text) override;
    QString GetFilterDisplayName() override;
    QString GetProductKey() override;
    QString GetFactorySettingsFolder() override;
    QString GetUserSettingsFolder() override;
    bool IsFlag1() override { return filter->IsFlag1(); }
    bool IsFlag4() override { return filter->IsFlag4(); }
    bool IsFlag5() override { return filter->IsFlag5(); }
    bool IsFlag6() override { return filter->IsFlag6(); }
    boost::shared_ptr<void> GetPreviewHint() override { return filter->GetPreviewHint(); }
    bool IsFlag3() override { return filter->IsFlag3(); }
    bool IsFlag2() override { return filter->IsFlag2(); }
    int SupportsNewLayerOutput() override { return filter->SupportsNewLayerOutput(); }

    boost::shared_ptr<Filter> filter;
    // The current map.
    ParameterMap currentParameters;
    // Not owned: the host outlives the bridge.
    IHostAdapter* host = nullptr;

signals:
    void newSettingLoaded();

private:
    void MergeIntoCurrentParameters(const ParameterMap& parameters);

    QStringList leftOutOfLastRender;
};

// The one live bridge, or null.
extern GeneralFilter* CurrentGeneralFilter;
// The live bridge's host; null while no bridge lives.
IHostAdapter* CurrentHost();

// The colour converter the bridge installs: hands a conversion to the current bridge's
// host. Leaves the output alone while no bridge lives.
void ForwardColorConversionToHost(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4]);
