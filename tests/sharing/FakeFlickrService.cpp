/*
 * Answers the photo service's calls from memory. The constructor sends three paths of the server
 * to Handle, which decodes a request into a Call, checks its signature and appends it to calls
 * before it picks the answer, so refused calls are on record too. An answer set by a test goes
 * first; otherwise DefaultAnswer checks signature and token, takes uploads itself and hands the
 * rest to AnswerRest. Uploads, new sets and added photos change the public state, which later
 * calls and the test can read.
 */
#include "sharing/FakeFlickrService.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

const QString FakeFlickrService::ApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString FakeFlickrService::Secret = QStringLiteral("fedcba9876543210");

namespace {

// Form decoding as web servers do it: "+" is a blank.
QString FormDecoded(QByteArray text)
{
    // Has to come before the percent decoding, or a real plus sent as %2B would turn into a blank:
    // "a%2Bb+c" becomes "a+b c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

QMap<QString, QString> FormFields(const QByteArray& encoded)
{
    QMap<QString, QString> fields;
    for (const QByteArray& item : encoded.split('&')) {
        if (item.isEmpty())
            continue;
        // Only the first "=" separates, so "a=b=c" gives a the value "b=c". Without one, left(-1)
        // returns the whole item as the name, with a null value. Of two fields with the same name
        // the later one stays.
        const int equals = item.indexOf('=');
        fields.insert(FormDecoded(item.left(equals)), equals < 0 ? QString() : FormDecoded(item.mid(equals + 1)));
    }
    return fields;
}

QByteArray Quoted(const QByteArray& headers, const QByteArray& key)
{
    const int start = headers.indexOf(key + "=\"");
    if (start < 0)
        return QByteArray();
    // Skips the key, the equals sign and the opening quote: 6 characters for "name".
    const int from = start + key.size() + 2;
    return headers.mid(from, headers.indexOf('"', from) - from);
}

void ReadMultipart(const FakeHttpServer::Request& request, FakeFlickrService::Call& call)
{
    const QByteArray type = request.Header("content-type");
    // 9 is the length of "boundary=". In the body each delimiter has two more dashes in front.
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
    int at = request.body.indexOf(boundary);
    while (at >= 0) {
        // The 2 is the line break after the delimiter.
        const int headStart = at + boundary.size() + 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and kept out of the content. The last delimiter is followed by "--" and ends the
        // loop.
        const int next = request.body.indexOf("\r\n" + boundary, headStart);
        if (next < 0 || request.body.mid(at + boundary.size(), 2) == "--")
            break;
        const int headEnd = request.body.indexOf("\r\n\r\n", headStart);
        const QByteArray head = request.body.mid(headStart, headEnd - headStart);
        // With the head ending at 100 and the next delimiter found at 110, the content is the 6
        // bytes from 104 to 109.
        const QByteArray content = request.body.mid(headEnd + 4, next - headEnd - 4);
        const QString name = QString::fromUtf8(Quoted(head, "name"));
        // The file stays as raw bytes and out of the parameters, so the signature does not cover
        // it.
        if (head.contains("filename=")) {
            call.fileName = QString::fromUtf8(Quoted(head, "filename"));
            call.fileBytes = content;
        } else {
            call.parameters.insert(name, QString::fromUtf8(content));
        }
        // Steps over the line break, so that at stands on a delimiter again.
        at = next + 2;
    }
}

} // namespace

FakeFlickrService::FakeFlickrService()
{
    for (const QString& kind : {QStringLiteral("rest"), QStringLiteral("upload"), QStringLiteral("replace")}) {
        // kind is captured by value, as the loop variable is gone when a request comes. this is
        // captured as well, so the handlers belong to this one object.
        server.Route(QStringLiteral("/services/%1/").arg(kind),
                     [this, kind](const FakeHttpServer::Request& request) { return Handle(request, kind); });
    }
}

QString FakeFlickrService::Sign(const QMap<QString, QString>& parameters)
{
    // QMap iterates in the order of its keys, which gives the sorting the signature needs: b=2 and
    // a=1 are signed as the secret followed by "a1b2". api_sig is left out because it cannot cover
    // itself, so a received map can be passed as it is.
    QByteArray signing = Secret.toUtf8();
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        if (it.key() != QLatin1String("api_sig"))
            signing += it.key().toUtf8() + it.value().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(signing, QCryptographicHash::Md5).toHex());
}

FakeHttpServer::Reply FakeFlickrService::Rsp(const QString& stat, const QString& inner)
{
    FakeHttpServer::Reply reply;
    // Both texts go in with one arg call, so a "%1" inside inner is not replaced in turn. Only the
    // body is set: a failure has the same HTTP status as a success and differs in stat.
    reply.body = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<rsp stat=\"%1\">\n%2\n</rsp>\n")
                     .arg(stat, inner)
                     .toUtf8();
    return reply;
}

FakeHttpServer::Reply FakeFlickrService::Fail(int code, const QString& message)
{
    return Rsp(QStringLiteral("fail"), QStringLiteral("<err code=\"%1\" msg=\"%2\" />").arg(code).arg(message));
}

QStringList FakeFlickrService::Methods() const
{
    QStringList methods;
    for (const Call& call : calls)
        methods << call.method;
    return methods;
}

QList<FakeFlickrService::Call> FakeFlickrService::CallsOf(const QString& method) const
{
    QList<Call> found;
    for (const Call& call : calls)
        if (call.method == method)
            found << call;
    return found;
}

