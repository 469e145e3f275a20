#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>

// The program's application object. Everything the program knows about the product it
// belongs to (names, web addresses, the manual, the neutral setting, the dialog window
// flags) comes from here. Those functions read no state of the object, so they are
// static and callable before the application exists; only DialogWindowFlags is virtual.
//
// The web addresses are settings of the product: each one is read from the "Product"
// group of the default settings store, with a compiled-in default. Their path parts and
// the order of the parts are fixed.
class BaseGraphicsApplication : public QApplication
{
    Q_OBJECT

public:
    BaseGraphicsApplication(int& argc, char** argv);

    // "Ombrel", never translated: it names the settings store and the data folders.
    static QString ProductName();
    // "Caskel", translated: the organisation name.
    static QString PublisherName();
    // 0 black-and-white film, 1 colour film, 2 the product; "Unknown" otherwise.
    static QString FilterDisplayName(int filterType);
    static QString ManualFileName();
    // The product name reduced to lower-case letters and digits: "ombrel".
    static QString ProductFileStem();
    static QString CopyrightText();
    static QIcon ApplicationIcon();
    // The product's compiled-in pictures (camera, buttons, frames, logos, application
    // icons). Registering a registered set changes nothing; the filter bridge holds them
    // registered while a filter runs.
    static void RegisterProductResources();
    static void UnregisterProductResources();
    // The product's number in the maker's message-check requests.
    static int MessagingProductId();
    // The built-in setting that leaves a photo unchanged, and its category.
    static QString NeutralSettingName();
    static QString NeutralSettingCategory();

    static QString PublisherDomain();
    // Home pages carry no scheme: the web host, then the product's name as path.
    static QString PublisherHomePageUrl();
    static QString ProductHomePageUrl();
    static QString TutorialsUrl();
    static QString NewsFeedUrl();
    // Scheme and host of the maker's message service, without a closing "/"; the message
    // check appends its page paths.
    static QString MessageServiceUrl();
    static QString FacebookPageUrl();
    static QString FlickrGroupUrl();
    static QString TwitterPageUrl();

    // Flags every filter dialog passes to its QDialog base: drawn without a system frame.
    static constexpr Qt::WindowFlags DefaultDialogWindowFlags = Qt::FramelessWindowHint | Qt::WindowSystemMenuHint;
    virtual Qt::WindowFlags DialogWindowFlags() const;

    // True while the space bar is held in a filter dialog (which sets and clears it): the
    // preview keeps showing the unfiltered photo across a mouse release.
    bool spaceKeyDown = false;

    // Removes every character but a-z, A-Z and 0-9, then lower-cases.
    static QString StripToLowerAlphanumeric(const QString& text);

    // Keys of the address settings in the "Product" group.
    static const char* const PublisherDomainKey;
    static const char* const WebHostPrefixKey;
    static const char* const TutorialsPrefixKey;
    static const char* const NewsFeedBaseKey;
    static const char* const MessageServiceBaseKey;
    static const char* const FacebookPageKey;
    static const char* const FlickrGroupKey;
    static const char* const TwitterPageKey;

private:
    static QString ProductSetting(const char* key, const QString& defaultValue);
    static QString WebHost();
};
