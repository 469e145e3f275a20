/*
 * Runs the Flickr client against the fake service and checks both ends: what the service received
 * and what the client reported. The fixture points the address setting at the fake and collects
 * the finished requests; a test sends its requests, spins the event loop until the replies or
 * calls it needs are in, and then compares. Signatures and upload boundaries are tested without
 * the fixture, as plain functions. The other tests cover request ids, signed queries, forms and
 * uploads, the sign-in address, and failures by status, refused connection, timeout and size.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "sharing/FakeFlickrService.h"
#include "sharing/flickr/FlickrService.h"
#include "sharing/flickr/QtFlickr.h"
#include "sharing/flickr/QtFlickrPrivate.h"
#include "support/SettingsSandbox.h"
#include "support/TempFolder.h"

namespace {

// The arguments of one requestFinished signal, kept so that a test can look at them once the event
// loop has returned.
struct Finished
{
    int id = 0;
    QtfResponse response;
    QtfError error;
};

// A client of the fake service, with every reply it receives collected.
class QtFlickrTest : public ::testing::Test
{
protected:
    QtFlickrTest()
    {
        // client is already built when this runs, since members are made before the constructor's
        // body. It works because the client looks up the address when it makes a request.
        settings.Set(QLatin1String(FlickrService::AddressKey), service.Address());
        QObject::connect(&client, &QtFlickr::requestFinished,
                         [this](int id, QtfResponse response, QtfError error, void*) {
                             finished.append({id, response, error});
                         });
    }

    // Spins until count replies have arrived.
    bool WaitForReplies(int count)
    {
        // Gives up after 1000 waits of 5 ms, about 5 seconds, so a lost reply fails the test
        // instead of hanging it. count includes the replies already collected: a test that waits
        // for a second one asks for 2.
        for (int i = 0; i < 1000 && finished.size() < count; ++i)
            QTest::qWait(5);
        return finished.size() >= count;
    }

    // The reply to the request of that id. Each request has a connection of its own, so
    // replies come in whatever order the service answers them.
    Finished ReplyTo(int id) const
    {
        for (const Finished& reply : finished)
            if (reply.id == id)
                return reply;
        // ASSERT macros need a function that returns nothing, so the failure is recorded here and
        // the caller goes on with an empty reply. Its id 0 belongs to no request, as ids start at
        // 1.
        ADD_FAILURE() << "no reply to request " << id;
        return Finished();
    }

    // Declared first, so that the sandbox is in place before the service and the client are built
    // and is taken down after them.
    SettingsSandbox settings;
    FakeFlickrService service;
    QtFlickr client{FakeFlickrService::ApiKey, FakeFlickrService::Secret};
    QList<Finished> finished;
    TempFolder folder;
};

QtfCall Call(const QString& method, const QMap<QString, QString>& arguments = {})
{
    return QtfCall{method, arguments};
}

TEST(QtFlickrSignatureTest, SignsTheSecretThenEachNameAndValueInCodeUnitOrderAsUtf8)
{
    const QString key = FakeFlickrService::ApiKey;
    struct Case
    {
        const char* name;
        // A QMap hands out its names sorted by code unit, whatever order a row lists them in. In
        // the third row B (66) comes before a (97), and a before ab, so the text signed after the
        // secret is Bxayabz.
        QMap<QString, QString> parameters;
        // Written out rather than computed with the fake's Sign, so that a mistake made in both
        // places could not go unnoticed.
        const char* signature;
    } cases[] = {
        {"names sorted: a1 api_key b2 method", {{"b", "2"}, {"a", "1"}, {"api_key", key}, {"method", "m"}},
         "5886c2a320ff6488de1ab14ac97b24a3"},
        {"non-ASCII value signed as UTF-8", {{"title", QStringLiteral("Café Ü")}, {"method", "flickr.photosets.create"},
                                              {"api_key", key}},
         "f3724f8ed6298c0c81638b52674266cb"},
        {"upper case first, prefix before longer name", {{"ab", "z"}, {"a", "y"}, {"B", "x"}},
         "f08f5a92c865db62264e4508f7c6fa3a"},
        {"no parameters: the secret alone", {}, "97304c60b09d7fa96bc9fd06a19935dc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFlickrPrivate::Signature(FakeFlickrService::Secret, c.parameters), QLatin1String(c.signature))
            << c.name;
}

TEST(QtFlickrSignatureTest, BoundaryHasFifteenCharactersFromOneToNineOrBToX)
{
    // The characters 0, a, y and z are left out. A single boundary might fit by luck, so 50 are
    // tried.
    const QRegularExpression form(QStringLiteral("^[1-9b-x]{15}$"));
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(form.match(QString::fromLatin1(QtFlickrPrivate::MakeBoundary())).hasMatch());
}

TEST_F(QtFlickrTest, RequestIdsCountUpAcrossGetPostAndUpload)
{
    EXPECT_EQ(client.Get(Call("flickr.auth.getFrob"), {}, nullptr), 1);
    EXPECT_EQ(client.Post(Call("flickr.auth.getFrob"), {}, nullptr), 2);
    // The file does not exist, yet the upload takes an id and ends with a reply like the others;
    // otherwise the wait for three replies would fail.
    EXPECT_EQ(client.Upload(QtfUploadPhoto{folder.filePath("missing.jpg"), {}, {}}, {}, nullptr), 3);
    ASSERT_TRUE(WaitForReplies(3));
}

TEST_F(QtFlickrTest, GetQueryAndPostBodyAreTheSameSignedItemsEndingWithTheSignature)
{
    // The client's own values win over arguments of the same name; without a token none is sent.
    const QtfCall call = Call("flickr.test.echo", {{"b", "2"}, {"a", "1"}, {"method", "other"}, {"api_key", "bad"}});
    client.Get(call, {}, nullptr);
    client.Post(call, {}, nullptr);
    // What the service received is compared here, so the test waits for calls to arrive and not
    // for replies.
    ASSERT_TRUE(service.WaitForCalls(2));

    // The two may arrive in either order.
    const QList<FakeHttpServer::Request> requests = service.server.RequestsTo(QStringLiteral("/services/rest/"));
    ASSERT_EQ(requests.size(), 2);
    const bool getFirst = requests.at(0).method == "GET";
    const FakeHttpServer::Request get = requests.at(getFirst ? 0 : 1);
    const FakeHttpServer::Request post = requests.at(getFirst ? 1 : 0);
    // Taken from the target still encoded, so that it can be compared with the form body byte for
    // byte.
    const QByteArray query = get.target.mid(get.target.indexOf('?') + 1);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(query, post.body);
    // Arguments that won over the client's own values would show here as api_key=bad and
    // method=other. api_sig stands last, outside the sorted order, because it is made from the
    // items before it.
    EXPECT_TRUE(query.startsWith("a=1&api_key=" + FakeFlickrService::ApiKey.toLatin1() + "&b=2&method=flickr.test.echo&api_sig="))
        << query.constData();
    EXPECT_FALSE(query.contains("auth_token"));
    for (const FakeFlickrService::Call& received : service.calls)
        EXPECT_TRUE(received.signatureValid) << received.httpMethod.constData();
}

TEST_F(QtFlickrTest, ValuesInAnyScriptAndWithFormCharactersPassTheSignatureCheck)
{
    client.SetAuthToken(service.token);
    // Holds characters that have a meaning in form data (&, +, =, %) and letters of several
    // scripts. If one were encoded wrongly on the way, the service would read another title than
    // the one signed.
    const QString title = QStringLiteral("Café & Ünïcode + 東京 = 100%");
    client.Post(Call("flickr.photosets.create", {{"title", title}, {"primary_photo_id", "5"}}), {}, nullptr);
    client.Get(Call("flickr.photosets.create", {{"title", title}, {"primary_photo_id", "6"}}), {}, nullptr);
    ASSERT_TRUE(WaitForReplies(2));
    for (const Finished& reply : finished)
        EXPECT_EQ(reply.error.code, 0) << reply.error.message.toStdString();
    // Both requests carry the same title, so it does not matter which of them the service handled
    // first.
    EXPECT_EQ(service.photosets.value(0).second, title);
    EXPECT_EQ(service.CallsOf("flickr.photosets.create").value(0).parameters.value("auth_token"), service.token);
}

TEST_F(QtFlickrTest, UploadSendsSignedFieldsThenOnlyTheFileNameAndEveryByte)
{
    const QByteArray bytes("\xff\xd8 some jpeg bytes\r\n--not a boundary\xff\xd9", 37);
    const QString path = folder.writeFile(QStringLiteral("Été à la plage.jpg"), bytes);
    client.SetAuthToken(service.token);
    const int uploadId = client.Upload(
        QtfUploadPhoto{path, {}, {{"tags", QStringLiteral("Ombrel \"Kodak Ü Film\"")}, {"is_public", "1"}}},
        {{"photoid", ""}}, nullptr);
    // A photo id makes this a replacement: the service records it as "replace", with 42 as
    // photo_id, and not as a second "upload".
    client.Upload(QtfUploadPhoto{path, QStringLiteral("42"), {}}, {}, nullptr);
    ASSERT_TRUE(WaitForReplies(2));

    // The two may arrive, and be answered, in either order.
    ASSERT_EQ(service.CallsOf("upload").size(), 1);
    const FakeFlickrService::Call upload = service.CallsOf("upload").at(0);
    EXPECT_TRUE(upload.signatureValid);
    // path includes the folder, but its last part alone may reach the service, with its accents
    // intact.
    EXPECT_EQ(upload.fileName, QStringLiteral("Été à la plage.jpg"));
    // The content has a line break followed by two hyphens, the way a multipart delimiter begins,
    // and bytes that are not valid UTF-8; neither may cut it short or change it.
    EXPECT_EQ(upload.fileBytes, bytes);
    EXPECT_EQ(upload.parameters.value("tags"), QStringLiteral("Ombrel \"Kodak Ü Film\""));
    const Finished uploaded = ReplyTo(uploadId);
    EXPECT_EQ(uploaded.error.code, 0);
    EXPECT_EQ(uploaded.response.value("photoid").text, QStringLiteral("1001"));

    const QList<FakeHttpServer::Request> uploadRequests = service.server.RequestsTo(QStringLiteral("/services/upload/"));
    // The replacement goes to another path, so one request is expected here although two files
    // were sent.
    ASSERT_EQ(uploadRequests.size(), 1);
    const QByteArray type = uploadRequests.at(0).Header("content-type");
    // 9 is the length of "boundary=", so this is the rest of the header after it.
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    EXPECT_EQ(boundary.size(), 15);
    // The file has to be the last part of the form: right after its bytes comes the closing
    // delimiter, which is the boundary with two hyphens on either side.
    EXPECT_TRUE(upload.rawBody.endsWith(bytes + "\r\n--" + boundary + "--\r\n\r\n"));

    ASSERT_EQ(service.CallsOf("replace").size(), 1);
    const FakeFlickrService::Call replace = service.CallsOf("replace").at(0);
    EXPECT_EQ(replace.parameters.value("photo_id"), "42");
    EXPECT_TRUE(replace.signatureValid);
}

TEST_F(QtFlickrTest, AuthorizationAddressIsSignedOverKeyFrobAndPermissions)
{
    const QUrl url = client.AuthorizationUrl(QStringLiteral("frob-1"), QStringLiteral("write"));
    EXPECT_TRUE(url.toString().startsWith(service.Address() + "services/auth/?api_key="));
    const QUrlQuery query(url);
    const QMap<QString, QString> signedItems{
        {"api_key", FakeFlickrService::ApiKey}, {"frob", "frob-1"}, {"perms", "write"}};
    // The signature is made from these three items alone. An item added to the address but not
    // signed, or signed but not listed here, would need this map to change too.
    EXPECT_EQ(query.queryItemValue("api_sig"), FakeFlickrService::Sign(signedItems));
    EXPECT_EQ(query.queryItems().last().first, "api_sig");
}

TEST_F(QtFlickrTest, NetworkAndHttpFailuresAreCode1001WithoutReadingTheBody)
{
    // The body is a good reply with a frob in it, so the error and the empty response below can
    // come from the status 500 alone.
    FakeHttpServer::Reply broken = FakeFlickrService::Rsp("ok", "<frob>f</frob>");
    broken.status = 500;
    service.Answer("flickr.auth.getFrob", [broken](const FakeFlickrService::Call&) { return broken; });
    client.Get(Call("flickr.auth.getFrob"), {{"frob", ""}}, nullptr);
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ(finished.at(0).error.code, QtfError::NetworkFailure);
    EXPECT_TRUE(finished.at(0).response.isEmpty());

    // Nothing listens on port 9 of this machine: the connection is refused.
    settings.Set(QLatin1String(FlickrService::AddressKey), QStringLiteral("http://127.0.0.1:9/"));
    client.Get(Call("flickr.auth.getFrob"), {}, nullptr);
    // The first reply is still in the list, so the new one is the second, at index 1.
    ASSERT_TRUE(WaitForReplies(2));
    EXPECT_EQ(finished.at(1).error.code, QtfError::NetworkFailure);
    EXPECT_FALSE(finished.at(1).error.message.isEmpty());
}

TEST_F(QtFlickrTest, RequestThatGetsNoAnswerFailsAfterItsTimeout)
{
    FakeHttpServer::Reply silent;
    silent.stall = true;
    service.Answer("flickr.auth.getFrob", [silent](const FakeFlickrService::Call&) { return silent; });
    // Milliseconds, and far below the 5 seconds WaitForReplies allows, so it is the client's
    // timeout that ends the request.
    client.SetTimeout(200);
    client.Get(Call("flickr.auth.getFrob"), {}, nullptr);
    ASSERT_TRUE(WaitForReplies(1));
    EXPECT_EQ(finished.at(0).error.code, QtfError::NetworkFailure);
}

TEST_F(QtFlickrTest, AQuoteInAFileNameCannotAddFormFields)
{
    // Sent as it stands, the first quote would end the file name at x and the rest would read as
    // another name for the form part. The client has to write each quote as %22.
    const QString path = folder.writeFile(QStringLiteral("x\"; name=\"is_public.jpg"), "jpeg");
    client.Upload(QtfUploadPhoto{path, {}, {}}, {}, nullptr);
    ASSERT_TRUE(WaitForReplies(1));
    const FakeFlickrService::Call upload = service.calls.at(0);
    EXPECT_FALSE(upload.parameters.contains("is_public"));
    EXPECT_EQ(upload.fileName, "x%22; name=%22is_public.jpg");
    EXPECT_EQ(upload.fileBytes, "jpeg");
}

// A reply larger than any the service sends is broken off soon after the limit, announced
// or not, and fails as unreadable.
TEST_F(QtFlickrTest, AReplyLargerThanAnyListIsBrokenOffAndFailsAsUnreadable)
{
    // With a length announced the client could refuse at once; without one it can notice the limit
    // only by counting what arrives. Both must end alike.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "length unannounced");
        // The middle piece has 44 bytes and is repeated ten million times, so the whole reply
        // would come to about 440 MB, against a limit of 8 MiB.
        service.server.RouteStreamed(FlickrService::RestUrl().path(),
                                     {"<rsp stat=\"ok\"><photosets>", "<photoset id=\"1\"><title>A</title></photoset>",
                                      10'000'000, "</photosets></rsp>"},
                                     announced);
        // Emptied along with finished, so that the first entry of either list belongs to this
        // round.
        service.server.streamedBytes.clear();
        finished.clear();
        client.Get(Call("flickr.photosets.getList"), {{"photoset", "id"}}, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !finished.isEmpty(); }, 60'000));
        EXPECT_EQ(finished.at(0).error.code, QtfError::XmlFailure);
        EXPECT_EQ(finished.at(0).error.message, "The document is larger than 8388608 bytes.");
        EXPECT_TRUE(finished.at(0).response.isEmpty());
        // The server may note how much it sent only after the client has reported its failure, so
        // this is waited for separately.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !service.server.streamedBytes.isEmpty(); }, 60'000));
        // 64 MiB: room for data already buffered on its way when the client breaks off, yet far
        // less than the whole reply.
        EXPECT_LT(service.server.streamedBytes.first(), 64 << 20);
    }
}

} // namespace

