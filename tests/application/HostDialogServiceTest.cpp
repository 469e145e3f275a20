#include "application/HostDialogService.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

struct ShownBox
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QList<QMessageBox::StandardButton> buttons;
};

// Shows the real box with show, reads it as the user sees it and closes it.
ShownBox ReadBoxShownBy(const std::function<void()>& show)
{
    ShownBox shown;
    QTimer::singleShot(0, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.icon = box->icon();
        shown.title = box->windowTitle();
        shown.text = box->text();
        for (QAbstractButton* button : box->buttons())
            shown.buttons << box->standardButton(button);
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

} // namespace
