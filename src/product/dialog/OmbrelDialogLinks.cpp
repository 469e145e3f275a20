// The product window's ways out: the save and upload dialogs, the news and the help pages.

#include <QApplication>
#include <QFileInfo>

#include "application/BaseGraphicsApplication.h"
#include "application/WebPage.h"
#include "controls/buttons/myPushButton.h"
#include "dialog/help/ProductManual.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "output/host/IHostAdapter.h"
#include "product/dialog/OmbrelDialog.h"
#include "settings/news/RSSFeed.h"

void OmbrelDialog::RunOutputDialog(OutputDialogs::Kind kind, QWidget* parent)
{
    IHostAdapter* host = Host();
    if (host->GetImageCount() == 0)
        return;
    const QList<int> selected = thumbnailStrip->GetSelectedImageIndexes();
    const OutputDialogs::Outcome outcome = OutputDialogs::Run(kind, parent, selected);
    for (const int id : outcome.processedIds) {
        savedPhotos.insert(id);
        changedPhotos.remove(id);
    }
    // A run that saved the last photos still unsaved leaves nothing to lose either, even
    // when it did not end as done.
    if ((outcome.accepted && (outcome.coveredAllPhotos || selected.size() == host->GetImageCount()))
        || (!outcome.processedIds.isEmpty() && UnsavedPhotoCount() == 0)) {
        unsavedChanges = false;
        valuesChanged = false;
        changedPhotos.clear();
    }
    UpdateWindowTitle();
}

void OmbrelDialog::OnSaveClicked(bool)
{
    if (Host()->GetImageCount() == 0)
        return;
    SaveDialogState(true);
    RunOutputDialog(OutputDialogs::SaveToDisk, QApplication::activeWindow());
}

void OmbrelDialog::OnSaveToFlickrClicked(bool)
{
    RunOutputDialog(OutputDialogs::Flickr, QApplication::activeWindow());
}

void OmbrelDialog::OnSaveToFacebookClicked(bool)
{
    RunOutputDialog(OutputDialogs::Facebook, this);
}

void OmbrelDialog::OnRSSFeedClicked(bool)
{
    newsFeed->OpenLink(BaseGraphicsApplication::NewsPageUrl());
    // The click toggled the button; until the browser answers it shows what it showed.
    RSSStateChanged();
}

void OmbrelDialog::NewsPageOpened(bool opened)
{
    if (!opened)
        TellPageNotOpened(this, BaseGraphicsApplication::NewsPageUrl());
    RSSStateChanged();
}

void OmbrelDialog::RSSStateChanged()
{
    myPushButton* news = buttons[CameraButtons::News];
    const bool newMessages = newsFeed->HasNewMessages();
    news->setChecked(newMessages);
    // Lit only while there is news; once seen it stays unlit for the rest of the run.
    if (!newMessages)
        news->setCheckable(false);
    news->setToolTip(newsFeed->GetMessageText());
}

void OmbrelDialog::OnHelp()
{
    // The manual needs no network; where it was not installed the web site is all there is.
    if (QFileInfo(ProductManualPath()).isFile())
        Help();
    else
        OnHelpMenuOpenWebSite();
}

void OmbrelDialog::OnHelpMenuOpenWebSite()
{
    OpenHelpPage(BaseGraphicsApplication::ProductWebSiteUrl());
}

void OmbrelDialog::OnHelpMenuOpenFacebookPage()
{
    OpenHelpPage(BaseGraphicsApplication::FacebookPageUrl());
}

void OmbrelDialog::OnHelpMenuOpenFlickrPage()
{
    OpenHelpPage(BaseGraphicsApplication::FlickrGroupUrl());
}

void OmbrelDialog::OnHelpMenuOpenTwitterPage()
{
    OpenHelpPage(BaseGraphicsApplication::TwitterPageUrl());
}
