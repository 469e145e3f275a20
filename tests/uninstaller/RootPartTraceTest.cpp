#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include "InstalledUninstaller.h"
#include "SandboxUser.h"
#include "UninstallSandbox.h"
#include "support/XcbTestConnection.h"
#include "uninstaller/files/RootEnvironment.h"

namespace {

// A virtual X server of the test's own that admits every client: the uninstaller's window
// is shown by a process of the user nobody, who holds no cookie of the test's.
class OpenXServer
{
public:
    OpenXServer()
    {
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-ac", "-nolisten", "tcp", "-noreset", "-screen",
                                               "0", "800x600x24"});
        if (server_.waitForStarted() && server_.waitForReadyRead(LongestRun))
            display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
    }
    ~OpenXServer()
    {
        server_.kill();
        server_.waitForFinished();
    }
    QString Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

// The top-level window whose name is title; none when there is no such window yet.
xcb_window_t WindowNamed(XcbTestConnection& x, const QByteArray& title)
{
    xcb_connection_t* connection = x.Get();
    const Owned<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, x.Root()), nullptr),
                                             &std::free);
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Owned<xcb_get_property_reply_t> name(
            xcb_get_property_reply(connection,
                                   xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY,
                                                    0, 256),
                                   nullptr),
            &std::free);
        if (name && QByteArray(static_cast<const char*>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get()))
                        == title)
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

// Closes a window as its window manager's close button would.
void Close(XcbTestConnection& x, xcb_window_t window)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.Atom("WM_PROTOCOLS");
    message.data.data32[0] = x.Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.Get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    x.Sync();
}

QString Text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A user's home that names places of root's for whatever runs in it with its variables:
// its font configuration names a font folder of the user's and a cache folder of root's, its
// cache folder and its X authority file are links to root's places.
void MakeTrappedHome(const UninstallSandbox& sandbox)
{
    ::chmod(QFile::encodeName(sandbox.Path("")).constData(), 0755);
    for (const char* victim : {"victim-fonts", "victim-cache"})
        sandbox.MakeFolder(victim);
    sandbox.MakeFile("root-secret");
    ::chmod(QFile::encodeName(sandbox.Path("root-secret")).constData(), 0600);
    sandbox.MakeFolder("home/fonts");
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", sandbox.Path("home/fonts/Mine.ttf")));
    QFile fonts(sandbox.MakeFile("home/.config/fontconfig/fonts.conf"));
    ASSERT_TRUE(fonts.open(QIODevice::WriteOnly));
    fonts.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>"
                               "<dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                    .arg(sandbox.Path("home/fonts"), sandbox.Path("victim-fonts"))
                    .toUtf8());
    fonts.close();
    sandbox.MakeLink("home/.cache", sandbox.Path("victim-cache"));
    sandbox.MakeLink("home/.Xauthority", sandbox.Path("root-secret"));
    sandbox.MakeFolder("runtime");
    ::chmod(QFile::encodeName(sandbox.Path("runtime")).constData(), 0700);
    for (const char* place : {"home", "home/fonts", "home/fonts/Mine.ttf", "home/.config", "home/.config/fontconfig",
                              "home/.config/fontconfig/fonts.conf", "home/.cache", "home/.Xauthority", "home/.local",
                              "home/.local/share", "runtime"})
        ASSERT_TRUE(GiveTo(sandbox.Path(place), Nobody()));
}

// Runs the command, and closes its window once it shows; answers what it printed, with
// closed saying whether the window showed.
QString RunClosingTheWindow(XcbTestConnection& x, QProcess& run, const QStringList& command,
                            const QProcessEnvironment& environment, bool& closed)
{
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(command.first(), command.mid(1));
    if (!run.waitForStarted())
        return QString();
    QElapsedTimer clock;
    clock.start();
    closed = false;
    // Waits for the run to end, and meanwhile for its window, which is closed once it shows.
    while (!run.waitForFinished(50) && clock.elapsed() < LongestRun) {
        const xcb_window_t window = closed ? xcb_window_t(XCB_WINDOW_NONE) : WindowNamed(x, "Uninstall");
        if (window != XCB_WINDOW_NONE) {
            Close(x, window);
            closed = true;
        }
    }
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished();
    }
    return QString::fromLocal8Bit(run.readAll());
}

