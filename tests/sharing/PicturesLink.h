#pragma once

#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/ClickLink.h"
#include "support/RecordingDialogService.h"
#include "support/RecordingUrlHandler.h"

// After an upload run, its link to the pictures closes the dialog once the user can see
// them: in the browser or, where none could be opened, with their address taken (OK).
// Cancel on the address leaves the dialog as it was, its link still there to try again.
// ranDialog makes a dialog that has run; its link is the label named seePicturesLabel and
// leads to pictures.
template <typename Dialog>
void ExpectThePicturesLinkClosesOnlyOnceThePicturesCanBeSeen(const std::function<std::unique_ptr<Dialog>()>& ranDialog,
                                                             const QUrl& pictures, RecordingDialogService& dialogs)
{
    const struct
    {
        const char* name;
        bool browserStarts;
        bool addressTaken;
        bool closes;
    } cases[] = {
        {"the browser shows them", true, true, true},
        {"no browser, the address taken", false, true, true},
        {"no browser, the address given up", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<Dialog> dialog = ranDialog();
        ASSERT_TRUE(dialog);
        RecordingUrlHandler desktop(c.browserStarts);
        dialogs.addresses.clear();
        dialogs.addressAnswers = {c.addressTaken};
        auto* link = dialog->template findChild<QLabel*>(QStringLiteral("seePicturesLabel"));
        ASSERT_TRUE(link && link->isVisible());

        ClickLink(*link);

        EXPECT_EQ(desktop.opened, c.browserStarts ? QList<QUrl>{pictures} : QList<QUrl>{});
        EXPECT_EQ(dialogs.addresses, c.browserStarts ? QStringList() : QStringList(pictures.toString(QUrl::FullyEncoded)));
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(dialog->result(), c.closes ? QDialog::Accepted : QDialog::Rejected);
    }
}
