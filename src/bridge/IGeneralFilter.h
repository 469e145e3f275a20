#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <boost/shared_ptr.hpp>

#include "imaging/model/BVResult.h"
#include "parameters/ParameterMap.h"

// What a host sees of the filter it runs: the filter's constant answers, the current
// parameters as a map and as a setting document, setting loads and the settings folders.
// Objects behind it are made by CreateGeneralFilter and deleted through
// GeneralFilter::DeleteGeneralFilter, never through this interface.
class IGeneralFilter
{
public:
    // Makes the filter's dialog as a child of the host's window, runs it modally and
    // destroys it: 0 accepted, 1 cancelled, -108 out of memory, -1 any other failure.
    virtual BVResult RunFilterDialog() = 0;
    // Renders the host's current photo at full size with the current parameters and hands
    // the tiles to the host, with the whole effect the parameters ask for or not at all: a
    // render that would leave a layer out (a file that cannot be read) fails (-1) before a
    // tile is handed on, and LeftOutOfLastRender says what it would have left out.
    virtual BVResult RenderFullImage() = 0;
    // What the last RenderFullImage would have left out, each a phrase naming the layer's
    // file and why; empty when nothing.
    virtual QStringList LeftOutOfLastRender() = 0;
    // Loads a setting reference or merges a parameter map (GeneralFilter::LoadSettingFile);
    // announces a successful load with newSettingLoaded().
    virtual BVResult LoadSetting(const ParameterMap& setting) = 0;
    // The current parameters without the codes setting files leave out.
    virtual BVResult GetParameters(QMap<int, QVariant>& out) = 0;
    // The current parameters as a setting document, user flags included.
    virtual BVResult WriteSettingString(QString& out) = 0;
    // Parses a setting document into out; the parser's own outcome is not reported.
    virtual BVResult ReadSettingString(ParameterMap& out, const QString& text) = 0;
    virtual QString GetFilterDisplayName() = 0;
    virtual QString GetProductKey() = 0;
    // The folders of factory and user settings, without the filter's class name; empty
    // when missing (the user folder is made when it can be).
    virtual QString GetFactorySettingsFolder() = 0;
    virtual QString GetUserSettingsFolder() = 0;
    // The filter's answers, passed on.
    virtual bool IsFlag1() = 0;
    virtual bool IsFlag4() = 0;
    virtual bool IsFlag5() = 0;
    virtual bool IsFlag6() = 0;
    virtual boost::shared_ptr<void> GetPreviewHint() = 0;
    virtual bool IsFlag3() = 0;
    virtual bool IsFlag2() = 0;
    virtual int SupportsNewLayerOutput() = 0;

protected:
    ~IGeneralFilter() = default;
};

Q_DECLARE_INTERFACE(IGeneralFilter, "IGeneralFilter")
