#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "support/FakeHttpServer.h"

// The photo service as the client expects it, on 127.0.0.1 for one test: decodes GET
// queries, form posts and multipart uploads the way a web server does, checks the key
// and every signature, and answers the sign-in, set, group and upload calls from a small
// state of its own. A test replaces the answer of one method to make it fail.
class FakeFlickrService
{
public:
    struct Call
    {
        QByteArray httpMethod;
        // "upload", "replace" or the REST method's name.
        QString method;
        QMap<QString, QString> parameters;
        bool signatureValid = false;
        QString fileName;
        QByteArray fileBytes;
        QByteArray rawBody;
    };
    using Answering = std::function<FakeHttpServer::Reply(const Call&)>;

    static const QString ApiKey;
    static const QString Secret;

    FakeFlickrService();

    // The service's address, for the "Flickr/Service Address" setting.
    QString Address() const { return server.Address(QStringLiteral("/")); }
    // The methods called so far, in order.
    QStringList Methods() const;
    // The calls of one method.
    QList<Call> CallsOf(const QString& method) const;
    bool WaitForCalls(int count, int timeoutMilliseconds = 5000) const;

    // Replaces the answer to method; an empty one restores the service's own.
    void Answer(const QString& method, Answering answer)
    {
        if (answer)
            answers.insert(method, std::move(answer));
        else
            answers.remove(method);
    }
    // A reply document of the given status and inner XML.
    static FakeHttpServer::Reply Rsp(const QString& stat, const QString& inner);
    static FakeHttpServer::Reply Fail(int code, const QString& message);

    // Every signature the fake can check: MD5 over the secret and the sorted names and
    // values, as UTF-8.
    static QString Sign(const QMap<QString, QString>& parameters);

    FakeHttpServer server;
    QList<Call> calls;

    // The service's state.
    QString frob = QStringLiteral("frob-1");
    QString token = QStringLiteral("token-1");
    QString username = QStringLiteral("Ana Lúcia");
    QString perms = QStringLiteral("write");
    QList<QPair<QString, QString>> photosets; // id, title
    QStringList groups;                       // nsids the user belongs to
    QStringList uploadedTitles;
    QMap<QString, QStringList> setPhotos;     // set id to photo ids
    QStringList poolPhotos;

private:
    FakeHttpServer::Reply Handle(const FakeHttpServer::Request& request, const QString& kind);
    FakeHttpServer::Reply DefaultAnswer(const Call& call);
    FakeHttpServer::Reply AnswerRest(const Call& call);

    QHash<QString, Answering> answers;
    int nextPhotoId = 1001;
    int nextSetId = 72001;
};