bool FakeFlickrService::WaitForCalls(int count, int timeoutMilliseconds) const
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // qWait runs the event loop in which the server takes its requests; a plain sleep would keep
    // the calls from arriving.
    while (calls.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    return calls.size() >= count;
}

FakeHttpServer::Reply FakeFlickrService::Handle(const FakeHttpServer::Request& request, const QString& kind)
{
    Call call;
    call.httpMethod = request.method;
    call.rawBody = request.body;
    if (kind != QLatin1String("rest"))
        ReadMultipart(request, call);
    else if (request.method == "GET")
        call.parameters = FormFields(request.target.mid(request.target.indexOf('?') + 1));
    else
        call.parameters = FormFields(request.body);
    // Uploads carry no method name in their fields, so the path's kind stands in for it.
    call.method = kind == QLatin1String("rest") ? call.parameters.value(QStringLiteral("method")) : kind;
    call.signatureValid = call.parameters.value(QStringLiteral("api_sig")) == Sign(call.parameters)
                          && call.parameters.value(QStringLiteral("api_key")) == ApiKey;
    calls << call;
    // A test's own answer comes before the checks in DefaultAnswer and is given even to a call
    // with a wrong signature; it can look at signatureValid itself.
    if (answers.contains(call.method))
        return answers.value(call.method)(call);
    return DefaultAnswer(call);
}

FakeHttpServer::Reply FakeFlickrService::DefaultAnswer(const Call& call)
{
    if (!call.signatureValid)
        return Fail(96, QStringLiteral("Invalid signature"));
    // These two calls are how a client gets its token, so they cannot be asked to bring one.
    // checkToken has to.
    if (call.method != QLatin1String("flickr.auth.getFrob") && call.method != QLatin1String("flickr.auth.getToken")
        && call.parameters.value(QStringLiteral("auth_token")) != token)
        return Fail(98, QStringLiteral("Invalid auth token"));
    if (call.method == QLatin1String("upload")) {
        const QString id = QString::number(nextPhotoId++);
        // Drops the folder and the last suffix only: "a.b.jpg" is noted as "a.b".
        uploadedTitles << QFileInfo(call.fileName).completeBaseName();
        return Rsp(QStringLiteral("ok"), QStringLiteral("<photoid>%1</photoid>").arg(id));
    }
    return AnswerRest(call);
}

FakeHttpServer::Reply FakeFlickrService::AnswerRest(const Call& call)
{
    const QString& method = call.method;
    const auto argument = [&call](const char* name) { return call.parameters.value(QLatin1String(name)); };
    if (method == QLatin1String("flickr.auth.getFrob"))
        return Rsp(QStringLiteral("ok"), QStringLiteral("<frob>%1</frob>").arg(frob));
    if (method == QLatin1String("flickr.auth.getToken")) {
        if (argument("frob") != frob)
            return Fail(108, QStringLiteral("Invalid frob"));
        return Rsp(QStringLiteral("ok"), QStringLiteral("<auth><token>%1</token><perms>write</perms>"
                                                        "<user nsid=\"1@N01\" username=\"%2\" fullname=\"A\" /></auth>")
                                             .arg(token, username));
    }
    // DefaultAnswer has already compared the token. The permission comes from perms, which a test
    // can change, while getToken grants "write" whatever perms holds.
    if (method == QLatin1String("flickr.auth.checkToken"))
        return Rsp(QStringLiteral("ok"), QStringLiteral("<auth><token>%1</token><perms>%2</perms>"
                                                        "<user nsid=\"1@N01\" username=\"%3\" /></auth>")
                                             .arg(token, perms, username));
    if (method == QLatin1String("flickr.photosets.getList")) {
        QString inner = QStringLiteral("<photosets>");
        // Titles can come from the client through photosets.create, so they are escaped: "A & B"
        // would otherwise break the XML.
        for (const auto& set : photosets)
            inner += QStringLiteral("<photoset id=\"%1\" primary=\"1\">\n<title>%2</title>\n</photoset>")
                         .arg(set.first, set.second.toHtmlEscaped());
        return Rsp(QStringLiteral("ok"), inner + QStringLiteral("</photosets>"));
    }
    if (method == QLatin1String("flickr.groups.pools.getGroups")) {
        QString inner = QStringLiteral("<groups>");
        for (const QString& nsid : groups)
            inner += QStringLiteral("<group nsid=\"%1\" name=\"A group\" />").arg(nsid);
        return Rsp(QStringLiteral("ok"), inner + QStringLiteral("</groups>"));
    }
    if (method == QLatin1String("flickr.photosets.create")) {
        const QString id = QString::number(nextSetId++);
        // The new set appears in the next getList, and its primary photo is the first entry in
        // setPhotos.
        photosets.append({id, argument("title")});
        setPhotos[id] << argument("primary_photo_id");
        return Rsp(QStringLiteral("ok"), QStringLiteral("<photoset id=\"%1\" url=\"x\" />").arg(id));
    }
    if (method == QLatin1String("flickr.photosets.addPhoto")) {
        // The index operator creates a missing entry, so adding to an id that was never created
        // succeeds too.
        setPhotos[argument("photoset_id")] << argument("photo_id");
        return Rsp(QStringLiteral("ok"), QString());
    }
    if (method == QLatin1String("flickr.groups.pools.add")) {
        // Only the photo is noted; the group it was sent to can be read from the recorded call.
        poolPhotos << argument("photo_id");
        return Rsp(QStringLiteral("ok"), QString());
    }
    return Fail(112, QStringLiteral("Method not found"));
}
