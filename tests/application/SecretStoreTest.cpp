#include "application/SecretStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTest>
#include <optional>

#include "support/SettingsSandbox.h"

namespace {

// A desktop without a reachable secret store: the session bus points nowhere.
class NoSessionBus
{
public:
    NoSessionBus() : saved(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ombrel-test-bus");
    }
    ~NoSessionBus() { qputenv("DBUS_SESSION_BUS_ADDRESS", saved); }

private:
    QByteArray saved;
};

bool AnyFileMentions(const QString& folder, const QByteArray& text)
{
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

} // namespace

// Without a store the user signs in again next time: the token is neither kept nor
// written anywhere in the clear (the keychain library's plain-text fallback stays off).
TEST(SecretStore, WithoutADesktopStoreWritesFailAndNothingIsKeptInTheClear)
{
    SettingsSandbox settings;
    NoSessionBus noBus;
    const QString token = QStringLiteral("token-72157-secret");

    std::optional<bool> written;
    SecretStore::Current().Write("flickr/token", token, [&](bool ok) { written = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return written.has_value(); }, 20000));
    EXPECT_FALSE(*written);

    std::optional<bool> found;
    SecretStore::Current().Read("flickr/token", [&](bool wasFound, const QString&) { found = wasFound; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 20000));
    EXPECT_FALSE(*found);

    EXPECT_FALSE(AnyFileMentions(settings.Folder(), token.toUtf8()));
}
