#include "bridge/GeneralFilter.h"

#include <QDir>
#include <QStringList>
#include <QVariantMap>
#include <new>
#include <stdexcept>

#include "application/BaseGraphicsApplication.h"
#include "bridge/CreateFilterDialog.h"
#include "bridge/FilterWindowResources.h"
#include "filters/CreateFilter.h"
#include "filters/SettingFilePath.h"
#include "filters/SettingXml.h"
#include "imaging/color/ColorConverter.h"
#include "imaging/model/IntRect.h"
#include "imaging/model/PixelLayout.h"
#include "output/host/IHostAdapter.h"
#include "output/render/FullSizeRenderRequest.h"
#include "output/render/RenderFullSize.h"
#include "parameters/ParameterCodes.h"
#include "parameters/ParameterRegistry.h"
#include "render/layers/TexturesFolder.h"

GeneralFilter* CurrentGeneralFilter = nullptr;

namespace {

// The program's sub-folder of an application data folder; none in an unknown folder.
QString ProgramFolderIn(const QString& applicationDataFolder)
{
    return applicationDataFolder.isEmpty() ? QString() : BaseGraphicsApplication::ProductFolderIn(applicationDataFolder);
}

// The shared data folder (textures, factory settings); empty when it is missing.
QString SharedDataFolder()
{
    const QDir folder(ProgramFolderIn(BaseGraphicsApplication::CommonAppDataFolder()));
    return folder.path() != QLatin1String(".") && folder.exists() ? folder.absolutePath() : QString();
}

// Four entries, three of them naming a setting file: the form the carousels and settings
// trees pass.
bool IsSettingReference(const ParameterMap& map)
{
    return map.size() == 4 && map.contains(ParameterCodes::SettingCategory) && map.contains(ParameterCodes::SettingName)
           && map.contains(ParameterCodes::IsUserSetting);
}

// The text form in which some stores keep a multi-language map: triples of key, type
// name and value, joined with " -=- ". Parts after the last complete triple are ignored.
QVariantMap LanguageMapFromText(const QString& text)
{
    const QStringList parts = text.split(QStringLiteral(" -=- "));
    QVariantMap map;
    if (parts.size() < 3)
        return map;
    for (int i = 0; i + 2 < parts.size(); i += 3) {
        QVariant value(parts.at(i + 2));
        const int type = QMetaType::type(parts.at(i + 1).toLatin1().constData());
        if (type != QMetaType::UnknownType && !value.convert(type))
            value = parts.at(i + 2);
        map.insert(parts.at(i), value);
    }
    return map;
}

} // namespace

IHostAdapter* CurrentHost()
{
    return CurrentGeneralFilter ? CurrentGeneralFilter->host : nullptr;
}

void ForwardColorConversionToHost(int fromModel, const qint16 fromValues[4], int toModel, qint16 toValues[4])
{
    if (IHostAdapter* host = CurrentHost())
        host->ConvertColor(fromModel, fromValues, toModel, toValues);
}

GeneralFilter::GeneralFilter(IHostAdapter* host, int filterType) : host(host)
{
    RegisterFilterWindowResources();
    BaseGraphicsApplication::RegisterProductResources();
    CurrentGeneralFilter = this;
    SetColorConverter(ForwardColorConversionToHost);
    SetSharedDataFolderQuery(SharedDataFolder);
    try {
        filter = CreateFilter(filterType);
        if (!filter)
            throw std::invalid_argument("no filter of this type");
        filter->GetDefaultParameters(currentParameters);
    } catch (...) {
        // No destructor runs for an object whose constructor throws.
        CurrentGeneralFilter = nullptr;
        UnregisterFilterWindowResources();
        BaseGraphicsApplication::UnregisterProductResources();
        throw;
    }
}

GeneralFilter::~GeneralFilter()
{
    if (CurrentGeneralFilter == this)
        CurrentGeneralFilter = nullptr;
    UnregisterFilterWindowResources();
    BaseGraphicsApplication::UnregisterProductResources();
}

void GeneralFilter::DeleteGeneralFilter(IGeneralFilter* generalFilter)
{
    delete dynamic_cast<GeneralFilter*>(generalFilter);
}

