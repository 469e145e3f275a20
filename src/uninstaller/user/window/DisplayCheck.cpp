#include "uninstaller/user/window/DisplayCheck.h"

#include <QByteArrayList>
#include <QFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <algorithm>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "uninstaller/channel/PartChannel.h"
#include "uninstaller/record/IsAdministrator.h"
#include "uninstaller/record/UninstallFolders.h"

namespace {

bool XDisplayOpens()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

// A word as bash reads it back byte for byte: bare where no byte means anything to a shell, in
// single quotes where it is printable UTF-8, and as $'...' with \xHH escapes otherwise, which
// keeps a newline or a byte that is no UTF-8 from breaking the line (the root part, which
// writes the line on, would show such bytes escaped, and the command would no longer run).
QByteArray QuotedForBash(const QByteArray& word)
{
    static const QByteArray bare = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+:,./-";
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), [](char byte) { return bare.contains(byte); }))
        return word;
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(word.constData(), word.size(), &state);
    const auto shows = [](QChar character) { return character.isPrint() || character.isSurrogate(); };
    const bool printable = state.invalidChars == 0 && state.remainingChars == 0
                           && std::all_of(text.begin(), text.end(), shows);
    QByteArray quoted = printable ? "'" : "$'";
    for (const char byte : word) {
        const auto value = static_cast<unsigned char>(byte);
        if (printable)
            quoted += byte == '\'' ? QByteArray("'\\''") : QByteArray(1, byte);
        else if (byte == '\\' || byte == '\'')
            quoted += QByteArray(1, '\\') + byte;
        else if (value >= 0x20 && value < 0x7f)
            quoted += byte;
        else
            quoted += "\\x" + QByteArray::number(value, 16).rightJustified(2, '0');
    }
    return quoted + '\'';
}

// The command line brevane-uninstall was started with, as the root part holds it: its name
// first, then the mark and the two descriptors it started itself again with
// (PrivilegeSeparation::StartRootPart), then the caller's arguments. The root part is the peer
// of this part's channel, alive while this part runs. Empty when that cannot be read.
QByteArrayList RootPartsCommandLine(uid_t& rootPartsUser)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(PartChannel::UserPartDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return {};
    rootPartsUser = peer.uid;
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(peer.pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList words = file.readAll().split('\0');
    words.removeLast(); // after the last NUL
    bool environment = false;
    bool program = false;
    if (words.size() >= 4) {
        words.at(2).toInt(&environment);
        words.at(3).toInt(&program);
    }
    if (!environment || !program)
        return {};
    return QByteArrayList{words.first()} + words.mid(4);
}

} // namespace

namespace DisplayCheck {

QString Missing()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    // Qt takes the platforms QT_QPA_PLATFORM names, in order, and X by default.
    const QByteArray named = qgetenv("QT_QPA_PLATFORM");
    const QByteArrayList platforms = named.isEmpty() ? QByteArrayList{"xcb"} : named.split(';');
    for (const QByteArray& platform : platforms) {
        const QByteArray name = platform.split(':').first();
        if (name == "xcb") {
            if (!display.isEmpty() && XDisplayOpens())
                return QString();
        } else if (!name.startsWith("wayland") || !wayland.isEmpty()) {
            // Another platform of the user's choice (Wayland with its display named,
            // offscreen, VNC): Qt opens it or says why.
            return QString();
        }
    }
    if (display.isEmpty() && wayland.isEmpty())
        return QStringLiteral("no display to ask on: DISPLAY and WAYLAND_DISPLAY are not set");
    if (display.isEmpty())
        return QStringLiteral("no X display to ask on: DISPLAY is not set (with WAYLAND_DISPLAY alone, set "
                              "QT_QPA_PLATFORM=wayland)");
    return QStringLiteral("the display %1 cannot be opened").arg(QString::fromLocal8Bit(display));
}

QByteArray UnattendedCommand(const QByteArrayList& commandLine, bool throughSudo)
{
    QByteArray command = throughSudo ? "sudo " : "";
    command += "BREVANE_UNINSTALL_UNATTENDED=1";
    for (const QByteArray& word : commandLine)
        command += ' ' + QuotedForBash(word);
    return command;
}

QByteArray UnattendedCommand(bool& asRoot, const QString& programFolder)
{
    uid_t rootPartsUser = 0;
    const QByteArrayList commandLine = RootPartsCommandLine(rootPartsUser);
    if (commandLine.isEmpty())
        return QByteArray();
    // Root runs the root part for this part's user: sudo (or pkexec) started it.
    if (rootPartsUser == 0)
        return UnattendedCommand(commandLine, ::geteuid() != 0);
    // A user who may not change the installation is refused (220) unattended as well: the
    // command that gets further is root's, through sudo where the system has it.
    const bool onlyRoot = !IsAdministrator(UninstallFolders::ForProgramFolder(programFolder));
    const bool sudo = onlyRoot && !QStandardPaths::findExecutable(QStringLiteral("sudo")).isEmpty();
    asRoot = onlyRoot && !sudo;
    return UnattendedCommand(commandLine, sudo);
}

QString Explained(const QString& missing, bool asRoot, const QString& programFolder)
{
    const QString asRootToo =
        asRoot ? QStringLiteral(" As root, it uses none of the caller's X authority file, runtime folder or session "
                                "bus, so a display that needs them is out of its reach: run it through sudo or pkexec "
                                "from the user's session to ask on that display, or unattended.")
               : QString();
    // No virtual display: a question shown where nobody sees it would wait for ever.
    bool byRoot = false;
    const QByteArray command = UnattendedCommand(byRoot, programFolder);
    // Worded as scripts/install.sh words it where the system has no sudo.
    const QString whose = byRoot ? QStringLiteral(" as root (for example through su),") : QString();
    const QString unattended =
        command.isEmpty()
            ? QStringLiteral("or unattended, with BREVANE_UNINSTALL_UNATTENDED=1 in front of the command that started "
                             "it (its question answered Yes, its messages on standard error).")
            : QStringLiteral("or unattended, its question answered Yes and its messages on standard error,%1 from this "
                             "folder: %2")
                  .arg(whose, QString::fromUtf8(command));
    return QStringLiteral("%1.%2 Run it in a desktop session, %3").arg(missing, asRootToo, unattended);
}

} // namespace DisplayCheck
