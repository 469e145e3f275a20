// The product window: building the camera, placing its areas, closing it, and what it
// changes of the filter dialog's behaviour.

#include "product/dialog/OmbrelDialog.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QShortcut>
#include <QToolBar>
#include <QTreeWidgetItem>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "bridge/GeneralFilter.h"
#include "controls/buttons/myPushButton.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewView.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "filters/CreateFilter.h"
#include "output/host/IHostAdapter.h"
#include "parameters/EffectParts.h"
#include "parameters/ParameterCodes.h"
#include "parameters/PreferenceKeys.h"
#include "product/camera/CameraButtons.h"
#include "product/camera/CameraGeometry.h"
#include "product/camera/SingleImageFramer.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "product/dialog/DesktopShowsThrough.h"
#include "product/dialog/ProductWindowSettings.h"
#include "settings/news/RSSFeed.h"
#include "settings/trees/SettingsTreeWidget.h"

namespace {

// The smallest camera on which the keys can still be hit.
const QSize MinimumCameraSize(800, 630);
// Behind the camera where the desktop cannot show through.
const QColor OpaqueBackground(38, 38, 42);
// The item size of the strip and the carousels.
constexpr int ThumbnailItemSize = 50;

const char* const StripStyle = "QListView {background-image: url(:/icons/thumbnail-bg-tile.png);}";
const char* const CarouselStyle = "QListView {background-image: url(:/icons/thumbnail-bg-tile.png);padding-top: 2px;}";

boost::shared_ptr<QImage> Picture(const char* path)
{
    return boost::shared_ptr<QImage>(new QImage(QString::fromLatin1(path)));
}

} // namespace

OmbrelDialog::OmbrelDialog(QWidget*) : ColorFilmDialog(nullptr)
{
    maximised = QSettings().value(QLatin1String(ProductWindowSettings::WindowsState), false).toBool();
    frame = new SingleImageFramer(this, QString::fromLatin1(CameraGeometry::FramePicture));
    if (DesktopShowsThrough()) {
        // The picture's transparent pixels, outside the camera's outline, show the desktop.
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        QPalette background = palette();
        background.setColor(QPalette::Window, OpaqueBackground);
        setPalette(background);
        setAutoFillBackground(true);
    }
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(true);
    connect(&resizeCheckTimer, &QTimer::timeout, this, &OmbrelDialog::CheckResize);
    WatchScreens();
}

OmbrelDialog::~OmbrelDialog()
{
    resizeCheckTimer.stop();
}

// ---- Building the window ----

