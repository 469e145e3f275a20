#pragma once

#include <QNetworkRequest>

class QUrl;

// How long a request to one of the program's web services may go without a byte arriving
// before it is given up. Long enough for a slow line, short enough that a service that
// accepts the connection and then says nothing is forgotten within a minute.
constexpr int DefaultNetworkTimeoutMilliseconds = 30000;

// A request that gives up after timeoutMilliseconds without data (the reply then ends with
// QNetworkReply::OperationCanceledError), follows redirects only when they do not leave
// https for http, and asks for the reply uncompressed, which Qt then never expands.
QNetworkRequest NetworkRequestWithTimeout(const QUrl& url, int timeoutMilliseconds);
