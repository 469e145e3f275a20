/*
 * Runs GraphClient against a fake HTTP server whose address goes into sandboxed settings, from
 * where the client takes the service's address. A test routes the replies, sends requests and then
 * waits on signal spies, since answers arrive through the event loop. The last two tests need no
 * server: they check how a reply body becomes text and which addresses hold without settings.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <chrono>

#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/GraphClient.h"
#include "support/AddressSpaceLimit.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RunawayTimeLimit.h"
#include "support/SettingsSandbox.h"

namespace {

TEST(GraphClient, OverlappingRequestsEachGetTheirOwnReply)
{
    SettingsSandbox settings;
    FakeHttpServer graph;
    settings.Set(FacebookService::GraphAddressKey, graph.Address("/"));
    FakeHttpServer::Reply slowUser;
    // The user request stays open on purpose, so the two later requests must finish without
    // waiting for it or setting off its signal.
    slowUser.stall = true;
    graph.Route("/me", slowUser);
    FakeHttpServer::Reply albums;
    albums.body = R"({"data":[]})";
    graph.Route("/me/albums", albums);

    GraphClient client;
    client.SetToken("t");
    QSignalSpy users(&client, &GraphClient::UserReplied);
    QSignalSpy listed(&client, &GraphClient::AlbumsReplied);
    QSignalSpy created(&client, &GraphClient::AlbumCreated);
    client.RequestUser();
    client.RequestAlbums();
    client.CreateAlbum(QString::fromUtf8("Ærø & co"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed.size() == 1 && created.size() == 1; }, 5000));
    EXPECT_EQ(users.size(), 0);
    EXPECT_EQ(listed.at(0).at(1).toString(), R"({"data":[]})");
}

// A reply larger than any the service sends is broken off soon after the limit, announced
// or not, and fails like any other.
TEST(GraphClient, AReplyLargerThanAnyIsBrokenOffAndFails)
{
    SettingsSandbox settings;
    FakeHttpServer graph;
    settings.Set(FacebookService::GraphAddressKey, graph.Address("/"));
    GraphClient client;
    QSignalSpy listed(&client, &GraphClient::AlbumsReplied);
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "length unannounced");
        // The middle piece has 26 bytes and is repeated 20,000,000 times, which makes a body of
        // about 520 MB.
        graph.RouteStreamed("/me/albums", {R"({"data":[)", R"({"id":"1","name":"Album"},)", 20'000'000, "]}"},
                            announced);
        // The checks below read the first entry, so entries of the previous round must go.
        graph.streamedBytes.clear();
        listed.clear();
        {
            const RunawayTimeLimit time("listing 500 MB of albums", std::chrono::seconds(120));
            // 256 << 20 is 256 MiB, about half the body, so gathering the whole reply in memory
            // would not fit.
            const AddressSpaceLimit memory(256 << 20);
            client.RequestAlbums();
            ASSERT_TRUE(listed.wait(60'000));
        }
        EXPECT_EQ(listed.at(0).at(0).value<QNetworkReply::NetworkError>(), QNetworkReply::OperationCanceledError);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !graph.streamedBytes.isEmpty(); }, 60'000));
        EXPECT_LT(graph.streamedBytes.first(), 64 << 20);
    }
}

TEST(GraphClient, BodyIsUtf8UpToTheFirstNul)
{
    // The length is given because the literal holds a NUL: 10 bytes of JSON, the NUL and three
    // bytes that must not appear.
    EXPECT_EQ(GraphClient::BodyText(QByteArray("{\"n\":\"\xc3\xa9\"}\0junk", 14)), QString::fromUtf8("{\"n\":\"é\"}"));
}

// Without settings every address the dialog uses speaks https.
TEST(GraphClient, ServiceDefaultsAreEncrypted)
{
    SettingsSandbox settings;
    for (const QString& address :
         {FacebookService::GraphAddress(), FacebookService::WebAddress(), FacebookService::SuccessPageAddress(),
          FacebookService::AuthorizationUrl().toString(), FacebookService::PhotoPageUrl("1").toString()})
        EXPECT_TRUE(address.startsWith("https://")) << address.toStdString();
    EXPECT_TRUE(QUrlQuery(FacebookService::AuthorizationUrl())
                    .queryItemValue("redirect_uri", QUrl::FullyDecoded)
                    .startsWith("https://"));
}

} // namespace