void OmbrelDialog::CreateLayout()
{
    CreateActions();
    // The tool bar is never shown; the dialog keeps it because its tool buttons hold the
    // chosen tool, and its actions and the dialog's shortcuts stay in force.
    QToolBar* toolBar = CreateToolBar();
    toolBar->setParent(this);
    toolBar->hide();
    // The camera has no split view: without the box it neither takes the split mode a film
    // window left in the shared settings nor stores one over it.
    delete splitModeCombo;
    splitModeCombo = nullptr;
    // F5 keeps what the user switched off, as the random key does.
    disconnect(neutralShortcut, &QShortcut::activated, this, nullptr);
    connect(neutralShortcut, &QShortcut::activated, this, &OmbrelDialog::LoadNeutralSettingKeepingSwitches);
    // The camera neither lists nor applies the user's own settings: a setting saved from
    // it would be written where its user never finds it, while the photos stay unsaved.
    // Its save key saves the photos, as the save key on the camera does.
    disconnect(saveShortcut, &QShortcut::activated, this, nullptr);
    connect(saveShortcut, &QShortcut::activated, this, [this] { OnSaveClicked(false); });
    CreatePreview();
    CreateSettingsTabs();
    CreateThumbnailsWidget();
    // Empty: it only makes the dialog hear layout requests (see event()).
    setLayout(new QHBoxLayout);

    CreateButtons();
    newsFeed = new RSSFeed;
    newsFeed->setParent(this);
    connect(newsFeed, &RSSFeed::ReadyForInteraction, this, &OmbrelDialog::RSSStateChanged);
    connect(newsFeed, &RSSFeed::LinkOpened, this, &OmbrelDialog::NewsPageOpened);
    buttons[CameraButtons::News]->setToolTip(newsFeed->GetMessageText());
    CreateHelpMenu();

    randomizeAction = new QAction(tr("Randomize effects for new images"), this);
    randomizeAction->setCheckable(true);
    QSettings settings;
    settings.beginGroup(PreferenceKeys::FilterDialogGroup);
    randomizeAction->setChecked(settings.value(QLatin1String(ProductWindowSettings::RandomizeInitialParameters), false).toBool());
    settings.endGroup();
    connect(randomizeAction, &QAction::triggered, this, &OmbrelDialog::OnRandomizeEffectsForNewImages);

    DressStrip();
    presetThumbnailFilter = CreateFilter(CurrentGeneralFilter->filter->filterType);
    CreateCarousels();
    setMinimumSize(MinimumCameraSize);

    if (CurrentGeneralFilter->filter->StartsWithInPreviewTool())
        setInPreviewTool();
    else
        setHandDrag();
    previewView->setParent(this);
    // An empty camera would otherwise show a blank white picture and leave the user to guess.
    preview->SetEmptyHint(tr("No photos yet.\n\nDrag photos or folders of photos here,\nor press + above to choose them."));
    ConnectButtons();

    auto* deleteShortcut = new QShortcut(QKeySequence::Delete, this);
    connect(deleteShortcut, &QShortcut::activated, this, &OmbrelDialog::RemoveSelectedFiles);
    CreateKeyboardAccess();
    if (Host()->IsStandalone()) {
        QObject* host = Host()->GetQObject();
        connect(host, SIGNAL(FilesRemoved(QList<int>)), thumbnailStrip, SLOT(filesRemoved(QList<int>)));
        connect(host, SIGNAL(FilesAdded(QList<int>)), this, SLOT(filesAdded(QList<int>)));
        connect(host, SIGNAL(FilesAdded(QList<int>)), this, SLOT(PhotosArrived(QList<int>)));
        connect(host, SIGNAL(FilesListedAlready(QList<int>)), this, SLOT(filesListedAlready(QList<int>)));
        connect(host, SIGNAL(FilesAdded(QList<int>)), this, SLOT(UpdatePhotoControls()));
        connect(host, SIGNAL(FilesRemoved(QList<int>)), this, SLOT(PhotosLeft(QList<int>)));
    }
    UpdatePhotoControls();
    setAcceptDrops(true);
    connect(previewView, &PreviewView::droppedData, this, &OmbrelDialog::processAddedUrls);
    previewView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The camera is painted over the preview and the strip, which show through its windows;
    // the keys and the carousels stay above it.
    frame->lower();
    previewView->stackUnder(frame);
    thumbnailStrip->stackUnder(frame);
    PlaceAreas();
}

