#include "settings/messages/TidewellWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <optional>

#include "application/BaseGraphicsApplication.h"
#include "application/Clock.h"
#include "application/WebPage.h"
#include "application/HostDialogService.h"
#include "application/ReplySizeLimit.h"
#include "parameters/PreferenceKeys.h"

const QLatin1String TidewellWidget::LastMessageViewTimeKey{"Last Message View Time"};
const QLatin1String TidewellWidget::LastMessageCheckTimeKey{"Last Message Check Time"};
const QLatin1String TidewellWidget::LastNewMessageCountKey{"Last New Message Count"};

namespace {

constexpr qint64 SecondsPerDay = 86400;
// The service answers with one short element; a reply larger than this is none of its.
constexpr qint64 MaximumReplyBytes = 64 * 1024;

// The default of both times, and what a time in the future is reset to.
QDateTime LocalEpoch()
{
    return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// Seconds between checks for each choice of the preferences' frequency list (daily,
// weekly, monthly, every 6 months, never); an unknown choice checks daily.
std::optional<qint64> CheckIntervalSeconds(int frequency)
{
    switch (frequency) {
    case 0:
        return SecondsPerDay;
    case 1:
        return 7 * SecondsPerDay;
    case 2:
        return 30 * SecondsPerDay;
    case 3:
        return 6 * 30 * SecondsPerDay;
    case 4:
        return std::nullopt;
    default:
        return SecondsPerDay;
    }
}

// The service reads "date" as unsigned seconds since 1970 UTC. Midnight of 1 January 1970
// local time lies before that east of Greenwich, where the toolkit would answer with the
// largest unsigned number, a date far in the future that would hide every message.
QString ServiceDate(const QDateTime& time)
{
    const qint64 seconds = std::clamp<qint64>(time.toSecsSinceEpoch(), 0, std::numeric_limits<quint32>::max());
    return QString::number(seconds);
}

// The count between the first "<MessageCount>" and the first "</MessageCount>" of the
// body, read as text up to its first zero byte; 0 when it is no number. Nothing when
// either marker is missing.
std::optional<int> ReadMessageCount(const QByteArray& body)
{
    static const QString opening = QStringLiteral("<MessageCount>");
    static const QString closing = QStringLiteral("</MessageCount>");
    const QString text = QString::fromLatin1(body.constData());
    const int open = text.indexOf(opening);
    const int close = text.indexOf(closing);
    if (open < 0 || close < 0)
        return std::nullopt;
    const int start = open + opening.size();
    return close > start ? text.mid(start, close - start).trimmed().toInt() : 0;
}

} // namespace

TidewellWidget::TidewellWidget(int timeoutMilliseconds)
    : network(new QNetworkAccessManager(this)), timeoutMilliseconds(timeoutMilliseconds)
{
    connect(network, &QNetworkAccessManager::finished, this, &TidewellWidget::MessageCheckFinished);
    LoadState();

    // Hidden explicitly, so that the film dialog showing its layout does not show it too.
    hide();
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);

    auto* layout = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/icons/envelope_24_normal.png")));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addWidget(icon);

    // The link's own address is never followed: a click always opens the message page.
    auto* link = new QLabel(this);
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(BaseGraphicsApplication::MessageServiceUrl().toHtmlEscaped(),
                           tr("Click here for new messages from Brevane").toHtmlEscaped()));
    link->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(link, &QLabel::linkActivated, this, &TidewellWidget::OpenTidewellWebPage);
    layout->addWidget(link);
}

TidewellWidget::~TidewellWidget()
{
    SaveState();
}

QDateTime TidewellWidget::Now()
{
    return Clock::Current().CurrentDateTime().toLocalTime();
}

void TidewellWidget::LoadState()
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::TidewellGroup);
    lastViewTime = settings.value(LastMessageViewTimeKey, LocalEpoch()).toDateTime();
    lastCheckTime = settings.value(LastMessageCheckTimeKey, LocalEpoch()).toDateTime();
    lastMessageCount = settings.value(LastNewMessageCountKey, 0).toInt();
    checkFrequency =
        settings.value(PreferenceKeys::MessageCheckFrequency, PreferenceKeys::MessageCheckFrequencyDefault).toInt();
    promptBeforeConnecting =
        settings.value(PreferenceKeys::PromptBeforeConnecting, PreferenceKeys::PromptBeforeConnectingDefault).toBool();
}

void TidewellWidget::SaveState() const
{
    QSettings settings;
    settings.beginGroup(PreferenceKeys::TidewellGroup);
    settings.setValue(LastMessageViewTimeKey, lastViewTime);
    settings.setValue(LastMessageCheckTimeKey, lastCheckTime);
    settings.setValue(LastNewMessageCountKey, lastMessageCount);
}

void TidewellWidget::CheckForMessages()
{
    const std::optional<qint64> interval = CheckIntervalSeconds(checkFrequency);
    const QDateTime now = Now();
    // A clock set back never blocks the check.
    if (now < lastCheckTime)
        lastCheckTime = LocalEpoch();
    if (now < lastViewTime)
        lastViewTime = LocalEpoch();

    if (interval && lastCheckTime.secsTo(now) > *interval) {
        const bool allowed =
            !promptBeforeConnecting
            || HostDialogService::Current().Ask(
                   this, BaseGraphicsApplication::ProductName(),
                   tr("Would you like to check for new Tidewell messages from Brevane?  You can turn off this warning "
                      "and change other Tidewell settings by accessing the preferences dialog."),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                   == QMessageBox::Yes;
        if (allowed) {
            LimitReplySize(network->get(NetworkRequestWithTimeout(
                               QUrl(PageUrl(QStringLiteral("CheckMessages.aspx"))), timeoutMilliseconds)),
                           MaximumReplyBytes);
            return;
        }
        // Declined: ask again only after the next interval.
        lastCheckTime = now;
    }

    if (lastViewTime < lastCheckTime && lastMessageCount > 0)
        show();
}

void TidewellWidget::MessageCheckFinished(QNetworkReply* reply)
{
    if (reply->error() == QNetworkReply::NoError) {
        if (const std::optional<int> count = ReadMessageCount(reply->readAll())) {
            lastCheckTime = Now();
            lastMessageCount = *count;
            if (lastMessageCount > 0)
                show();
        }
    }
    reply->deleteLater();
}

QString TidewellWidget::PageUrl(const QString& page) const
{
    return BaseGraphicsApplication::MessageServiceUrl() + QStringLiteral("/brevanemessaging/") + page
           + QStringLiteral("?version=1.0&date=%1&%2=0.0.0")
                 .arg(ServiceDate(lastViewTime))
                 .arg(BaseGraphicsApplication::MessagingProductId());
}

QString TidewellWidget::GetMessagesPageUrl() const
{
    return PageUrl(QStringLiteral("ShowMessages.aspx"));
}

void TidewellWidget::OpenTidewellWebPage(const QString&)
{
    // Messages count as seen only when the page really opened.
    ShowWebPage(this, GetMessagesPageUrl(), [this](PageShown shown) {
        if (shown != PageShown::InBrowser)
            return;
        lastViewTime = Now();
        hide();
    });
}
