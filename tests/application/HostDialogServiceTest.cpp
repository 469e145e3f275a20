#include "application/HostDialogService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "application/AddressToCopyDialog.h"
#include "application/BreakableText.h"
#include "application/MessageDialog.h"
#include "imaging/io/ImageIO.h"
#include "support/TempFolder.h"
#include "support/TestImageFiles.h"
#include "support/Utf8Locale.h"

namespace {

struct ShownBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QList<QMessageBox::StandardButton> buttons;
    QSize size;
    // The width its text is given, and the least it needs without running past the edge.
    int textWidth = 0;
    int textNeeds = 0;
};

// Shows the real box with show, reads it as the user sees it and closes it.
ShownBox ReadBoxShownBy(const std::function<void()>& show)
{
    ShownBox shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.icon = box->Icon();
        shown.title = box->windowTitle();
        shown.text = box->Text();
        shown.size = box->size();
        shown.textWidth = box->TextLabel()->width();
        shown.textNeeds = box->TextLabel()->minimumSizeHint().width();
        shown.buttons = box->Buttons();
        box->done(0);
    });
    show();
    return shown;
}

TEST(HostDialogService, WarningsCloseWithTheirOneButton)
{
    HostDialogService dialogs;
    const struct
    {
        std::function<void()> show;
        QMessageBox::StandardButton button;
    } cases[] = {
        {[&] { dialogs.ShowWarning(nullptr, "Ombrel", "Careful."); }, QMessageBox::Ok},
        {[&] { dialogs.ShowWarningToClose(nullptr, "Ombrel", "Careful."); }, QMessageBox::Close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const ShownBox box = ReadBoxShownBy(c.show);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.title, "Ombrel");
        EXPECT_EQ(box.text, "Careful.");
        EXPECT_EQ(box.buttons, QList<QMessageBox::StandardButton>{c.button});
    }
}

// The smallest screen the program is made for, less the window manager's title bar.
const QSize SmallestScreen(800, 600);

// A photo name as long as a file name may be, and a path of ordinary words.
const QString LongName = QString(236, QChar(0x00E9)).left(118) + QString(118, 'x') + ".jpg";
const QString LongPath = "/home/someone/Pictures/" + LongName;

TEST(HostDialogService, ALongNameWrapsInsideTheBox)
{
    HostDialogService dialogs;
    const QString text = "These photos cannot be saved:\n\nUnable to save '" + LongPath
                         + "': The name is too long for the folder.\n\nSave the other photos?";
    const ShownBox box = ReadBoxShownBy([&] {
        dialogs.AskWarning(nullptr, "Photos That Cannot Be Saved", text, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No);
    });
    EXPECT_LE(box.size.width(), SmallestScreen.width());
    EXPECT_LE(box.size.height(), SmallestScreen.height());
    ASSERT_GT(box.textWidth, 0) << "no text label in the box";
    EXPECT_LE(box.textNeeds, box.textWidth) << "the name runs past the box's edge";
    // Only invisible breaks were added: the text reads as it was.
    EXPECT_EQ(QString(box.text).remove(QChar(0x200B)), text);
}

// A list taller than the screen scrolls inside the box: the box stays on the smallest
// screen with its buttons, and every line can still be scrolled to. A short text shows
// whole, with no scroll bar.
TEST(HostDialogService, ALongListScrollsInsideTheBoxWithItsButtonsOnScreen)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << "Unable to save '" + LongPath + "': The name is too long for the folder.";
    const struct
    {
        const char* name;
        QString text;
        bool scrolls;
    } cases[] = {
        {"a short text", "Save the other photos?", false},
        {"ten long names", "These photos cannot be saved:\n\n" + names.join('\n') + "\n\nSave the other photos?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool scrolls = false;
        int textShown = 0;
        int textHeight = 0;
        QSize size;
        QStringList buttonsOnIt;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            size = box->size();
            scrolls = box->TextArea()->verticalScrollBar()->isVisible();
            textShown = box->TextArea()->viewport()->height();
            textHeight = box->TextLabel()->height();
            for (const QMessageBox::StandardButton which : box->Buttons()) {
                const QAbstractButton* button = box->Button(which);
                if (box->rect().contains(QRect(button->mapTo(box, QPoint(0, 0)), button->size())))
                    buttonsOnIt << button->text();
            }
            box->done(0);
        });
        HostDialogService().AskWarning(nullptr, "Photos That Cannot Be Saved", c.text,
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        EXPECT_LE(size.width(), SmallestScreen.width());
        EXPECT_LE(size.height(), SmallestScreen.height());
        EXPECT_EQ(buttonsOnIt, (QStringList{"&Yes", "&No"}));
        EXPECT_EQ(scrolls, c.scrolls);
        if (c.scrolls) {
            EXPECT_GT(textHeight, textShown) << "the whole text is there to scroll to";
        } else {
            EXPECT_EQ(textHeight, textShown) << "the text shows whole";
        }
    }
}

