/*
 * Checks that the start-up registration alone is enough for the Facebook output to open its upload
 * dialog, and that leaving the sign-in is reported as not accepted. The settings point both
 * service addresses at a local fake server. A timer callback queued before the run finds the modal
 * dialog and presses its stop button, which lets the run return.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "bridge/CreateFilterDialog.h"
#include "filters/CreateFilter.h"
#include "product/RegisterProductDialog.h"
#include "product/dialog/OutputDialogs.h"
#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/ToFacebookDialog.h"
#include "support/FakeHttpServer.h"
#include "support/FilterBridgeSandbox.h"
#include "support/MemorySecretStore.h"

namespace {

// The camera's Facebook key reaches the upload dialog through the start-up registration.
TEST(UploadDialogRegistration, FacebookKeyOpensTheUploadDialog)
{
    FilterBridgeSandbox sandbox(OmbrelFilterType);
    MemorySecretStore secrets;
    FakeHttpServer service;
    sandbox.settings.Set(FacebookService::GraphAddressKey, service.Address("/"));
    sandbox.settings.Set(FacebookService::WebAddressKey, service.Address("/web/"));
    RegisterProductDialog();

    bool opened = false;
    // Leaving the sign-in closes the dialog without counting as an upload.
    std::function<void()> stopWhenOpen = [&] {
        auto* dialog = qobject_cast<ToFacebookDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // There is no modal widget of this type until the dialog is up, so the check queues
            // itself again every 10 ms.
            QTimer::singleShot(10, stopWhenOpen);
            return;
        }
        opened = true;
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Stop Authorization")
                button->click();
    };
    // Queued before Run, because the next statement after Run is reached only once the dialog has
    // closed.
    QTimer::singleShot(0, stopWhenOpen);
    const OutputDialogs::Outcome outcome = OutputDialogs::Run(OutputDialogs::Facebook, nullptr, {});
    EXPECT_TRUE(opened);
    EXPECT_FALSE(outcome.accepted);

    // The registrations belong to no object of this test, so null replaces them at the end.
    OutputDialogs::Register(OutputDialogs::Facebook, nullptr);
    OutputDialogs::Register(OutputDialogs::SaveToDisk, nullptr);
    RegisterFilterDialogFactory(OmbrelFilterType, nullptr);
}

} // namespace
