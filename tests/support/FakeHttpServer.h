#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>

#include "support/RepeatedDocument.h"

class QTcpSocket;

// A web service on 127.0.0.1 for one test: answers each path from a table of canned
// replies, records every request, and can take a request and never answer it. It runs in
// the test's own thread, so the test must spin the event loop (QTRY_*, WaitForRequests)
// for anything to happen. Unknown paths answer 404.
class FakeHttpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Read the request, then say nothing and keep the connection open.
        bool stall = false;
    };

    struct Request
    {
        QByteArray method;
        // The path with its query, as sent.
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QUrl Url() const { return QUrl(QString::fromLatin1(target)); }
        // The value of the first header of that name (lower case); empty when none came.
        QByteArray Header(const QByteArray& name) const;
    };

    FakeHttpServer();
    ~FakeHttpServer();

    // Answers requests for path (the query is not matched) with reply.
    void Route(const QString& path, const Reply& reply);
    // Answers requests for path with what answer makes of each, for services whose
    // replies depend on the request.
    void Route(const QString& path, std::function<Reply(const Request&)> answer);
    // Answers requests for path, before any other route, with status 200 and a body too
    // large to hold, sent a slice at a time as the client takes it; the connection closes
    // after the last slice or when the client goes. Without announceLength the head does
    // not give the body's length: only counting tells the client how much is coming.
    void RouteStreamed(const QString& path, const RepeatedDocument& body, bool announceLength = true);
    // "http://127.0.0.1:port" followed by pathAndQuery.
    QString Address(const QString& pathAndQuery = QString()) const;
    // Spins the event loop until count requests have arrived or the time is up.
    bool WaitForRequests(int count, int timeoutMilliseconds = 5000) const;
    // The requests for path (the query is not matched) in the order they arrived. Requests
    // on connections of their own may arrive in any order: find a request by what it
    // carries, never by its place in requests.
    QList<Request> RequestsTo(const QString& path) const;

    // Every request in the order it arrived.
    QList<Request> requests;
    // For each streamed body that has ended, how many of its bytes went out: all of them,
    // or fewer when the client went away first.
    QList<qint64> streamedBytes;

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Answer(QTcpSocket* socket, const Request& request);
    void Stream(QTcpSocket* socket, const RepeatedDocument& body, bool announceLength);

    QTcpServer server;
    QHash<QString, std::function<Reply(const Request&)>> routes;
    QHash<QString, QPair<RepeatedDocument, bool>> streamedRoutes;
    QHash<QTcpSocket*, QByteArray> pending;
};
