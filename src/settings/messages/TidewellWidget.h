#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>

#include "application/NetworkRequestWithTimeout.h"

class QNetworkAccessManager;
class QNetworkReply;

// The film dialogs' message strip: an envelope and a link, shown when the maker's message
// service (Tidewell) reports messages the user has not viewed. The service is asked at
// most once per interval chosen in the preferences, after a question when the preferences
// say so; its last answer is remembered from one run to the next, so the strip comes
// back until the user opens the message page.
//
// State, group "Tidewell": "Last Message View Time", "Last Message Check Time" (local time;
// 1 January 1970 local when missing) and "Last New Message Count" (0) are read at
// construction and written at destruction; "Message Check Frequency" and "Prompt Before
// Connecting" are read only: they are the preferences dialog's to write.
class TidewellWidget : public QFrame
{
    Q_OBJECT

public:
    // Made without a parent and hidden; the film dialog's layout takes it. A check that goes
    // timeoutMilliseconds without data is given up.
    explicit TidewellWidget(int timeoutMilliseconds = DefaultNetworkTimeoutMilliseconds);
    ~TidewellWidget() override;

    // Asks the service when the interval has passed since its last answer (after the
    // question, when asked for), and shows the strip while an answer with messages is
    // newer than the last visit of the message page. Never waits for the service.
    void CheckForMessages();
    // The message page for the current last view time.
    QString GetMessagesPageUrl() const;

    static const QLatin1String LastMessageViewTimeKey;
    static const QLatin1String LastMessageCheckTimeKey;
    static const QLatin1String LastNewMessageCountKey;

public slots:
    // Opens the message page in the browser (link is not used: the page is always the one
    // for the current view time); once it is open, counts the messages as seen and hides
    // the strip. Where no browser shows it, its address is offered to copy over the
    // window, and nothing changes: whether the user opens it elsewhere is not known.
    void OpenTidewellWebPage(const QString& link);
    void MessageCheckFinished(QNetworkReply* reply);

private:
    void LoadState();
    void SaveState() const;
    QString PageUrl(const QString& page) const;
    static QDateTime Now();

    QNetworkAccessManager* network = nullptr;
    int timeoutMilliseconds = DefaultNetworkTimeoutMilliseconds;
    QDateTime lastViewTime;
    QDateTime lastCheckTime;
    int lastMessageCount = 0;
    int checkFrequency = 1;
    bool promptBeforeConnecting = false;
};
