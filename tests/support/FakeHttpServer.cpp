#include "support/FakeHttpServer.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace {

const QByteArray HeaderEnd("\r\n\r\n");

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
    server.listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer()
{
    server.close();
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

QString FakeHttpServer::Address(const QString& pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(pathAndQuery);
}

bool FakeHttpServer::WaitForRequests(int count, int timeoutMilliseconds) const
{
    const QDeadlineTimer deadline(timeoutMilliseconds);
    while (requests.size() < count && !deadline.hasExpired())
        QTest::qWait(5);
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
    const int bodyLength = request.Header("content-length").toInt();
    if (received.size() - bodyStart < bodyLength)
        return;
    request.body = received.mid(bodyStart, bodyLength);
    received.clear();
    requests.append(request);
    Answer(socket, request);
}

void FakeHttpServer::Answer(QTcpSocket* socket, const Request& request)
{
    const QString path = request.Url().path();
    const auto route = routes.constFind(path);
    Reply reply;
    if (route != routes.constEnd())
        reply = (*route)(request);
    else
        reply.status = 404;
    if (reply.stall)
        return;

    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + ReasonPhrase(reply.status) + "\r\n";
    for (const auto& header : reply.headers)
        response += header.first + ": " + header.second + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    response += reply.body;
    socket->write(response);
    socket->disconnectFromHost();
}