// The trace of the process whose own first line matches, among the traces of every process.
QString TraceWith(const QString& folder, const QRegularExpression& firstMatch)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        const QString trace = Text(folder + "/" + name);
        if (trace.contains(firstMatch))
            return trace;
    }
    return QString();
}

// A machine of the test's own with this build installed, a user's home that names places of
// root's (MakeTrappedHome) and a virtual X server that admits every client, as the session's
// display.
class RootPartTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CanRaceAsAUser() || QStandardPaths::findExecutable("Xvfb").isEmpty())
            GTEST_SKIP() << "needs root, bubblewrap, the user nobody and Xvfb";
        ASSERT_EQ(InstallBuild(sandbox_).exitCode, 0);
        MakeTrappedHome(sandbox_);
        server_ = std::make_unique<OpenXServer>();
        ASSERT_FALSE(server_->Display().isEmpty());
        sandbox_.SetVariable("DISPLAY", server_->Display());
        x_ = std::make_unique<XcbTestConnection>();
        ASSERT_TRUE(x_->Ok()) << x_->Error();
    }

    UninstallSandbox sandbox_;
    std::unique_ptr<OpenXServer> server_;
    std::unique_ptr<XcbTestConnection> x_;
};

// root runs the uninstaller with a user's session (sudo -E), on the user's display, and
// the question is answered by closing its window. The session names the user's folders for
// the Unicode library's data, the C library's locales and its character set converters too.
// Root itself (the whole trace of the uninstaller's own process) never names anything under
// the user's home or runtime folder in a call (it hands the caller's environment on to its
// root part as bytes, which it writes and reads, and to nothing else) and opens no GUI
// library; it runs with PATH and HOME=/root alone. The child that becomes the user names
// none of them before it has; root's places that the user's fonts, cache folder and
// authority file name stay as they were.
TEST_F(RootPartTrace, RootNeitherTouchesTheUsersFoldersNorLoadsAGui)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "needs strace";
#ifdef __SANITIZE_ADDRESS__
    // The root part starts with an environment of its own, so no sanitizer option reaches it,
    // and LeakSanitizer ends a traced process with an error of its own at its exit.
    GTEST_SKIP() << "LeakSanitizer cannot run in a process strace traces";