void OmbrelDialog::CreateButtons()
{
    const auto& table = CameraButtons::Table();
    for (int i = 0; i < CameraButtons::Count; ++i) {
        const CameraButtons::Description& description = table[size_t(i)];
        buttons[size_t(i)] = new myPushButton(this, QString::fromLatin1(description.name), tr(description.toolTip),
                                              description.anchor.x(), description.anchor.y(), description.checkable);
        buttons[size_t(i)]->SetOffset(description.offset.x(), description.offset.y());
        frame->AddButton(buttons[size_t(i)]);
    }
    buttons[CameraButtons::Exit]->setShortcut(Qt::Key_Escape);
    buttons[CameraButtons::Help]->setPopupMode(QToolButton::InstantPopup);
    buttons[CameraButtons::SizeToggle]->setChecked(maximised);
    myPushButton* grip = buttons[CameraButtons::ResizeGrip];
    grip->setCursor(Qt::SizeFDiagCursor);
    // The window itself resizes on a drag of the grip.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OmbrelDialog::CreateKeyboardAccess()
{
    auto* addShortcut = new QShortcut(QKeySequence::Open, this);
    connect(addShortcut, &QShortcut::activated, this, &OmbrelDialog::AddFiles);
    // Named outright: where the desktop's key scheme has no quit key the standard one is empty.
    auto* quitShortcut = new QShortcut(QKeySequence(tr("Ctrl+Q")), this);
    connect(quitShortcut, &QShortcut::activated, this, &OmbrelDialog::OnDone);

    // Tab goes through the keys as the work goes: the photos, their effects, where they
    // go, then the window itself. The grip only answers a drag; the size key does its work.
    buttons[CameraButtons::ResizeGrip]->setFocusPolicy(Qt::NoFocus);
    namespace Key = CameraButtons;
    const Key::Button photoKeys[] = {Key::AddPhotos, Key::RemovePhotos, Key::SelectAll, Key::PreviousPhoto,
                                     Key::NextPhoto};
    const Key::Button laterKeys[] = {Key::Random, Key::DoubleExposure, Key::SaveToDisk, Key::Flickr, Key::Facebook,
                                     Key::News,   Key::Help,           Key::SizeToggle, Key::Exit};
    QList<QWidget*> order;
    for (const CameraButtons::Button key : photoKeys)
        order << buttons[key];
    for (int carousel = 0; carousel < PartialSettingsThumbnailsWidget::CarouselCount; ++carousel)
        order << carousels->PreviousButton(carousel) << carousels->EnableSwitch(carousel)
              << carousels->NextButton(carousel);
    for (const CameraButtons::Button key : laterKeys)
        order << buttons[key];
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void OmbrelDialog::UpdatePhotoControls()
{
    using namespace CameraButtons;
    const bool photos = Host() && Host()->GetImageCount() > 0;
    const CameraButtons::Button needPhotos[] = {SaveToDisk,   Flickr,        Facebook,  Random,   DoubleExposure,
                                                RemovePhotos, PreviousPhoto, NextPhoto, SelectAll};
    for (const CameraButtons::Button key : needPhotos) {
        const QString toolTip = tr(Table()[size_t(key)].toolTip);
        buttons[key]->setEnabled(photos);
        buttons[key]->setToolTip(photos ? toolTip : tr("%1: add photos first.").arg(toolTip));
    }
    UpdateWindowTitle();
}

void OmbrelDialog::UpdateWindowTitle()
{
    QString title = tr("%1 %2 | %3")
                        .arg(BaseGraphicsApplication::PublisherName(), BaseGraphicsApplication::ProductName(),
                             BaseGraphicsApplication::FilterDisplayName(CurrentGeneralFilter->filter->filterType));
    const ParameterMap& parameters = CurrentParameters();
    for (const EffectPart& part : EffectParts) {
        const QString preset = parameters.value(part.presetNameCode).toString();
        if (parameters.value(part.switchCode, true).toBool() && !preset.isEmpty())
            title += QStringLiteral(" | ") + preset;
    }
    if (unsavedChanges && Host() && Host()->GetImageCount() > 0)
        title += tr(" (modified)");
    setWindowTitle(title);
}

void OmbrelDialog::CreateHelpMenu()
{
    // The filter window's help action opens the manual the program ships, on the same key;
    // the web site has an entry of its own.
    const QString product = BaseGraphicsApplication::ProductName();
    delete filterHelpAction;
    filterHelpAction = new QAction(tr("%1 Manual...").arg(product), this);
    filterHelpAction->setShortcut(QKeySequence::HelpContents);
    filterHelpAction->setShortcutContext(Qt::WindowShortcut);
    addAction(filterHelpAction);
    connect(filterHelpAction, &QAction::triggered, this, &OmbrelDialog::OnHelp);

    auto* menu = new QMenu(tr("Help"), this);
    menu->addAction(filterHelpAction);
    menu->addAction(tr("%1 Website...").arg(product), this, &OmbrelDialog::OnHelpMenuOpenWebSite);
    menu->addAction(tr("Facebook..."), this, &OmbrelDialog::OnHelpMenuOpenFacebookPage);
    menu->addAction(tr("Flickr..."), this, &OmbrelDialog::OnHelpMenuOpenFlickrPage);
    menu->addAction(tr("Twitter..."), this, &OmbrelDialog::OnHelpMenuOpenTwitterPage);
    menu->addSeparator();
    menu->addAction(tr("About %1...").arg(product), this, &FilterDialog::OnHelpMenuAbout);
    buttons[CameraButtons::Help]->setMenu(menu);
}

void OmbrelDialog::DressStrip()
{
    SetListItemStyleSheet(thumbnailStrip, QString::fromLatin1(StripStyle));
    thumbnailStrip->SetItemBackgroundImages(Picture(":/icons/transparent.png"), Picture(":/icons/thumbnail_active.png"));
    placeholderImage = Picture(":/icons/squiggley_camera.png");
    thumbnailStrip->setFocusPolicy(Qt::NoFocus);
}

void OmbrelDialog::CreateCarousels()
{
    const boost::shared_ptr<QImage> transparent = Picture(":/icons/transparent.png");
    carousels = new PartialSettingsThumbnailsWidget(this, ThumbnailItemSize, factorySettingsTree, Host(),
                                                    presetThumbnailFilter, QString::fromLatin1(CarouselStyle),
                                                    transparent, transparent, Picture(":/icons/squiggley_camera.png"));
    connect(carousels, &PartialSettingsThumbnailsWidget::LoadSetting, this, &OmbrelDialog::LoadSetting);
    connect(carousels, &PartialSettingsThumbnailsWidget::ValueChanged, this, &FilterDialog::OnUIParameterChanged);
    connect(carousels, &PartialSettingsThumbnailsWidget::AddUndoStep, this, &FilterDialog::AddStepToUndoStack);
    connect(this, &FilterDialog::CurrentParametersChanged, carousels,
            &PartialSettingsThumbnailsWidget::SetValueWithKey);
    carousels->setAutoFillBackground(false);
}

void OmbrelDialog::ConnectButtons()
{
    using namespace CameraButtons;
    connect(buttons[SelectAll], &QToolButton::clicked, this, &OmbrelDialog::OnBatchSelectDeselectToggled);
    connect(buttons[RemovePhotos], &QToolButton::clicked, this, &OmbrelDialog::RemoveSelectedFiles);
    connect(buttons[AddPhotos], &QToolButton::clicked, this, &OmbrelDialog::AddFiles);
    connect(buttons[News], &QToolButton::clicked, this, &OmbrelDialog::OnRSSFeedClicked);
    connect(buttons[SizeToggle], &QToolButton::clicked, this, &OmbrelDialog::toggleSize);
    connect(buttons[NextPhoto], &QToolButton::clicked, thumbnailStrip, &MultipleThumbnailsWidget::GotoNextImage);
    connect(buttons[PreviousPhoto], &QToolButton::clicked, thumbnailStrip,
            &MultipleThumbnailsWidget::GotoPreviousImage);
    connect(buttons[Random], &QToolButton::clicked, this, &OmbrelDialog::OnRandomClicked);
    connect(buttons[DoubleExposure], &QToolButton::clicked, this, &OmbrelDialog::OnDoubleExposureClicked);
    if (Host()->IsStandalone()) {
        connect(buttons[Exit], &QToolButton::clicked, this, &OmbrelDialog::OnDone);
        connect(buttons[Flickr], &QToolButton::clicked, this, &OmbrelDialog::OnSaveToFlickrClicked);
        connect(buttons[Facebook], &QToolButton::clicked, this, &OmbrelDialog::OnSaveToFacebookClicked);
        connect(buttons[SaveToDisk], &QToolButton::clicked, this, &OmbrelDialog::OnSaveClicked);
    }
}

// ---- Placing the areas ----

void OmbrelDialog::resizeEvent(QResizeEvent* event)
{
    ColorFilmDialog::resizeEvent(event);
    frame->resize(size());
    PlaceAreas();
}

void OmbrelDialog::PlaceAreas()
{
    // The frame computes its windows when it is resized, which for a hidden frame happens
    // only when it is shown; its own size decides until then.
    if (frame->size() != size())
        frame->resize(size());
    if (thumbnailStrip)
        thumbnailStrip->setGeometry(frame->StripRect());
    if (previewView)
        previewView->setGeometry(frame->PreviewRect());
    if (carousels)
        carousels->setGeometry(frame->CarouselRect());
}

bool OmbrelDialog::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest)
        PlaceAreas();
    else if (event->type() == QEvent::ToolTip)
        ShowGripToolTip(static_cast<QHelpEvent*>(event));
    return ColorFilmDialog::event(event);
}

