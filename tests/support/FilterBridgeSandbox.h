#pragma once

#include <QDir>
#include <QStringList>
#include <boost/shared_ptr.hpp>
#include <stdexcept>

#include "bridge/CreateGeneralFilter.h"
#include "bridge/GeneralFilter.h"
#include "filters/SettingXml.h"
#include "host/StandaloneHostAdapter.h"
#include "parameters/ParameterCodes.h"
#include "support/RecordingDialogService.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"

// One filter run as the program makes it, for widget tests: a private settings store and
// private data folders (user settings, shared factory settings), message boxes recorded,
// the message service on a local port where nothing answers, the stand-alone host with photos written at test time, and a live filter bridge.
// Header-only: only the GUI test programs include it.
class FilterBridgeSandbox
{
public:
    explicit FilterBridgeSandbox(int filterType, StandaloneHostAdapter* host = nullptr)
        : host(host ? host : &ownHost)
    {
        qputenv("XDG_DATA_HOME", folders.filePath("user").toUtf8());
        qputenv("XDG_DATA_DIRS", folders.filePath("shared").toUtf8());
        // The film windows ask the maker's message service as they open: never the real one.
        settings.Set(QStringLiteral("Product/Message Service Base"), QStringLiteral("http://127.0.0.1:9"));
        bridge.reset(CreateGeneralFilter(this->host, filterType), GeneralFilter::DeleteGeneralFilter);
        if (!bridge)
            throw std::runtime_error("no filter bridge");
    }

    GeneralFilter& Bridge() const { return dynamic_cast<GeneralFilter&>(*bridge); }
    ParameterMap& Current() const { return Bridge().currentParameters; }

    // The filter's folder of factory settings, made when missing.
    QString FactoryFolder() const
    {
        const QString folder = folders.filePath("shared/Caskel/Ombrel/") + Bridge().filter->ClassName();
        QDir().mkpath(folder);
        return folder;
    }

    // Writes a factory setting holding parameters (besides its name and category).
    void WriteFactorySetting(const QString& category, const QString& name, ParameterMap parameters) const
    {
        parameters.insert(ParameterCodes::SettingNames, QVariantMap{{"en_US", name}});
        parameters.insert(ParameterCodes::SettingCategories, QVariantMap{{"en_US", category}});
        const QString path = FactoryFolder() + '/' + (category.isEmpty() ? name : category + "__" + name) + ".f1s";
        if (!SettingXml::WriteFile(path, parameters, Bridge().filter->ClassName()))
            throw std::runtime_error("cannot write a factory setting");
    }

    // Small JPEG photos, added to the host; their image ids come back.
    QList<int> AddPhotos(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths << folders.filePath(QStringLiteral("photo%1.jpg").arg(photoCount++));
            WriteTestJpeg(paths.last(), TestJpegOptions{});
        }
        const QList<int> before = host->GetImageIds();
        host->AddFiles(paths);
        QList<int> added = host->GetImageIds();
        for (int id : before)
            added.removeAll(id);
        return added;
    }

    SettingsSandbox settings;
    TempFolder folders;
    RecordingDialogService dialogs;
    StandaloneHostAdapter ownHost;
    StandaloneHostAdapter* host;
    boost::shared_ptr<IGeneralFilter> bridge;

private:
    int photoCount = 0;
};