BVResult GeneralFilter::LoadSettingFile(const ParameterMap& settingOrParameters)
{
    ParameterMap parameters = settingOrParameters;
    if (IsSettingReference(settingOrParameters)) {
        const bool userSetting = settingOrParameters.value(ParameterCodes::IsUserSetting).toBool();
        const QString folder = userSetting ? GetUserSettingsFolder() : GetFactorySettingsFolder();
        if (folder.isEmpty())
            return BVResult::Failed;
        const QString path = SettingFilePath(settingOrParameters.value(ParameterCodes::SettingCategory).toString(),
                                             settingOrParameters.value(ParameterCodes::SettingName).toString(), folder,
                                             filter->ClassName());
        if (!SettingXml::ReadFile(path, parameters))
            return BVResult::Failed;
        parameters.insert(ParameterCodes::IsUserSetting, userSetting);
    }
    MergeIntoCurrentParameters(parameters);
    return BVResult::Success;
}

void GeneralFilter::MergeIntoCurrentParameters(const ParameterMap& parameters)
{
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    for (auto entry = parameters.constBegin(); entry != parameters.constEnd(); ++entry) {
        if (entry.value().userType() == QMetaType::QString && registry.Type(entry.key()) == QMetaType::QVariantMap)
            currentParameters.insert(entry.key(), LanguageMapFromText(entry.value().toString()));
        else
            currentParameters.insert(entry.key(), entry.value());
    }
}

BVResult GeneralFilter::RunFilterDialog()
{
    try {
        // Held here so that the dialog is destroyed on every way out, exceptions included.
        const boost::shared_ptr<RunnableFilterDialog> dialog =
            CreateFilterDialog(host ? host->GetMainWindow() : nullptr, filter->filterType);
        if (!dialog)
            return BVResult::Failed;
        dialog->InitializeDialog();
        if (host)
            host->ConnectPyramidCompleted(dialog.get());
        // Modal before it shows: a window shown first stays modeless in Qt 5 even
        // through exec(), and the host's window would take input during the run.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setVisible(true);
        switch (dialog->exec()) {
        case QDialog::Accepted:
            return BVResult::Success;
        case QDialog::Rejected:
            return BVResult::Aborted;
        default:
            return BVResult::Failed;
        }
    } catch (const std::bad_alloc&) {
        return BVResult::OutOfMemory;
    } catch (...) {
        return BVResult::Failed;
    }
}

BVResult GeneralFilter::RenderFullImage()
{
    FullSizeRenderRequest request(currentParameters, host->GetPixelLayout(boost::shared_ptr<BVImageBuffer>()));
    request.host = host;
    request.delegate = host;
    request.filter = filter;
    request.scale = 1.0;
    request.threaded = true;
    request.fullIntensity = host->IsFlag27();
    request.filterRect = host->GetFilterRect();
    request.inputBoundsRect = host->GetInputBoundsRect();
    request.imageRect = host->GetImageRect();
    request.randomSeed = host->GetImageRandomSeed(host->GetCurrentImageIndex());
    request.mode = FullSizeRenderRequest::OutputMode;
    // The host writes the picture over its photo: with every layer, or not at all.
    leftOutOfLastRender.clear();
    request.leftOut = &leftOutOfLastRender;
    return RenderFullSize(request);
}

BVResult GeneralFilter::LoadSetting(const ParameterMap& setting)
{
    const BVResult result = LoadSettingFile(setting);
    if (result == BVResult::Success)
        emit newSettingLoaded();
    return result;
}

BVResult GeneralFilter::GetParameters(QMap<int, QVariant>& out)
{
    const ParameterRegistry& registry = ParameterRegistry::Instance();
    out = currentParameters;
    for (auto entry = out.begin(); entry != out.end();)
        entry = registry.IsUnsaved(entry.key()) ? out.erase(entry) : entry + 1;
    return BVResult::Success;
}

BVResult GeneralFilter::WriteSettingString(QString& out)
{
    SettingXml::WriteString(out, currentParameters, filter->ClassName());
    return BVResult::Success;
}

BVResult GeneralFilter::ReadSettingString(ParameterMap& out, const QString& text)
{
    SettingXml::ReadString(text, out);
    return BVResult::Success;
}

QString GeneralFilter::GetFilterDisplayName()
{
    return BaseGraphicsApplication::FilterDisplayName(filter->filterType);
}

QString GeneralFilter::GetProductKey()
{
    return QString::fromLatin1(filter->ProductKey());
}

QString GeneralFilter::GetFactorySettingsFolder()
{
    return SharedDataFolder();
}

QString GeneralFilter::GetUserSettingsFolder()
{
    const QString path = ProgramFolderIn(BaseGraphicsApplication::UserAppDataFolder());
    if (path.isEmpty() || !QDir().mkpath(path))
        return QString();
    return QDir(path).absolutePath();
}
