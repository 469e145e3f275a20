/*
 * Carries frames over a stream socket, where one read may bring any part of a frame. Send() builds
 * the whole frame and hands it to WriteAll(); Receive() reads the four length bytes, then the
 * body, through ReadAll(), and splits the body into texts. Both loops wait in Ready() against the
 * deadline they are given, so slow progress does not extend it. ReadAll() leaves closed_ and
 * otherSender_ behind; Receive() resets them first and picks its fault by closed_.
 */
#include "uninstaller/channel/PartChannel.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Lowest byte first, whatever the machine's own order: 300 becomes 2c 01 00 00.
void AppendNumber(QByteArray& bytes, uint32_t number)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char>((number >> shift) & 0xff);
}

uint32_t NumberAt(const char* bytes)
{
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | static_cast<unsigned char>(bytes[i]);
    return number;
}

} // namespace

PartChannel::PartChannel(int fd, Wait wait) : fd_(fd), wait_(std::move(wait))
{
}

QString PartChannel::Cut(const QString& line)
{
    return line.size() <= MostLineLength ? line : line.left(MostLineLength) + QStringLiteral("...");
}

bool PartChannel::Ready(short events, const QDeadlineTimer& deadline) const
{
    // remainingTime() is -1 for a deadline without end, which poll() takes the same way, and 0
    // once it has passed, so a last look still finds a socket that is ready.
    if (wait_)
        return wait_(fd_, events, static_cast<int>(deadline.remainingTime()));
    for (;;) {
        pollfd ready = {fd_, events, 0};
        const int count = ::poll(&ready, 1, static_cast<int>(deadline.remainingTime()));
        if (count >= 0 || errno != EINTR)
            return count > 0;
    }
}

bool PartChannel::WriteAll(const char* bytes, size_t size, const QDeadlineTimer& deadline)
{
    while (size > 0) {
        // Never a wait in send() itself, where no deadline reaches; and never a signal for a
        // peer that went away: the send fails instead.
        const ssize_t written = ::send(fd_, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Ready(POLLOUT, deadline))
                return false;
            continue;
        }
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool PartChannel::ReadAll(char* bytes, size_t size, const QDeadlineTimer& deadline)
{
    while (size > 0) {
        if (!Ready(POLLIN, deadline))
            return false;
        // With the socket's SO_PASSCRED, the system says which process sent each run of
        // bytes, and never hands runs of two senders out together.
        char control[CMSG_SPACE(sizeof(ucred))];
        iovec run = {bytes, size};
        msghdr message = {};
        message.msg_iov = &run;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t count = ::recvmsg(fd_, &message, 0);
        if (count < 0 && errno == EINTR)
            continue;
        for (cmsghdr* data = CMSG_FIRSTHDR(&message); count > 0 && data; data = CMSG_NXTHDR(&message, data)) {
            if (data->cmsg_level == SOL_SOCKET && data->cmsg_type == SCM_CREDENTIALS) {
                ucred sender = {};
                std::memcpy(&sender, CMSG_DATA(data), sizeof sender);
                // Once set, the mark stays for the rest of the frame, even if later runs come from
                // the expected process.
                otherSender_ = otherSender_ || sender.pid != expectedSender_;
            }
        }
        // A count of 0 is the peer's end closed; a timeout or an error leaves this false, so
        // Receive() can tell Cut from Half.
        closed_ = count == 0;
        if (count <= 0)
            return false;
        bytes += count;
        size -= static_cast<size_t>(count);
    }
    return true;
}

bool PartChannel::ExpectSender(pid_t process)
{
    const int on = 1;
    expectedSender_ = process;
    return ::setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) == 0;
}

bool PartChannel::Send(char kind, const QStringList& texts, int mostMilliseconds)
{
    // The answer "yes" of kind 'a' makes a body of 1 + 4 + 3 = 8 bytes, and 12 on the wire, since
    // the length does not count itself.
    QByteArray body(1, kind);
    for (const QString& text : texts) {
        const QByteArray bytes = text.toUtf8();
        AppendNumber(body, static_cast<uint32_t>(bytes.size()));
        body += bytes;
    }
    QByteArray frame;
    AppendNumber(frame, static_cast<uint32_t>(body.size()));
    frame += body;
    return WriteAll(frame.constData(), static_cast<size_t>(frame.size()),
                    mostMilliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(mostMilliseconds));
}

bool PartChannel::Failed(Fault fault)
{
    fault_ = fault;
    return false;
}

bool PartChannel::Receive(char& kind, QStringList& texts, int largest, int mostMilliseconds)
{
    texts.clear();
    fault_ = Fault::None;
    length_ = 0;
    closed_ = false;
    otherSender_ = false;
    char header[4];
    if (!ReadAll(header, 1, QDeadlineTimer(QDeadlineTimer::Forever)))
        return Failed(Fault::Ended);
    // The clock starts only now: an idle peer may take as long as it likes before a frame, but the
    // rest of the header and the body share this one limit.
    const QDeadlineTimer deadline(mostMilliseconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                       : QDeadlineTimer(mostMilliseconds));
    if (!ReadAll(header + 1, sizeof header - 1, deadline))
        return Failed(closed_ ? Fault::Cut : Fault::Half);
    const uint32_t size = NumberAt(header);
    length_ = size;
    // Checked before the body is allocated, so a claimed length cannot make this side reserve more
    // than largest.
    if (size < 1 || size > static_cast<uint32_t>(largest))
        return Failed(Fault::TooLarge);
    QByteArray body(static_cast<int>(size), Qt::Uninitialized);
    if (!ReadAll(body.data(), size, deadline))
        return Failed(closed_ ? Fault::Cut : Fault::Half);
    kind = body.at(0);
    uint32_t at = 1;
    while (at < size) {
        if (size - at < 4)
            return Failed(Fault::Malformed);
        const uint32_t length = NumberAt(body.constData() + at);
        at += 4;
        // Compared with what is left, not by adding to at, which could wrap for a length near
        // 2^32.
        if (length > size - at)
            return Failed(Fault::Malformed);
        texts.append(QString::fromUtf8(body.constData() + at, static_cast<int>(length)));
        at += length;
    }
    return true;
}
