#include "application/BaseGraphicsApplication.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>

#include "filters/ProductTexts.h"

const char* const BaseGraphicsApplication::PublisherDomainKey = "Publisher Domain";
const char* const BaseGraphicsApplication::WebHostPrefixKey = "Web Host Prefix";
const char* const BaseGraphicsApplication::TutorialsPrefixKey = "Tutorials Prefix";
const char* const BaseGraphicsApplication::NewsFeedBaseKey = "News Feed Base";
const char* const BaseGraphicsApplication::MessageServiceBaseKey = "Message Service Base";
const char* const BaseGraphicsApplication::FacebookPageKey = "Facebook Page";
const char* const BaseGraphicsApplication::FlickrGroupKey = "Flickr Group";
const char* const BaseGraphicsApplication::TwitterPageKey = "Twitter Page";

namespace {
const char* const TranslationContext = "BaseGraphicsApplication";
}

BaseGraphicsApplication::BaseGraphicsApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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

// Q_INIT_RESOURCE declares the set's function, which lives outside any namespace.
void BaseGraphicsApplication::RegisterProductResources()
{
    Q_INIT_RESOURCE(product);
}

void BaseGraphicsApplication::UnregisterProductResources()
{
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

Qt::WindowFlags BaseGraphicsApplication::DialogWindowFlags() const
{
    return DefaultDialogWindowFlags;
}
