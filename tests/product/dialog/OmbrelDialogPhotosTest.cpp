#include "product/dialog/ProductDialogFixture.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QTest>

#include "support/PhotoFileNames.h"
#include "support/TestImageFiles.h"

namespace {

// Gives bare file names in the host's own order, so a comparison checks the order as well as the
// content, and the sandbox's folder does not matter.
QStringList Names(IHostAdapter& host)
{
    QStringList names;
    for (int id : host.GetImageIds())
        names << QFileInfo(host.GetImageRecord(id).fileName).fileName();
    return names;
}

// A drop is searched off the GUI thread: what it brings arrives a moment later.
bool WaitForPhotos(IHostAdapter& host, int count)
{
    // The count has to match exactly: if too many photos arrive and stay, the wait runs its full
    // 10 seconds and returns false, just as when too few come.
    return QTest::qWaitFor([&host, count] { return host.GetImageCount() == count; }, 10000);
}

// A drop of a folder with photos, a picture of another kind and a nested folder, together
// with a photo dropped by itself: only the photos come in, the single photo first; what
// the folder held besides goes unsaid (the folder brought photos).
TEST_F(ProductDialogTest, ADropTakesOnlyThePhotosOfFilesAndFolders)
{
    Open();
    const QString folder = sandbox.folders.filePath("drop");
    QDir().mkpath(sandbox.folders.filePath("drop/nested"));
    // The names cover an upper-case .JPEG ending and a photo one folder deeper; both count as
    // photos.
    for (const char* name : {"drop/one.jpg", "drop/TWO.JPEG", "drop/nested/three.jpg", "single.jpg"})
        WriteTestJpeg(sandbox.folders.filePath(name), TestJpegOptions{});
    sandbox.folders.writeFile("drop/picture.png", "not a photo");
    sandbox.folders.writeFile("drop/nested/notes.txt", "text");

    QMimeData data;
    // The folder is listed before the single photo, yet single.jpg is expected first. The web
    // address names no local file and must add neither a photo nor a warning, so 3 + 1 = 4 photos
    // are due.
    data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(sandbox.folders.filePath("single.jpg")),
                  QUrl("https://example.com/web.jpg")});
    // Qt's drag events only point to the mime data and do not own it, so data has to outlive both
    // of them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &drop);

    ASSERT_TRUE(WaitForPhotos(*sandbox.host, 4));
    EXPECT_EQ(Names(*sandbox.host), QStringList({"single.jpg", "one.jpg", "TWO.JPEG", "three.jpg"}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
    EXPECT_EQ(StripIds(), sandbox.host->GetImageIds());
    // The first new photo is the one shown.
    WaitUntilPhotoShown();
    EXPECT_EQ(sandbox.host->GetCurrentImageIndex(), sandbox.host->GetImageIds().first());
}

TEST_F(ProductDialogTest, DropsOnThePreviewComeInLikeDropsOnTheCamera)
{
    Open();
    const QString photo = sandbox.folders.filePath("p.jpg");
    WriteTestJpeg(photo, TestJpegOptions{});
    // Emitting the signal directly tests what the window does with the addresses, not how the
    // preview handles the drag itself.
    emit dialog->previewView->droppedData({QUrl::fromLocalFile(photo)});
    ASSERT_TRUE(WaitForPhotos(*sandbox.host, 1));
    EXPECT_EQ(Names(*sandbox.host), QStringList({"p.jpg"}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

// A drop that brings no photo changes nothing, and one message over the camera says why
// for everything dropped.
TEST_F(ProductDialogTest, ADropThatBringsNoPhotoSaysWhy)
{
    Open();
    QDir().mkpath(sandbox.folders.filePath("empty"));
    sandbox.folders.writeFile("flower.png", "not a photo");
    emit dialog->previewView->droppedData({QUrl::fromLocalFile(sandbox.folders.filePath("flower.png")),
                                           QUrl::fromLocalFile(sandbox.folders.filePath("empty"))});
    // The photo count is 0 from the start, so waiting for it would return at once; the warning is
    // what shows that the search has ended.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sandbox.dialogs.warnings.isEmpty(); }, 10000));
    EXPECT_EQ(sandbox.dialogs.warnings,
              QStringList("No photo was added. Ombrel opens JPEG photos (.jpg, .jpeg) and folders that hold them.\n\n"
                          + sandbox.folders.filePath("flower.png") + ": not a JPEG photo\n"
                          + sandbox.folders.filePath("empty") + ": no JPEG photo in this folder or its sub-folders"));
    EXPECT_EQ(sandbox.host->GetImageCount(), 0);
}

TEST_F(ProductDialogTest, TheAddKeyTakesThePhotosChosenAndRemembersTheirFolder)
{
    Open();
    sandbox.settings.Set("BrowseDir", "/where/i/was");
    const QString first = sandbox.folders.filePath("chosen/b.jpg");
    const QString second = sandbox.folders.filePath("chosen/a.jpg");
    QDir().mkpath(sandbox.folders.filePath("chosen"));
    for (const QString& path : {first, second})
        WriteTestJpeg(path, TestJpegOptions{});
    // Chosen as b before a, so the check on the names below would fail if the photos were sorted.
    sandbox.dialogs.openFiles = QStringList({first, second});
    Button(CameraButtons::AddPhotos)->click();

    EXPECT_EQ(sandbox.dialogs.openCaption, "Open File");
    EXPECT_EQ(sandbox.dialogs.openFolder, "/where/i/was");
    EXPECT_TRUE(ShowsThePhotosAlone(sandbox.dialogs.openFilter));
    EXPECT_EQ(Names(*sandbox.host), QStringList({"b.jpg", "a.jpg"}));
    EXPECT_EQ(QSettings().value("BrowseDir"), QVariant(sandbox.folders.filePath("chosen")));

    // Cancelled: nothing changes, not even the folder.
    sandbox.dialogs.openFiles.clear();
    // A folder different from the one just stored, so that any write on cancelling would show.
    sandbox.settings.Set("BrowseDir", "/kept");
    Button(CameraButtons::AddPhotos)->click();
    EXPECT_EQ(sandbox.host->GetImageCount(), 2);
    EXPECT_EQ(QSettings().value("BrowseDir"), QVariant("/kept"));
}

TEST_F(ProductDialogTest, TheMinusKeyAndTheDeleteKeyRemoveTheSelectedPhotos)
{
    Open(4);
    SelectPhotos({ids[1], ids[2]});
    Button(CameraButtons::RemovePhotos)->click();
    EXPECT_EQ(sandbox.host->GetImageIds(), QList<int>({ids[0], ids[3]}));
    EXPECT_EQ(StripIds(), QList<int>({ids[0], ids[3]}));

    // The delete key works wherever the focus is in the window.
    SelectPhotos({ids[3]});
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // Sent to the native window rather than to a widget, so Qt routes the key by focus as it does
    // a real one; that is why the window must be active first.
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Delete);
    EXPECT_EQ(sandbox.host->GetImageIds(), QList<int>({ids[0]}));
}

// One photo selected: all; pressed again: only the current one.
TEST_F(ProductDialogTest, TheAllKeyTogglesBetweenThePhotoAndAllPhotos)
{
    Open(3);
    const auto selected = [this] { return Strip().selectedItems().size(); };
    SelectPhotos({sandbox.host->GetCurrentImageIndex()});
    Button(CameraButtons::SelectAll)->click();
    EXPECT_EQ(selected(), 3);
    Button(CameraButtons::SelectAll)->click();
    EXPECT_EQ(selected(), 1);
    EXPECT_TRUE(Strip().currentItem()->isSelected());
    // With 0 of 3 selected the key selects one photo, not all: only a selection of exactly one is
    // seen here to grow to 3.
    Strip().clearSelection();
    Button(CameraButtons::SelectAll)->click();
    EXPECT_EQ(selected(), 1);
}

TEST_F(ProductDialogTest, TheArrowKeysStepThroughThePhotos)
{
    Open(3);
    const int first = sandbox.host->GetCurrentImageIndex();
    ASSERT_EQ(first, ids[0]);
    Button(CameraButtons::NextPhoto)->click();
    // Lets the new photo finish showing before the index is read and the next key is pressed.
    WaitUntilPhotoShown();
    EXPECT_EQ(sandbox.host->GetCurrentImageIndex(), ids[1]);
    Button(CameraButtons::PreviousPhoto)->click();
    WaitUntilPhotoShown();
    EXPECT_EQ(sandbox.host->GetCurrentImageIndex(), ids[0]);
}

} // namespace
