#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>

// The program's application object. Everything the program knows about the product it
// belongs to (names, web addresses, the manual, the neutral setting, the dialog window
// flags) and where its data folders are comes from here. Those functions read no state of
// the object, so they are static and callable before the application exists; only
// DialogWindowFlags is virtual.
//
// Constructing it names the organisation and the application (which places the settings
// store), adds the search paths "AppData" (the shared data) and "UserData", sets the style
// sheet "AppData:Styles.txt", installs the translation "AppData:ombrel_<locale>" for the
// program's life, adds the program's folder to Qt's plug-in search and tells the engine
// the program's name for photo files and the user's data folder.
//
// The web addresses are settings of the product: each one is read from the "Product"
// group of the default settings store, with a compiled-in default. Their path parts and
// the order of the parts are fixed.
class BaseGraphicsApplication : public QApplication
{
    Q_OBJECT

public:
    BaseGraphicsApplication(int& argc, char** argv);

    // The machine's shared application-data folder, below which "<publisher>/<product>"
    // holds the shared data (factory settings, textures, translations): the one beside the
    // program when there is one (see SharedDataBesideProgram), else the first system data
    // folder of the XDG base directories that holds the product's folder, else the first of
    // them. Not created; empty when none is known. Any thread may ask.
    static QString CommonAppDataFolder();
    // The shared data that belongs to the program in programFolder: the folder "share"
    // beside the program, which the build puts beside the program it makes and the install
    // into the program folder "<prefix>/lib/<publisher>/<product>"; for a program a package
    // installed as "<prefix>/bin/ombrel", the package's "<prefix>/share/ombrel". Empty when
    // none of them holds the product's folder. An installation in any prefix so finds its own
    // presets and manual, whatever the XDG folders name, and never in the user's own data
    // folder (which "<prefix>/share" is for the prefix ~/.local).
    static QString SharedDataBesideProgram(const QString& programFolder);
    // The user's application-data folder (XDG_DATA_HOME), created when missing; empty when
    // it is unknown.
    static QString UserAppDataFolder();
    // "<dataFolder>/<publisher>/<product>": the product's folder in a data folder.
    static QString ProductFolderIn(const QString& dataFolder);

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
    // icons). They are registered for the program's whole life; every filter bridge holds
    // them once more while it lives. Registrations are counted, so a bridge that goes
    // never takes them from the program. GUI thread only.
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
    // The product's own web site, which the product window's help opens, and the page of
    // the product's news, which its news button opens: the notes of its Facebook page.
    static QString ProductWebSiteUrl();
    static QString NewsPageUrl();

    // Delivers the event; where memory runs out on the way, the event's work is given up, the
    // person is told once it is done (MemoryShortage), and the event loop goes on: the
    // toolkit ends the program on anything thrown out of an event handler.
    bool notify(QObject* receiver, QEvent* event) override;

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
    static const char* const ProductWebSiteKey;
    static const char* const NewsPageKey;

private:
    static QString ProductSetting(const char* key, const QString& defaultValue);
    static QString WebHost();
    void AddSearchPaths();
    void LoadStyleSheet();
    void InstallTranslation();
};
