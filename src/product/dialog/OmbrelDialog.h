#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <QUrl>
#include <array>
#include <boost/shared_ptr.hpp>

#include "dialog/film/ColorFilmDialog.h"
#include "product/camera/CameraButtons.h"
#include "product/dialog/OutputDialogs.h"

class Filter;
class PartialSettingsThumbnailsWidget;
class PhotoSearchRun;
struct PhotoSearchResult;
class QAction;
class QCloseEvent;
class QHelpEvent;
class QMoveEvent;
class QTreeWidgetItem;
class RSSFeed;
class SingleImageFramer;
class myPushButton;

// The product's own window, the only one its users work in: a picture of a camera that fills
// a frameless window, with image buttons on it, the photo strip and the preview showing
// through its windows and the film, mood and frame carousels on its right. It is the filter
// dialog of the product filter and keeps the filter dialog's machinery (the current
// parameters, undo, the redraw schedule, the preview, the strip, the shortcuts, the hidden
// settings trees whose factory tree supplies the carousels' presets); it replaces the film
// windows' layout, tool bar, panels and OK/Cancel with the camera.
//
// The user moves the camera by dragging its picture, resizes it by dragging the grip in its
// bottom-right corner and maximises it with the size key or a double click ("WindowsState"
// remembers which). Closing it (Exit, Escape, the window manager's close) ends the program's
// run, after a question when changes were not saved. Where the desktop cannot show through
// a window (X11 without a compositing manager, the offscreen platform) the camera stands on
// an opaque background.
//
// Everything runs on the GUI thread.
class OmbrelDialog : public ColorFilmDialog
{
    Q_OBJECT

public:
    // The parent is not used: the camera is a window of its own.
    explicit OmbrelDialog(QWidget* parent);
    ~OmbrelDialog() override;

    void CreateLayout() override;
    void CreateParameterControls() override {}
    // On acceptance the stored last parameters count as modified, so that the next start
    // shows them as the user's own rather than as a factory setting.
    void SaveDialogState(bool accepted) override;
    void UpdateDependentControls(int, QVariant) override {}
    // The saved window state, without what the camera cannot show or undo.
    void RestoreDialogState(QString lastMode) override;
    // The camera keeps its place in the filter dialogs' own group, where it always has.
    QString WindowGeometryGroup() const override { return QString(); }
    // The carousels' preset previews first; the strip's photos when none is pending.
    void RenderNextThumbnail() override;
    // New photos start with the current parameters, or a random combination when the user
    // asked for one; never with a double exposure.
    void GetThumbnailParameters(QMap<int, QVariant>& parameters) override;

    // Whether Exit would warn about unsaved changes.
    bool HasUnsavedChanges() const { return unsavedChanges; }
    // Every change of the current values, by any key, control or load, leaves the work unsaved.
    void CurrentValuesChanged() override;
    // From the preset a carousel shows: the tree may still point at a setting the camera
    // replaced since (the neutral setting, whose names the carousels drew presets for).
    void StepThroughSettings(bool forward) override;
    bool IsMaximised() const { return maximised; }
    myPushButton* Button(CameraButtons::Button which) const { return buttons[which]; }

public slots:
    // A carousel's choice: the factory preset is loaded into the current parameters.
    void LoadSetting(QTreeWidgetItem* item);
    void OnRandomClicked(bool);
    void OnSaveClicked(bool);
    void OnSaveToFlickrClicked(bool);
    void OnSaveToFacebookClicked(bool);
    void OnDoubleExposureClicked(bool);
    void OnDone();
    void OnRSSFeedClicked(bool);
    void RSSStateChanged();
    void RemoveSelectedFiles();
    void OnBatchSelectDeselectToggled(bool);
    void AddFiles();
    // Dropped files and folders are searched for photos off the GUI thread; the photos
    // found are added, and what was left out is told in one message.
    void processAddedUrls(QList<QUrl> urls);
    // F1 and the help menu's first entry: the manual, or the web site where it is missing.
    void OnHelp();
    void OnHelpMenuOpenWebSite();
    void OnHelpMenuOpenFacebookPage();
    void OnHelpMenuOpenFlickrPage();
    void OnHelpMenuOpenTwitterPage();
    void OnRandomizeEffectsForNewImages();
    void toggleSize();
    void CheckResize();
    void CopyCurrentParametersToControls() override;
    // The title names the presets of the parts switched on, which are what the photo shows,
    // and says "(modified)" only while closing would ask about unsaved work.
    void UpdateWindowTitle() override;
    // F5: the neutral setting, with the carousels the user switched off kept off, as the
    // random key keeps them.
    void LoadNeutralSettingKeepingSwitches();
    // Photos added after a save are not saved yet.
    void PhotosArrived(QList<int> ids);
    // Photos removed, by the user or because they could not be read, take their unsaved
    // work with them.
    void PhotosLeft(QList<int> ids);
    // The keys that work on photos are offered only while there are photos, and the title
    // follows what can be lost.
    void UpdatePhotoControls();

protected:
    void ShowNewImage(int newImage) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Building the window, in CreateLayout's order.
    void CreateButtons();
    // Ctrl+O adds photos, Ctrl+Q ends the run as Exit does, and Tab reaches every key in
    // the order the work goes.
    void CreateKeyboardAccess();
    void CreateHelpMenu();
    void DressStrip();
    void CreateCarousels();
    void ConnectButtons();
    // The strip, the preview and the carousels follow the camera frame's windows.
    void PlaceAreas();

