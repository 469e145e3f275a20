#include "product/dialog/ProductDialogFixture.h"

#include <QApplication>
#include <QDir>

#include "product/dialog/RecordingOutputDialog.h"
#include "support/TestImageFiles.h"

namespace {

using namespace CameraButtons;

// The camera used by someone who never touches the mouse: every key is sent to the active
// window, as the keyboard sends it.
class CameraKeyboard : public ProductDialogTest
{
protected:
    void Keys(const QKeySequence& keys) { QTest::keySequence(dialog->windowHandle(), keys); }
    void Tap(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(dialog->windowHandle(), key, modifiers);
    }
    // Tabs until key has the focus; false when a full round never reached it.
    bool TabTo(QWidget* key)
    {
        for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != key; ++tabs)
            Tap(Qt::Key_Tab);
        return QApplication::focusWidget() == key;
    }
    QWidget* Carousels(int carousel, int which) const
    {
        const PartialSettingsThumbnailsWidget& panel = *dialog->carousels;
        return which == 0 ? panel.PreviousButton(carousel)
                          : which == 1 ? panel.EnableSwitch(carousel) : panel.NextButton(carousel);
    }
    // The keys in the order Tab is to reach them.
    QList<QWidget*> WorkOrder() const
    {
        QList<QWidget*> order;
        for (const CameraButtons::Button key : {CameraButtons::AddPhotos, CameraButtons::RemovePhotos, CameraButtons::SelectAll, CameraButtons::PreviousPhoto, CameraButtons::NextPhoto})
            order << Button(key);
        for (int carousel = 0; carousel < PartialSettingsThumbnailsWidget::CarouselCount; ++carousel)
            order << Carousels(carousel, 0) << Carousels(carousel, 1) << Carousels(carousel, 2);
        for (const CameraButtons::Button key : {CameraButtons::Random, CameraButtons::DoubleExposure, CameraButtons::SaveToDisk, CameraButtons::Flickr, CameraButtons::Facebook, CameraButtons::News, CameraButtons::Help, CameraButtons::SizeToggle, CameraButtons::Exit})
            order << Button(key);
        return order;
    }
    static QString Name(const QWidget* widget)
    {
        return widget ? QString("%1 '%2'").arg(widget->metaObject()->className(), widget->toolTip()) : "nothing";
    }
};

TEST_F(CameraKeyboard, PhotosAreAddedEditedSavedSentAndTheCameraClosedFromKeysAlone)
{
    RecordingOutputDialog save(OutputDialogs::SaveToDisk);
    RecordingOutputDialog flickr(OutputDialogs::Flickr);
    OpenActive(0);

    // Ctrl+O opens the chooser; the photos chosen arrive.
    QStringList photos;
    for (const char* name : {"one.jpg", "two.jpg"}) {
        photos << sandbox.folders.filePath(name);
        WriteTestJpeg(photos.last(), TestJpegOptions{});
    }
    sandbox.dialogs.openFiles = photos;
    Keys(QKeySequence("Ctrl+O"));
    EXPECT_EQ(sandbox.dialogs.fileDialogs, 1);
    ASSERT_EQ(sandbox.host->GetImageCount(), 2);
    WaitUntilPhotoShown();

    // Tab goes round every key, in the order the work goes, and Shift+Tab back.
    const QList<QWidget*> order = WorkOrder();
    ASSERT_TRUE(TabTo(order.first())) << "Tab never reached the add key";
    for (int i = 1; i < order.size() * 2; ++i) {
        Tap(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order.at(i % order.size()))
            << "after " << Name(order.at((i - 1) % order.size())).toStdString() << " came "
            << Name(QApplication::focusWidget()).toStdString();
    }
    Tap(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), order.at(order.size() - 2));

    // Enter presses the key that has the focus (Space keeps showing the photo without the
    // effect): a random effect for the photo.
    const ParameterMap before = sandbox.Current();
    ASSERT_TRUE(TabTo(Button(Random)));
    Tap(Qt::Key_Return);
    EXPECT_NE(sandbox.Current(), before);

    // Ctrl+S saves the photos; Enter on the Flickr key sends them.
    Keys(QKeySequence("Ctrl+S"));
    EXPECT_EQ(save.runs.size(), 1);
    ASSERT_TRUE(TabTo(Button(Flickr)));
    Tap(Qt::Key_Return);
    EXPECT_EQ(flickr.runs.size(), 1);

    // Ctrl+Q asks about the unsaved work, as Exit does, and the answer closes the camera.
    sandbox.dialogs.answers = {QMessageBox::Cancel};
    Keys(QKeySequence("Ctrl+Q"));
    ASSERT_EQ(sandbox.dialogs.questions.size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    sandbox.dialogs.answers = {QMessageBox::Discard};
    Keys(QKeySequence("Ctrl+Q"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CameraKeyboard, AnEmptyCameraTabsOnlyThroughTheKeysThatWork)
{
    OpenActive(0);
    ASSERT_TRUE(TabTo(Button(AddPhotos)));
    Tap(Qt::Key_Tab);
    // The photo keys are greyed without photos; Tab passes them by.
    EXPECT_EQ(QApplication::focusWidget(), Carousels(0, 0)) << Name(QApplication::focusWidget()).toStdString();
    EXPECT_TRUE(TabTo(Button(Exit)));
    Tap(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Button(AddPhotos)) << Name(QApplication::focusWidget()).toStdString();
}

// The key that has the focus is drawn with a ring once the keyboard moved it, and only then.
TEST_F(CameraKeyboard, TheFocusedKeyShowsAFocusRing)
{
    OpenActive(1);
    myPushButton* key = Button(SaveToDisk);
    key->flashCount = 0;
    const QImage plain = key->grab().toImage();
    key->setFocus(Qt::MouseFocusReason);
    dialog->setAttribute(Qt::WA_KeyboardFocusChange, false);
    EXPECT_EQ(key->grab().toImage(), plain) << "a click drew a ring";
    Button(Random)->setFocus();
    ASSERT_TRUE(TabTo(key));
    EXPECT_NE(key->grab().toImage(), plain) << "the key Tab reached looks as it did without the focus";
    Tap(Qt::Key_Tab);
    EXPECT_EQ(key->grab().toImage(), plain) << "the ring stayed when the focus moved on";
}

} // namespace