// Escape answers what a QMessageBox answers: its one button, else Cancel or Close, else
// No; a button pressed, or its underlined letter typed, answers itself.
TEST(HostDialogService, EscapeAnswersTheButtonThatGivesUp)
{
    const struct
    {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton pressed; // NoButton: Escape
        QMessageBox::StandardButton answer;
    } cases[] = {
        {QMessageBox::Ok, QMessageBox::NoButton, QMessageBox::Ok},
        {QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, QMessageBox::No},
        {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Cancel},
        {QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::NoButton, QMessageBox::Cancel},
        {QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Discard, QMessageBox::Discard},
        {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes},
    };
    // A button's letter presses it, as in a QMessageBox.
    const struct
    {
        Qt::Key key;
        QMessageBox::StandardButton answer;
    } letters[] = {{Qt::Key_N, QMessageBox::No}, {Qt::Key_Y, QMessageBox::Yes}};
    for (const auto& l : letters) {
        SCOPED_TRACE(testing::Message() << "letter " << l.key);
        QTimer::singleShot(0, [&l] {
            if (auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget()))
                QTest::keyClick(box, l.key);
        });
        EXPECT_EQ(HostDialogService().Ask(nullptr, "Ombrel", "Go on?", QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::NoButton),
                  l.answer);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "buttons " << int(c.buttons) << ", pressed " << c.pressed);
        QTimer::singleShot(0, [&c] {
            auto* box = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (c.pressed == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->Button(c.pressed)->click();
        });
        EXPECT_EQ(HostDialogService().Ask(nullptr, "Ombrel", "Go on?", c.buttons, QMessageBox::NoButton), c.answer);
    }
}

TEST(BreakableText, BreaksOnlyLongWords)
{
    const QChar zw(0x200B);
    const struct
    {
        const char* name;
        QString text;
        QString expected;
    } cases[] = {
        {"short words stay", "Unable to save 'a-Ombrel.jpg': Permission denied.",
         "Unable to save 'a-Ombrel.jpg': Permission denied."},
        {"a long path breaks after its separators", "'/home/someone/Pictures/x'",
         QString("'/") + zw + "home/" + zw + "someone/" + zw + "Pictures/" + zw + "x'"},
        {"a long run breaks every 24 characters", QString(50, 'x'),
         QString(24, 'x') + zw + QString(24, 'x') + zw + "xx"},
        {"lines and spaces are kept", "a\n\n" + QString(30, 'y') + " b",
         "a\n\n" + QString(24, 'y') + zw + QString(6, 'y') + " b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BreakableText(c.text), c.expected);
    }
    // A character outside the basic plane is never split between its two halves.
    const QString faces = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(30);
    const QString broken = BreakableText(faces);
    EXPECT_EQ(QString(broken).remove(zw), faces);
    for (int i = 1; i < broken.size(); ++i)
        EXPECT_FALSE(broken.at(i) == zw && broken.at(i - 1).isHighSurrogate()) << "split at " << i;
}

// Where no browser could be started, the address is offered whole, ready to copy, in a
// dialog that fits the smallest screen; OK goes on, Cancel gives up.
TEST(HostDialogService, AnAddressToOpenElsewhereIsOfferedToCopy)
{
    const QString address = "https://example.com/services/auth/?api_key=0123456789abcdef&frob=" + QString(200, 'f')
                            + "&perms=write&api_sig=" + QString(32, 'a');
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QApplication::clipboard()->clear();
        QSize size;
        QString shownAddress;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<AddressToCopyDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            size = dialog->size();
            shownAddress = dialog->AddressField()->text();
            dialog->CopyButton()->click();
            if (ok)
                QMetaObject::invokeMethod(dialog, "accept");
            else
                dialog->reject();
        });
        HostDialogService dialogs;
        EXPECT_EQ(dialogs.AskToOpenAddress(nullptr, "Authorize", "The web browser could not be opened.", address), ok);
        EXPECT_EQ(shownAddress, address);
        EXPECT_EQ(QApplication::clipboard()->text(), address);
        EXPECT_LE(size.width(), SmallestScreen.width());
        EXPECT_LE(size.height(), SmallestScreen.height());
    }
}

// The file dialog (the toolkit's own, as offscreen and wherever no desktop's is at hand)
// answers a photo whose name is not UTF-8 (an old camera's "caf\xE9.jpg") by a name that
// stands for its bytes, and the photo is read by it.
TEST(HostDialogService, TheFileDialogAnswersAPhotoWhoseNameIsNotUtf8ByItsBytes)
{
    const Utf8Locale locale;
    TempFolder folder;
    const QString cafe = WritePhotosOfAnOldCamera(folder.path());
    ASSERT_FALSE(cafe.isEmpty());
    QTimer::singleShot(0, [&cafe] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->selectFile(cafe);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const QStringList chosen =
        HostDialogService::Current().GetOpenFileNames(nullptr, QStringLiteral("Open File"), folder.path(),
                                                      QStringLiteral("JPEG Images(*.jpg *.jpeg)"));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(QFile::encodeName(chosen.first()), QFile::encodeName(cafe));
    ImageIO io;
    EXPECT_NO_THROW(io.Load(chosen.first()));
    ::unlink(QFile::encodeName(cafe).constData());
}

} // namespace
