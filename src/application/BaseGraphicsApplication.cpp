#include "application/BaseGraphicsApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

#include "application/MemoryShortage.h"
#include "filters/ProductTexts.h"
#include "platform/ProgramEnvironment.h"

const char* const BaseGraphicsApplication::PublisherDomainKey = "Publisher Domain";
const char* const BaseGraphicsApplication::WebHostPrefixKey = "Web Host Prefix";
const char* const BaseGraphicsApplication::TutorialsPrefixKey = "Tutorials Prefix";
const char* const BaseGraphicsApplication::NewsFeedBaseKey = "News Feed Base";
const char* const BaseGraphicsApplication::MessageServiceBaseKey = "Message Service Base";
const char* const BaseGraphicsApplication::FacebookPageKey = "Facebook Page";
const char* const BaseGraphicsApplication::FlickrGroupKey = "Flickr Group";
const char* const BaseGraphicsApplication::TwitterPageKey = "Twitter Page";
const char* const BaseGraphicsApplication::ProductWebSiteKey = "Product Web Site";
const char* const BaseGraphicsApplication::NewsPageKey = "News Page";

namespace {

const char* const TranslationContext = "BaseGraphicsApplication";

// Set once by the application's constructor, before any pool thread runs, when the
// program runs where it was built: the data folder the build links beside it.
QString dataBesideProgram;

// The product's pictures, registered from before main() until after it returns: the
// application icon and the logos are used before any filter bridge exists and after the
// last one is gone. Counted on the GUI thread only.
int productResourceUsers = 0;

struct ProgramLifeProductResources
{
    ProgramLifeProductResources() { BaseGraphicsApplication::RegisterProductResources(); }
    ~ProgramLifeProductResources() { BaseGraphicsApplication::UnregisterProductResources(); }
} programLifeProductResources;

} // namespace

BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // The domain is a product setting, read from the store these names place.
    setOrganizationName(PublisherName());
    setApplicationName(ProductName());
    setOrganizationDomain(PublisherDomain());

    dataBesideProgram = SharedDataBesideProgram(applicationDirPath());
    AddSearchPaths();
    LoadStyleSheet();
    InstallTranslation();
    // Before memory can run short: saying so then makes nothing new.
    MemoryShortage::PrepareWords();
    MemoryShortage::GuardLogLines();
    // Added in front of Qt's own folders, never instead of them: Debian's plug-ins (the
    // platform, the image formats) live there.
    addLibraryPath(applicationDirPath());

    // The engine stamps this into every photo it reads or writes; translated like the
    // publisher's name, so it is built after the translation is in place.
    SetCreatorTool(PublisherName() + QLatin1Char(' ') + ProductName());
    SetUserDataFolderQuery(&BaseGraphicsApplication::UserAppDataFolder);
}

bool BaseGraphicsApplication::notify(QObject* receiver, QEvent* event)
{
    return MemoryShortage::Delivered([&] { return QApplication::notify(receiver, event); });
}

QString BaseGraphicsApplication::CommonAppDataFolder()
{
    if (!dataBesideProgram.isEmpty())
        return dataBesideProgram;
    // The user's own folder comes first in the list, the system's after it.
    const QStringList systemFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).mid(1);
    for (const QString& folder : systemFolders) {
        if (QDir(ProductFolderIn(folder)).exists())
            return QDir::fromNativeSeparators(folder);
    }
    return systemFolders.isEmpty() ? QString() : QDir::fromNativeSeparators(systemFolders.first());
}

QString BaseGraphicsApplication::SharedDataBesideProgram(const QString& programFolder)
{
    // Never the prefix's own share folder for a program in <prefix>/lib/<publisher>/<product>:
    // for the prefix ~/.local that is the user's data folder, where the user's own settings
    // live, and the installation's data would be taken from (and written into) the user's.
    const QString packagedProgramFolder = QStringLiteral("/bin");
    QStringList candidates{programFolder + QStringLiteral("/share")};
    if (programFolder.endsWith(packagedProgramFolder))
        candidates << programFolder.left(programFolder.size() - packagedProgramFolder.size()) + QStringLiteral("/share/")
                          + ProductFileStem();
    for (const QString& candidate : candidates) {
        if (QDir(ProductFolderIn(candidate)).exists())
            return candidate;
    }
    return QString();
}

QString BaseGraphicsApplication::ProductFolderIn(const QString& dataFolder)
{
    return dataFolder + QLatin1Char('/') + PublisherName() + QLatin1Char('/') + ProductName();
}

QString BaseGraphicsApplication::UserAppDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}

void BaseGraphicsApplication::AddSearchPaths()
{
    // Neither folder is made or checked here: a file looked up in a missing one is missing.
    QDir::addSearchPath(QStringLiteral("AppData"), ProductFolderIn(CommonAppDataFolder()));
    QDir::addSearchPath(QStringLiteral("UserData"), ProductFolderIn(UserAppDataFolder()));
}

void BaseGraphicsApplication::LoadStyleSheet()
{
    QFile styles(QStringLiteral("AppData:Styles.txt"));
    setStyleSheet(styles.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(styles.readAll())
                                                                      : QString());
}

void BaseGraphicsApplication::InstallTranslation()
{
    // A missing translation leaves the texts as they are written; nothing to report.
    auto* translator = new QTranslator(this);
    translator->load(QStringLiteral("AppData:") + ProductFileStem() + QLatin1Char('_') + QLocale::system().name());
    installTranslator(translator);
}

