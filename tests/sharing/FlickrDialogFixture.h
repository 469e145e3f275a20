#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "dialog/selection/SelectingFiles.h"
#include "filters/CreateFilter.h"
#include "sharing/FakeFlickrService.h"
#include "sharing/flickr/FlickrService.h"
#include "sharing/flickr/QtFlickr.h"
#include "sharing/flickr/ToFlickrDialog.h"
#include "support/FilterBridgeSandbox.h"
#include "support/MemorySecretStore.h"
#include "support/QtPrinters.h"
#include "support/RecordingUrlHandler.h"

// The upload dialog writing its photos behind, as the save dialog writes its own.
class WritingBehindFlickrDialog : public ToFlickrDialog
{
public:
    explicit WritingBehindFlickrDialog(const QList<int>& selected) : ToFlickrDialog(nullptr, selected)
    {
        writeBehind = true;
    }
};

// The upload dialog as the product window opens it, against the fake service: a live
// filter bridge over the stand-in host with photos written at test time, secrets in
// memory, the browser and message boxes recorded, and the temporary area a private
// folder of the test, so that what a run leaves there can be seen.
class FlickrDialogFixture : public ::testing::Test
{
protected:
    static constexpr const char* GroupId = "4242@N20";

    FlickrDialogFixture()
    {
        sandbox.settings.Set(QLatin1String(FlickrService::AddressKey), service.Address());
        sandbox.settings.Set(QLatin1String(FlickrService::ApiKeyKey), FakeFlickrService::ApiKey);
        sandbox.settings.Set(QLatin1String(FlickrService::SharedSecretKey), FakeFlickrService::Secret);
        sandbox.settings.Set(QLatin1String(FlickrService::GroupIdKey), QLatin1String(GroupId));
        previousTemp = qgetenv("TMPDIR");
        QDir().mkpath(temporaryArea());
        qputenv("TMPDIR", temporaryArea().toUtf8());
        service.groups << QLatin1String(GroupId);
    }
    ~FlickrDialogFixture() override { qputenv("TMPDIR", previousTemp); }

    QString temporaryArea() const { return sandbox.folders.filePath(QStringLiteral("tmp")); }
    // Everything below the temporary area, recursively.
    QStringList LeftInTemporaryArea() const
    {
        QStringList left;
        QDirIterator it(temporaryArea(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            left << it.next();
        return left;
    }

    // A user who signed in before: the token is in the secret store.
    void RememberSignIn()
    {
        secrets.secrets.insert(QStringLiteral("Flickr/token"), service.token);
        secrets.secrets.insert(QStringLiteral("Flickr/username"), service.username);
    }

    std::unique_ptr<ToFlickrDialog> Open(const QList<int>& selected = {})
    {
        std::unique_ptr<ToFlickrDialog> dialog(writingBehind ? new WritingBehindFlickrDialog(selected)
                                                             : new ToFlickrDialog(nullptr, selected));
        dialog->show();
        return dialog;
    }

    // Opens the dialog of a remembered user and waits until it has handled the answers to
    // its token check and to the set and group lists it asks for after it, together.
    std::unique_ptr<ToFlickrDialog> OpenSignedIn(const QList<int>& selected = {})
    {
        RememberSignIn();
        auto dialog = Open(selected);
        // Connected after the dialog's own handler, so a reply counts once it is handled.
        int handled = 0;
        const QMetaObject::Connection counting = QObject::connect(
            dialog->findChild<QtFlickr*>(), &QtFlickr::requestFinished, [&handled] { ++handled; });
        EXPECT_TRUE(WaitUntil([&] { return handled >= 3; }));
        QObject::disconnect(counting);
        EXPECT_TRUE(Child<QPushButton>(*dialog, "uploadButton")->isEnabled());
        EXPECT_TRUE(service.Methods().contains("flickr.photosets.getList"));
        EXPECT_TRUE(service.Methods().contains("flickr.groups.pools.getGroups"));
        return dialog;
    }

    // Presses Upload with every photo of the host chosen and waits for the run to end.
    bool Upload(ToFlickrDialog& dialog, const QString& photoset)
    {
        Child<SelectingFiles>(dialog, "selectingFiles")->SetProcessSelection(false);
        Child<QComboBox>(dialog, "photoSetCombo")->setEditText(photoset);
        Child<QPushButton>(dialog, "uploadButton")->click();
        return WaitUntil([&] { return Child<QPushButton>(dialog, "cancelButton")->text() == "Close"; });
    }

    template <typename T> static T* Child(const ToFlickrDialog& dialog, const char* name)
    {
        T* child = dialog.findChild<T*>(QLatin1String(name));
        if (!child)
            throw std::runtime_error(std::string("no control ") + name);
        return child;
    }

    static bool WaitUntil(const std::function<bool()>& condition, int timeoutMilliseconds = 10000)
    {
        for (int waited = 0; !condition() && waited < timeoutMilliseconds; waited += 5)
            QTest::qWait(5);
        return condition();
    }

    // Whether Open makes a dialog that writes its photos behind.
    bool writingBehind = false;
    FilterBridgeSandbox sandbox{OmbrelFilterType};
    MemorySecretStore secrets;
    RecordingUrlHandler browser;
    FakeFlickrService service;

private:
    QByteArray previousTemp;
};
