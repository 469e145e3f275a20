/*
 * Hands reply bodies straight to the client's parser, without any network, and checks the response
 * and the error it ends up with. A small helper parses in its constructor, so a test builds one
 * and reads the two results. The first test covers good replies and which elements and attributes
 * are taken from them; the second runs a table of bodies that must end in an error and an empty
 * response.
 */
#include <gtest/gtest.h>

#include "sharing/flickr/QtFlickr.h"
#include "sharing/flickr/QtFlickrPrivate.h"

namespace {

// Reads one reply body with the tags given, as the client does for every answer.
class ReadReply
{
public:
    // The tags map an element name to the attributes wanted from it, separated by commas, as in
    // "username,fullname"; the tests read the text of elements asked for with an empty list.
    ReadReply(const QByteArray& body, const QtfTagRequest& tags) { worker.ParseResponse(body, "rsp", tags); }

    const QtfResponse& Response() const { return worker.CurrentResponse(); }
    const QtfError& Error() const { return worker.CurrentError(); }

private:
    // The worker is given a pointer to owner, so owner has to be declared first: members are built
    // in this order and destroyed in reverse.
    QtFlickr owner{QString(), QString()};
    QtFlickrPrivate worker{&owner, QString(), QString()};
};

TEST(FlickrReplyTest, SuccessfulRepliesYieldTheRequestedElementsOnly)
{
    const ReadReply upload("<rsp stat=\"ok\">\n<photoid>1234</photoid>\n</rsp>", {{"photoid", ""}});
    // A success carries a message too, so it is the code 0 that tells it from a failure.
    EXPECT_EQ(upload.Error().code, 0);
    EXPECT_EQ(upload.Error().message, "No Errors");
    ASSERT_EQ(upload.Response().size(), 1);
    EXPECT_EQ(upload.Response().value("photoid").text, "1234");

    // The set with id 3 lies inside an element that was not asked for: elements are matched by
    // name at any depth, while "other" itself is left out.
    const ReadReply sets("<rsp stat=\"ok\"><photosets><photoset id=\"1\"> <title>A</title></photoset>"
                         "<photoset id=\"2\"><title>B</title></photoset><other id=\"9\"><photoset id=\"3\"/></other>"
                         "</photosets></rsp>",
                         {{"photoset", "id"}, {"title", ""}});
    // The last element of the document comes first among those of one name.
    QStringList ids;
    for (const QtfElement& element : sets.Response().values("photoset"))
        ids << element.attributes.value("id");
    EXPECT_EQ(ids, QStringList({"3", "2", "1"}));
    QStringList titles;
    for (const QtfElement& element : sets.Response().values("title"))
        titles << element.text;
    // "B" opens right after its set's start tag: it is collected all the same.
    EXPECT_EQ(titles, QStringList({"B", "A"}));
    EXPECT_FALSE(sets.Response().contains("other"));

    const ReadReply user("<rsp stat=\"ok\"><auth><user username=\"ana\" fullname=\"Ana L\" nsid=\"1\"/></auth></rsp>",
                         {{"user", "username,fullname"}});
    const QtfElement element = user.Response().value("user");
    // The reply also has an nsid, which was not asked for; comparing the whole map shows that it
    // is left out.
    EXPECT_EQ(element.attributes, (QMap<QString, QString>{{"username", "ana"}, {"fullname", "Ana L"}}));
}

TEST(FlickrReplyTest, OnlyAReplyThatSaysOkIsASuccess)
{
    struct Case
    {
        const char* name;
        // The last body is a good reply followed by MaximumReplyBytes spaces. XML allows white
        // space after the root, so its size is the one thing that can make it fail.
        QByteArray body;
        // A code from the service is passed on if it is a number other than 0: 98 stays 98, while
        // "x" and "0" become NoSuccessReported, since 0 would read as a success. The msg text is
        // kept in all three cases.
        int code;
        const char* message; // empty: any text
    } cases[] = {
        {"service error", "<rsp stat=\"fail\"><err code=\"98\" msg=\"Invalid auth token\"/></rsp>", 98,
         "Invalid auth token"},
        {"fail without err", "<rsp stat=\"fail\"><photoid>1</photoid></rsp>", QtfError::NoSuccessReported, ""},
        {"missing stat", "<rsp><photoid>1</photoid></rsp>", QtfError::NoSuccessReported, ""},
        {"err without a number", "<rsp stat=\"fail\"><err code=\"x\" msg=\"Broken\"/></rsp>",
         QtfError::NoSuccessReported, "Broken"},
        {"err code 0", "<rsp stat=\"fail\"><err code=\"0\" msg=\"Zero\"/></rsp>", QtfError::NoSuccessReported, "Zero"},
        {"wrong root", "<html><body>ok</body></html>", QtfError::XmlFailure, "The file is not an RSP file."},
        {"empty body", "", QtfError::XmlFailure, ""},
        {"truncated", "<rsp stat=\"ok\"><photoid>12", QtfError::XmlFailure, ""},
        {"not XML", "rsp stat=ok", QtfError::XmlFailure, ""},
        {"entity declared", "<!DOCTYPE rsp [<!ENTITY i \"1\">]><rsp stat=\"ok\"><photoid>&i;</photoid></rsp>",
         QtfError::XmlFailure, "The document declares entities or defaults of its own, which are not read."},
        {"a declaration after the reply",
         "<rsp stat=\"ok\"><photoid>1</photoid></rsp><!DOCTYPE rsp [<!ENTITY % p \"<!-- p -->\"> %p;%p;]>",
         QtfError::XmlFailure, "The document declares entities or defaults of its own, which are not read."},
        {"larger than any reply",
         "<rsp stat=\"ok\"><photoid>1</photoid></rsp>" + QByteArray(int(QtFlickrPrivate::MaximumReplyBytes), ' '),
         QtfError::XmlFailure, "The document is larger than 8388608 bytes."},
    };
    for (const Case& c : cases) {
        // photoid is asked for in each case and several bodies hold one, so the empty response
        // below shows that nothing is handed out from a reply that failed.
        const ReadReply reply(c.body, {{"photoid", ""}});
        EXPECT_EQ(reply.Error().code, c.code) << c.name;
        EXPECT_NE(reply.Error().message, "No Errors") << c.name;
        EXPECT_FALSE(reply.Error().message.isEmpty()) << c.name;
        if (*c.message) {
            EXPECT_EQ(reply.Error().message, QLatin1String(c.message)) << c.name;
        }
        EXPECT_TRUE(reply.Response().isEmpty()) << c.name;
    }
}

} // namespace