#endif
    QProcessEnvironment environment = UnattendedEnvironment({{"SUDO_UID", QString::number(Nobody().user)},
                                                             {"SUDO_GID", QString::number(Nobody().group)},
                                                             {"DISPLAY", server_->Display()},
                                                             {"XDG_RUNTIME_DIR", sandbox_.Path("runtime")},
                                                             {"ICU_DATA", sandbox_.Path("home/icu")},
                                                             {"LOCPATH", sandbox_.Path("home/locale")},
                                                             {"GCONV_PATH", sandbox_.Path("home/gconv")}});
    for (const char* name : {"BREVANE_UNINSTALL_UNATTENDED", "QT_QPA_PLATFORM", "XAUTHORITY", "XDG_CACHE_HOME"})
        environment.remove(name);
    const QString traces = sandbox_.MakeFolder("traces");
    // The uninstaller, traced inside its machine: every process in a file of its own.
    QStringList command = LockedAwayCommand(sandbox_, {"Ombrel"});
    const int program = command.indexOf("--") + 1;
    command = command.mid(0, program)
              + QStringList{QStandardPaths::findExecutable("strace"), "-f", "-ff", "-qq", "-o", traces + "/t", "-e",
                            "abbrev=!execve,execveat", "-s", "65536"}
              + command.mid(program);

    QProcess run;
    bool closed = false;
    const QString output = RunClosingTheWindow(*x_, run, command, environment, closed);

    EXPECT_TRUE(closed) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    for (const char* victim : {"victim-fonts", "victim-cache"})
        EXPECT_EQ(QDir(sandbox_.Path(victim)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString(), "")
            << victim;
    const QString root = TraceWith(traces, QRegularExpression(QStringLiteral("^execve\\(\"%1\"")
                                                                  .arg(QRegularExpression::escape(sandbox_.Path(
                                                                      "prefix/bin/brevane-uninstall")))));
    ASSERT_FALSE(root.isEmpty());
    // The user's part: the process that became the user and then started a program from a
    // descriptor (the root part starts itself again from one too).
    const QString user = TraceWith(traces, QRegularExpression(QStringLiteral("\\nsetuid\\([\\s\\S]*\\nexecveat\\(")));
    EXPECT_FALSE(user.isEmpty());
    // Past its start, which hands it the caller's environment, every call that names a place:
    // those that move bytes (the environment into the memory file its root part reads, the
    // user's part's lines and reports) only carry text.
    const QString rootAfterItsStart = root.section(QLatin1Char('\n'), 1)
                                          .split(QLatin1Char('\n'))
                                          .filter(QRegularExpression(QStringLiteral("^(?!(read|write|pread64)\\()")))
                                          .join(QLatin1Char('\n'));
    const QString userBecomingTheUser = user.section(QStringLiteral("\nsetuid("), 0, 0);
    for (const QString& usersPlace : {sandbox_.Path("home"), sandbox_.Path("runtime")}) {
        EXPECT_FALSE(rootAfterItsStart.contains(usersPlace)) << usersPlace.toStdString();
        EXPECT_FALSE(userBecomingTheUser.contains(usersPlace)) << usersPlace.toStdString();
    }
    const QRegularExpression guiLibrary(
        QStringLiteral("open(at)?\\([^\\n]*lib(Qt5(Gui|Widgets|XcbQpa|DBus)|xcb|X11|GL|EGL|fontconfig|freetype)[^\\n]*\\.so"));
    EXPECT_FALSE(root.contains(guiLibrary)) << guiLibrary.match(root).captured(0).toStdString();
    // The root part's whole environment, as the system started it.
    QStringList fixed;
    for (const std::string& variable : RootEnvironment::ForRootPart())
        fixed.append(QStringLiteral("\"%1\"").arg(QString::fromStdString(variable)));
    // From its copy in memory, or where the system starts no program from memory, from its file.
    const QRegularExpression rootPartStart(
        QStringLiteral("(execve\\(\"/proc/self/exe\"|execveat\\(\\d+, \"\"), \\[[^\\]]*\\], \\[([^\\]]*)\\]"));
    const QRegularExpressionMatch started = rootPartStart.match(root);
    ASSERT_TRUE(started.hasMatch()) << root.toStdString();
    EXPECT_EQ(started.captured(2), fixed.join(QStringLiteral(", ")));
}