// ---- What changes of the filter dialog ----

void OmbrelDialog::SaveDialogState(bool accepted)
{
    if (accepted)
        CurrentParameters().insert(ParameterCodes::SettingModified, true);
    ColorFilmDialog::SaveDialogState(accepted);
}

void OmbrelDialog::RestoreDialogState(QString lastMode)
{
    ColorFilmDialog::RestoreDialogState(lastMode);
    // The geometry is shared with the film windows, which the window manager may have left
    // maximised or full screen: the camera maximises with its own key and has no way out
    // of those states, so it takes only their place and size.
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    // The place it was left at may be one only the keyboard got it back from.
    MoveReachably(pos());
    AwaitStartingSetting();
}

void OmbrelDialog::RenderNextThumbnail()
{
    if (carousels && carousels->RenderNextThumbnail())
        return;
    ColorFilmDialog::RenderNextThumbnail();
}

void OmbrelDialog::ShowNewImage(int newImage)
{
    ColorFilmDialog::ShowNewImage(newImage);
    if (carousels)
        carousels->RefreshThumbnails();
}

// ---- Closing ----

void OmbrelDialog::CurrentValuesChanged()
{
    unsavedChanges = true;
    if (!startingSettingPending)
        valuesChanged = true;
    // The change reached the photo shown and the selected ones: their saved copies no
    // longer show it.
    QList<int> reached{Host()->GetCurrentImageIndex()};
    if (thumbnailStrip)
        reached += thumbnailStrip->GetSelectedImageIndexes();
    for (const int id : reached) {
        savedPhotos.remove(id);
        // The window's own start sets no photo's look of the user's.
        if (!startingSettingPending && id >= 0)
            changedPhotos.insert(id);
    }
    UpdateWindowTitle();
}