    // Whether closing may go on: true when nothing unsaved would be lost or the user chose
    // to discard it.
    bool MayDiscardChanges();
    // The photos not saved since their effects last changed (or since they arrived).
    int UnsavedPhotoCount() const;
    // Whether the selected photos may go: true when none carries unsaved changes or the
    // user chose to discard them.
    bool MayRemovePhotos(const QList<int>& ids);
    // The setting the window starts with is loaded a moment after the window is built;
    // until then loads are no changes of the user's.
    void AwaitStartingSetting();

    // Runs a save or upload dialog for the selected photos; one that processed every
    // photo clears the unsaved-changes flag.
    void RunOutputDialog(OutputDialogs::Kind kind, QWidget* parent);
    // The browser's answer to a click on the news button.
    void NewsPageOpened(bool opened);
    // The photo shown keeps the current parameters in its record; its thumbnail is redrawn.
    void StoreParametersOfShownPhoto();
    // The available area of the screen under the cursor.
    QRect AvailableScreenArea() const;
    // Moves the camera there, or as near as keeps its title area on a screen.
    void MoveReachably(const QPoint& topLeft);
    // Brings the camera back where its title area is on a screen, if it is not.
    void KeepReachable();
    // Keeps the camera reachable when a screen goes or its available area changes.
    void WatchScreens();
    bool OnGrip(const QPoint& position) const;
    // The grip shows itself pressed, and the cursor the diagonal arrows, while the pointer
    // is over it.
    void ShowGripUnderPointer(bool under);
    // The grip's tool tip, shown by the window (the grip lets events through); hidden
    // elsewhere on the camera.
    void ShowGripToolTip(QHelpEvent* event);
    // Whether a press at position lands on the camera itself, not on a key, the preview,
    // the strip or the carousels.
    bool OnCameraItself(const QPoint& position) const;

    // Renders the carousels' preset previews; shared with nothing else.
    boost::shared_ptr<Filter> presetThumbnailFilter;
    PartialSettingsThumbnailsWidget* carousels = nullptr;
    // Set at start (the photos the camera opens with are not saved yet), by photos added
    // later and by every change of the current values; cleared by a save or upload that
    // covered every photo.
    bool unsavedChanges = true;
    // Whether the current values changed since the photos were last all saved, or since
    // they arrived: the question on closing says what would be lost.
    bool valuesChanged = false;
    // The photos a save or upload wrote whole since their effects last changed: the
    // question on closing counts the others.
    QSet<int> savedPhotos;
    // The photos whose effects the user changed since they arrived or were last saved:
    // removing one of them asks first, as closing does.
    QSet<int> changedPhotos;
    // Until the factory tree has selected the setting the window starts with: its load is
    // the start's, no change of the user's.
    bool startingSettingPending = true;
    // The next setting loaded keeps the carousels' switches.
    bool keepSwitchesOnLoad = false;
    RSSFeed* newsFeed = nullptr;
    SingleImageFramer* frame = nullptr;
    std::array<myPushButton*, CameraButtons::Count> buttons{};

    // Where the cursor (global) and the window were when a button went down.
    QPoint pressCursor;
    QPoint pressWindow;
    bool moving = false;
    bool resizing = false;
    // The window's size divided by the press position, for the grip drag.
    double widthRatio = 1.0;
    double heightRatio = 1.0;
    bool maximised = false;
    QRect geometryBeforeMaximising;
    QTimer resizeCheckTimer;
    QSize pendingSize;
    // When the cursor last moved during a grip drag (the clock's milliseconds); -1: not since
    // the press.
    qint64 lastGripMove = -1;
    QAction* randomizeAction = nullptr;
    // The search of dropped paths, made with the first drop.
    PhotoSearchRun* droppedPhotoSearch = nullptr;

private:
    void OnDroppedPhotosFound(const PhotoSearchResult& result);
};