// Root runs the uninstaller with no other user known (no sudo, no pkexec, no terminal), so
// its part that asks stays root, in an environment whose HOME is a user's home: its window
// takes nothing from that home, so root's places that the user's font configuration, cache
// folder and authority file name stay as they were.
TEST_F(RootPartTrace, TheUsersPartThatStaysRootTakesNothingFromTheHome)
{
    QProcessEnvironment environment = UnattendedEnvironment({{"DISPLAY", server_->Display()}});
    for (const char* name : {"BREVANE_UNINSTALL_UNATTENDED", "QT_QPA_PLATFORM", "XAUTHORITY", "XDG_CACHE_HOME",
                             "SUDO_UID", "SUDO_GID", "PKEXEC_UID"})
        environment.remove(name);
    // A session of its own has no controlling terminal.
    QStringList command = LockedAwayCommand(sandbox_, {"Ombrel"});
    command.insert(1, "--new-session");

    QProcess run;
    bool closed = false;
    const QString output = RunClosingTheWindow(*x_, run, command, environment, closed);

    EXPECT_TRUE(closed) << output.toStdString();
    EXPECT_TRUE(output.contains("brevane-uninstall: no user is known to have started it")) << output.toStdString();
    for (const char* victim : {"victim-fonts", "victim-cache"})
        EXPECT_EQ(QDir(sandbox_.Path(victim)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString(), "")
            << victim;
}

// Root runs the uninstaller with no other user known and its window shown, its session naming
// places of the caller's: a runtime folder that is not there (in a folder only root may enter,
// or in the user's home), an X authority file that is a link to a file of root's, and no
// session bus. Its part that stays root takes none of them: no folder is made where the
// variable says, the authority file is never opened, and no session bus is started for root
// (dbus-launch); the runtime folder it had is one root made and removed again.
TEST_F(RootPartTrace, TheUsersPartThatStaysRootTakesNoPlaceOfTheCallers)
{
    if (QStandardPaths::findExecutable("strace").isEmpty())
        GTEST_SKIP() << "needs strace";
    sandbox_.MakeFolder("victim");
    ::chmod(QFile::encodeName(sandbox_.Path("victim")).constData(), 0700);
    for (const char* runtime : {"victim/rt", "home/rt"}) {
        SCOPED_TRACE(runtime);
        QProcessEnvironment environment =
            UnattendedEnvironment({{"DISPLAY", server_->Display()},
                                   {"XDG_RUNTIME_DIR", sandbox_.Path(QString::fromLatin1(runtime))},
                                   {"XAUTHORITY", sandbox_.Path("home/.Xauthority")}});
        for (const char* name : {"BREVANE_UNINSTALL_UNATTENDED", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                                 "XDG_CACHE_HOME", "SUDO_UID", "SUDO_GID", "PKEXEC_UID"})
            environment.remove(name);
        const QString traces = sandbox_.MakeFolder(QStringLiteral("traces-%1").arg(QString::fromLatin1(runtime).section('/', 0, 0)));
        QStringList command = LockedAwayCommand(sandbox_, {"Ombrel"});
        const int program = command.indexOf("--") + 1;
        command = command.mid(0, program)
                  + QStringList{QStandardPaths::findExecutable("strace"), "-f", "-ff", "-qq", "-v", "-o", traces + "/t",
                                "-s", "4096"}
                  + command.mid(program);
        command.insert(1, "--new-session");
        if (!sandbox_.Exists("prefix/lib/Caskel/Ombrel/brevane-uninstall"))
            InstallUninstallerAlone(sandbox_);

        QProcess run;
        bool closed = false;
        const QString output = RunClosingTheWindow(*x_, run, command, environment, closed);

        EXPECT_TRUE(closed) << output.toStdString();
        EXPECT_TRUE(output.contains("brevane-uninstall: no user is known to have started it")) << output.toStdString();
        EXPECT_FALSE(sandbox_.Exists(QString::fromLatin1(runtime))) << output.toStdString();
        QString all;
        for (const QString& name : QDir(traces).entryList(QDir::Files))
            all += Text(traces + "/" + name);
        for (const QString& callers : {sandbox_.Path(QString::fromLatin1(runtime)), sandbox_.Path("home/.Xauthority"),
                                       sandbox_.Path("root-secret")})
            EXPECT_FALSE(all.contains(QLatin1Char('"') + callers)) << callers.toStdString();
        EXPECT_FALSE(all.contains("dbus-launch"));
        // The runtime folder it had instead is root's, made for the run and gone with it.
        const QRegularExpressionMatch made =
            QRegularExpression(QStringLiteral("mkdirat\\(\\d+, \"(brevane-uninstall-runtime-[0-9a-f]+)\", 0700\\) = 0"))
                .match(all);
        EXPECT_TRUE(made.hasMatch()) << "no runtime folder of root's was made";
        EXPECT_TRUE(all.contains(QStringLiteral("XDG_RUNTIME_DIR=/tmp/%1").arg(made.captured(1))));
    }
}

} // namespace