QString BaseGraphicsApplication::ProductName()
{
    return ProductNameText();
}

QString BaseGraphicsApplication::PublisherName()
{
    return QCoreApplication::translate(TranslationContext, "Caskel");
}

QString BaseGraphicsApplication::FilterDisplayName(int filterType)
{
    switch (filterType) {
    case 0:
        return QCoreApplication::translate(TranslationContext, "Black and White Film");
    case 1:
        return QCoreApplication::translate(TranslationContext, "Color Film");
    case 2:
        return QCoreApplication::translate(TranslationContext, "Ombrel");
    default:
        return QCoreApplication::translate("QObject", "Unknown");
    }
}

QString BaseGraphicsApplication::ManualFileName()
{
    return QStringLiteral("Product Manual.pdf");
}

QString BaseGraphicsApplication::StripToLowerAlphanumeric(const QString& text)
{
    static const QRegularExpression nonAlphanumeric(QStringLiteral("[^a-zA-Z\\d]"));
    QString stripped = text;
    stripped.remove(nonAlphanumeric);
    return stripped.toLower();
}

QString BaseGraphicsApplication::ProductFileStem()
{
    return StripToLowerAlphanumeric(ProductName());
}

QString BaseGraphicsApplication::CopyrightText()
{
    return QCoreApplication::translate("QObject",
                                       "Copyright \u00a9 %1. All rights reserved. %1 and %2 are trademarks of %1.")
        .arg(PublisherName(), ProductName());
}

QIcon BaseGraphicsApplication::ApplicationIcon()
{
    QIcon icon(QStringLiteral(":/icons/app_128.png"));
    for (const char* path : {":/icons/app_48.png", ":/icons/app_24.png", ":/icons/app_16.png"})
        icon.addFile(QString::fromLatin1(path), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

// Q_INIT_RESOURCE declares the set's function, which lives outside any namespace. Qt
// keeps one registration of a set however often it is added, and the first removal
// takes it away, hence the count.
void BaseGraphicsApplication::RegisterProductResources()
{
    if (productResourceUsers++ == 0)
        Q_INIT_RESOURCE(product);
}

void BaseGraphicsApplication::UnregisterProductResources()
{
    if (productResourceUsers > 0 && --productResourceUsers == 0)
        Q_CLEANUP_RESOURCE(product);
}

int BaseGraphicsApplication::MessagingProductId()
{
    return 35;
}

QString BaseGraphicsApplication::NeutralSettingName()
{
    return NeutralSettingNameText();
}

QString BaseGraphicsApplication::NeutralSettingCategory()
{
    return QString();
}

QString BaseGraphicsApplication::ProductSetting(const char* key, const QString& defaultValue)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("Product"));
    return settings.value(QString::fromLatin1(key), defaultValue).toString();
}

QString BaseGraphicsApplication::PublisherDomain()
{
    return ProductSetting(PublisherDomainKey, QStringLiteral("caskel.example"));
}

QString BaseGraphicsApplication::WebHost()
{
    return ProductSetting(WebHostPrefixKey, QStringLiteral("www.")) + PublisherDomain();
}

QString BaseGraphicsApplication::PublisherHomePageUrl()
{
    return WebHost();
}

QString BaseGraphicsApplication::ProductHomePageUrl()
{
    return WebHost() + QLatin1Char('/') + ProductName();
}

QString BaseGraphicsApplication::TutorialsUrl()
{
    const QString schemeAndHost =
        ProductSetting(TutorialsPrefixKey, QCoreApplication::translate(TranslationContext, "https://www."));
    const QString stem = ProductFileStem();
    return schemeAndHost + PublisherDomain() + QLatin1Char('/') + stem + QLatin1Char('/') + stem
           + QStringLiteral("-tutorials.aspx");
}

QString BaseGraphicsApplication::NewsFeedUrl()
{
    QString base = ProductSetting(NewsFeedBaseKey, QStringLiteral("https://feeds.caskel.example/"));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + StripToLowerAlphanumeric(PublisherName()) + QLatin1Char('/') + ProductName()
           + QStringLiteral("?format=xml");
}

QString BaseGraphicsApplication::MessageServiceUrl()
{
    QString base = ProductSetting(MessageServiceBaseKey, QStringLiteral("https://messages.brevane.example"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString BaseGraphicsApplication::FacebookPageUrl()
{
    return ProductSetting(FacebookPageKey, QStringLiteral("https://www.facebook.com/caskel.ombrel"));
}

QString BaseGraphicsApplication::FlickrGroupUrl()
{
    return ProductSetting(FlickrGroupKey, QStringLiteral("https://www.flickr.com/groups/caskel-ombrel/"));
}

QString BaseGraphicsApplication::TwitterPageUrl()
{
    return ProductSetting(TwitterPageKey, QStringLiteral("https://twitter.com/caskelombrel"));
}

QString BaseGraphicsApplication::ProductWebSiteUrl()
{
    return ProductSetting(ProductWebSiteKey, QStringLiteral("https://") + ProductFileStem() + QLatin1Char('.')
                                                 + PublisherDomain() + QLatin1Char('/'));
}

QString BaseGraphicsApplication::NewsPageUrl()
{
    QString page = FacebookPageUrl();
    while (page.endsWith(QLatin1Char('/')))
        page.chop(1);
    return ProductSetting(NewsPageKey, page + QStringLiteral("/notes"));
}

Qt::WindowFlags BaseGraphicsApplication::DialogWindowFlags() const
{
    return DefaultDialogWindowFlags;
}
