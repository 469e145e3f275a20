// The filter dialog's help button and what its menu opens: the manual, the web pages, the
// maker's messages, the preferences and the about box; and saving the current setting.

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>

#include "application/BaseGraphicsApplication.h"
#include "application/DesktopOpener.h"
#include "application/HostDialogService.h"
#include "application/WebPage.h"
#include "controls/choice/CheckboxControl.h"
#include "dialog/core/FilterDialog.h"
#include "dialog/help/ProductManual.h"
#include "dialog/preview/Preview.h"
#include "dialog/toolbar/ToolIcon.h"
#include "output/host/IHostAdapter.h"
#include "settings/about/AboutBox.h"
#include "settings/messages/TidewellWidget.h"
#include "settings/preferences/PreferencesDialog.h"
#include "settings/trees/SettingsTreeWidget.h"

namespace {

constexpr int HelpIconSize = 24;

} // namespace

QToolButton* FilterDialog::CreateHelpButton()
{
    auto* button = new QToolButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QStringLiteral("toolbarHelpButton"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setIcon(ToolIcon(QStringLiteral("help")));
    button->setToolTip(tr("Configuration and help options."));
    button->setIconSize(QSize(HelpIconSize, HelpIconSize));

    // The menu belongs to the button, which the tool bar adopts.
    auto* menu = new QMenu(tr("Help"), button);
    const QString publisher = BaseGraphicsApplication::PublisherName();
    const QString product = BaseGraphicsApplication::ProductName();
    menu->addAction(filterHelpAction);
    menu->addAction(tr("Video Tutorials..."), this, &FilterDialog::OnHelpMenuVideoTutorials);
    menu->addSeparator();
    menu->addAction(tr("%1 Home Page...").arg(publisher), this, &FilterDialog::OnHelpMenuBrevaneHomePage);
    menu->addAction(tr("%1 Home Page...").arg(product), this, &FilterDialog::OnHelpMenuProductHomePage);
    menu->addAction(tr("%1 Forums...").arg(publisher), this, &FilterDialog::OnHelpMenuOnlineForum);
    menu->addAction(tr("Support..."), this, &FilterDialog::OnHelpMenuSupportWebPage);
    menu->addAction(tr("Tidewell Messages..."), this, &FilterDialog::OnHelpMenuOpenTidewellMessages);
    menu->addSeparator();
    menu->addAction(preferencesAction);
    menu->addAction(tr("About %1...").arg(product), this, &FilterDialog::OnHelpMenuAbout);

    button->setMenu(menu);
    button->setStyleSheet(QStringLiteral("QToolButton#toolbarHelpButton {padding-left:9px;padding-right:9px;"
                                         "padding-top:3px;padding-bottom:3px;}"));
    return button;
}

void FilterDialog::OpenHelpPage(const QString& address)
{
    ShowWebPage(this, address);
}

void FilterDialog::WarnUnableToOpen(const QString& address)
{
    HostDialogService::Current().ShowWarning(this, BaseGraphicsApplication::ProductName(),
                                             tr("Unable to open '%1'.").arg(address));
}

void FilterDialog::OnHelpMenuBrevaneHomePage()
{
    OpenHelpPage(BaseGraphicsApplication::PublisherHomePageUrl());
}

void FilterDialog::OnHelpMenuVideoTutorials()
{
    OpenHelpPage(BaseGraphicsApplication::TutorialsUrl());
}

void FilterDialog::OnHelpMenuProductHomePage()
{
    OpenHelpPage(BaseGraphicsApplication::ProductHomePageUrl());
}

void FilterDialog::OnHelpMenuOnlineForum()
{
    OpenHelpPage(tr("https://forums.caskel.example/ombrel"));
}

void FilterDialog::OnHelpMenuSupportWebPage()
{
    OpenHelpPage(BaseGraphicsApplication::PublisherHomePageUrl() + tr("/support"));
}

void FilterDialog::OnHelpMenuOpenTidewellMessages()
{
    if (!tidewellWidget)
        return;
    // A page that does not open is told as for the strip's own link.
    tidewellWidget->OpenTidewellWebPage(tidewellWidget->GetMessagesPageUrl());
}

void FilterDialog::OnHelpMenuAbout()
{
    AboutBox about(this);
    about.exec();
}

void FilterDialog::Help()
{
    const QString path = ProductManualPath();
    // Without the file the viewer would start only to report it missing, if at all.
    if (!QFileInfo(path).isFile()) {
        WarnUnableToOpen(path);
        return;
    }
    const QUrl manual = QUrl::fromLocalFile(path);
    DesktopOpener::Current().Open(manual, this, [this, manual](bool opened) {
        // The manual is a page too: any browser shows it.
        if (!opened)
            OfferAddressToOpen(this, manual.toString(QUrl::FullyEncoded));
    });
}

void FilterDialog::ShowPreferences()
{
    {
        PreferencesDialog preferences(this);
        if (userSettingsTree)
            connect(&preferences, &PreferencesDialog::newUserSettingsAdded, userSettingsTree,
                    &SettingsTreeWidget::PopulateList);
        preferences.exec();
    }
    // Whichever button closed it: the preview takes up the matte and checkerboard, the
    // redraw the progressive preview.
    if (preview)
        preview->UpdateSceneRect();
    if (newLayerCheckbox)
        newLayerCheckbox->setEnabled(Host()->SupportsNewLayerOutput());
    RestartAfterParameterChange();
}

void FilterDialog::runUserSettingsImport()
{
    PreferencesDialog importer(nullptr);
    if (userSettingsTree)
        connect(&importer, &PreferencesDialog::newUserSettingsAdded, userSettingsTree,
                &SettingsTreeWidget::PopulateList);
    importer.doUpdate();
}

void FilterDialog::Save()
{
    // The modified mark goes once the user tree has written the file (OnSettingSaved),
    // not when the user cancels its name dialog.
    onSaveCurrentSettings();
}