int OmbrelDialog::UnsavedPhotoCount() const
{
    int unsaved = 0;
    for (const int id : Host()->GetImageIds())
        unsaved += savedPhotos.contains(id) ? 0 : 1;
    return unsaved;
}

void OmbrelDialog::AwaitStartingSetting()
{
    if (factorySettingsTree && factorySettingsTree->SelectionScheduled()) {
        auto made = std::make_shared<QMetaObject::Connection>();
        *made = connect(factorySettingsTree, &SettingsTreeWidget::ScheduledSelectionsMade, this, [this, made] {
            startingSettingPending = false;
            disconnect(*made);
        });
        return;
    }
    startingSettingPending = false;
}

void OmbrelDialog::PhotosArrived(QList<int> ids)
{
    // Photos named again that were listed already bring nothing unsaved.
    if (!ids.isEmpty())
        unsavedChanges = true;
    UpdateWindowTitle();
}

bool OmbrelDialog::MayDiscardChanges()
{
    if (!unsavedChanges || Host()->GetImageCount() == 0)
        return true;
    // Right after the photos arrived nothing was changed: what is lost is that they were
    // never saved. After a save that wrote some of them, the rest are counted.
    const int photos = Host()->GetImageCount();
    const int unsaved = UnsavedPhotoCount();
    QString question;
    // The sentence agrees with the photos it counts: one of them "has", more "have".
    if (unsaved == 1 && photos > 1)
        question = valuesChanged ? tr("1 of %1 photos has changes that have not been saved and will be discarded.")
                                       .arg(photos)
                                 : tr("1 of %1 photos has not been saved yet, and its effects will be discarded.")
                                       .arg(photos);
    else if (unsaved > 0 && unsaved < photos)
        question = valuesChanged ? tr("%1 of %2 photos have changes that have not been saved and will be discarded.")
                                       .arg(unsaved)
                                       .arg(photos)
                                 : tr("%1 of %2 photos have not been saved yet, and their effects will be discarded.")
                                       .arg(unsaved)
                                       .arg(photos);
    else if (photos == 1 && !valuesChanged)
        question = tr("The photo has not been saved yet, and its effects will be discarded.");
    else
        question = valuesChanged ? tr("Some changes have not been saved and will be discarded.")
                                 : tr("The photos have not been saved yet, and their effects will be discarded.");
    const QMessageBox::StandardButton answer =
        HostDialogService::Current().AskWarning(this, BaseGraphicsApplication::ProductName(), question,
                                                QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
    return answer == QMessageBox::Discard;
}

void OmbrelDialog::closeEvent(QCloseEvent* event)
{
    // The window manager's close (its title bar, Alt+F4) ends the run as Exit does, so it
    // asks the same question first; a window already hidden has nothing left to ask about.
    if (isVisible() && !MayDiscardChanges()) {
        event->ignore();
        return;
    }
    ColorFilmDialog::closeEvent(event);
}

void OmbrelDialog::OnDone()
{
    if (!MayDiscardChanges())
        return;
    emit rerunFilterComingSoon();
    // Stored as on acceptance, but the run counts as cancelled: the program ends without
    // the batch a film window's OK starts.
    SaveDialogState(true);
    QDialog::reject();
}

// ---- Drops ----

void OmbrelDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void OmbrelDialog::dropEvent(QDropEvent* event)
{
    processAddedUrls(event->mimeData()->urls());
    event->acceptProposedAction();
}
