/*
 * Serves canned HTTP replies from signal handlers on the caller's event loop. Accept gives each
 * new connection a buffer in pending; Read fills it until a whole request is there, records the
 * request and passes it to Answer, which picks a streamed body, a routed reply or a 404. Stream
 * then carries on by itself, driven by the socket's bytesWritten signal. Routes are looked up as a
 * request is answered, so a test can add or replace them while the server listens.
 */
#include "support/FakeHttpServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <memory>

namespace {

const QByteArray HeaderEnd("\r\n\r\n");
// How much of a streamed body waits in the socket at a time.
constexpr qint64 StreamSliceBytes = 256 * 1024;

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The request line and headers of a complete head; the body is read separately.
FakeHttpServer::Request ParseHead(const QByteArray& head)
{
    FakeHttpServer::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Splitting at the first colon keeps later ones in the value, as in "Host: localhost:80";
        // names go to lower case because Header compares them exactly.
        if (colon > 0)
            request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return request;
}

} // namespace

QByteArray FakeHttpServer::Request::Header(const QByteArray& name) const
{
    for (const auto& header : headers)
        if (header.first == name)
            return header.second;
    return QByteArray();
}

FakeHttpServer::FakeHttpServer()
{
    QObject::connect(&server, &QTcpServer::newConnection, [this] { Accept(); });
    // Port 0 lets the system pick a free port, which Address then reads back from the server.
    server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer()
{
    server.close();
    // Entries are not removed from pending while the server lives, so its keys are the accepted
    // sockets; having no parent, they must be deleted here.
    for (QTcpSocket* socket : pending.keys())
        delete socket;
}

void FakeHttpServer::Route(const QString& path, const Reply& reply)
{
    Route(path, [reply](const Request&) { return reply; });
}

void FakeHttpServer::Route(const QString& path, std::function<Reply(const Request&)> answer)
{
    routes.insert(path, std::move(answer));
}

void FakeHttpServer::RouteStreamed(const QString& path, const RepeatedDocument& body, bool announceLength)
{
    streamedRoutes.insert(path, {body, announceLength});
}

QString FakeHttpServer::Address(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(pathAndQuery);
}

bool FakeHttpServer::WaitForRequests(int count, int timeoutMilliseconds) const
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (requests.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
    // Counted again after the loop, so a request that arrives during the last wait still counts.
    return requests.size() >= count;
}

QList<FakeHttpServer::Request> FakeHttpServer::RequestsTo(const QString& path) const
{
    QList<Request> found;
    for (const Request& request : requests)
        if (request.Url().path() == path)
            found << request;
    return found;
}

void FakeHttpServer::Accept()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        // Owned through pending: a stalled connection stays open until the server goes.
        socket->setParent(nullptr);
        pending.insert(socket, QByteArray());
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Read(socket); });
    }
}

void FakeHttpServer::Read(QTcpSocket* socket)
{
    QByteArray& received = pending[socket];
    received += socket->readAll();
    const int headEnd = received.indexOf(HeaderEnd);
    if (headEnd < 0)
        return;
    Request request = ParseHead(received.left(headEnd));
    const int bodyStart = headEnd + HeaderEnd.size();
    // Without a Content-Length the value is empty and toInt gives 0, so the request is complete
    // with its head. With the blank line found at 100 and a length of 20, the body starts at 104
    // and the request waits for 124 bytes.
    const int bodyLength = request.Header("content-length").toInt();
    if (received.size() - bodyStart < bodyLength)
        return;
    request.body = received.mid(bodyStart, bodyLength);
    // Only the bytes are dropped; the entry stays, so the destructor still finds the socket.
    received.clear();
    requests.append(request);
    Answer(socket, request);
}

void FakeHttpServer::Answer(QTcpSocket* socket, const Request& request)
{
    const QString path = request.Url().path();
    const auto streamed = streamedRoutes.constFind(path);
    if (streamed != streamedRoutes.constEnd()) {
        Stream(socket, streamed->first, streamed->second);
        return;
    }
    const auto route = routes.constFind(path);
    Reply reply;
    if (route != routes.constEnd())
        reply = (*route)(request);
    else
        reply.status = 404;
    // Read has already recorded the request, so a test can wait for it though no answer comes.
    if (reply.stall)
        return;

    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    for (const auto& header : reply.headers)
        response += header.first + ": " + header.second + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    response += reply.body;
    socket->write(response);
    // The socket closes only after the bytes still buffered are written, so the reply is not cut
    // short.
    socket->disconnectFromHost();
}

void FakeHttpServer::Stream(QTcpSocket* socket, const RepeatedDocument& document, bool announceLength)
{
    QByteArray head = "HTTP/1.1 200 OK\r\n";
    if (announceLength)
        head += "Content-Length: " + QByteArray::number(document.Size()) + "\r\n";
    socket->write(head + "Connection: close\r\n\r\n");
    // Topped up each time the client has taken some; a client that goes away ends it.
    const auto body = std::make_shared<const RepeatedDocument>(document);
    // Shared because the lambdas below run after this function has returned, and both need the
    // same count.
    auto sent = std::make_shared<qint64>(0);
    auto topUp = [socket, body, sent] {
        // An empty buffer takes one full slice of 256 KiB, which ends the loop; once the client
        // has taken 64 KiB, 192 KiB are left and another slice goes in. The socket thus holds less
        // than two slices at a time.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < StreamSliceBytes) {
            const QByteArray slice = body->Slice(*sent, StreamSliceBytes);
            if (slice.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            socket->write(slice);
            *sent += slice.size();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, sent] { streamedBytes.append(*sent); });
    topUp();
}
