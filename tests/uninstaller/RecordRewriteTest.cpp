#include <QDir>
#include <QFile>
#include <QSettings>
#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "InstalledUninstaller.h"
#include "UninstallSandbox.h"
#include "support/TempFolder.h"
#include "uninstaller/record/InstallationRecord.h"
#include "uninstaller/record/IniFormat.h"
#include "uninstaller/record/RecordRewrite.h"

namespace {

// The architecture whose system call numbers the filter below names; 0 for another.
#if defined(__x86_64__)
constexpr unsigned OwnArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned OwnArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned OwnArchitecture = 0;
#endif

// Every key of an INI file as QSettings reads it, with its value as text.
QMap<QString, QString> AsQtReadsIt(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    QMap<QString, QString> values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key).toStringList().join(QLatin1Char('|')));
    return values;
}

// Watches a folder for the record's replacements and changes in place.
class RecordWatch
{
public:
    explicit RecordWatch(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0
                    && ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_MODIFY) >= 0;
    }
    ~RecordWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Watching() const { return watching_; }

    // How often the file name was replaced by a rename, and how often written in place, since
    // the watch began.
    std::pair<int, int> ReplacedAndWritten(const QString& name)
    {
        int replaced = 0;
        int written = 0;
        alignas(inotify_event) char events[64 * 1024];
        ssize_t size = 0;
        while ((size = ::read(fd_, events, sizeof events)) > 0) {
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                const QString named = event->len > 0 ? QString::fromLocal8Bit(event->name) : QString();
                replaced += (event->mask & IN_MOVED_TO) && named == name ? 1 : 0;
                written += (event->mask & IN_MODIFY) && named == name ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return {replaced, written};
    }

private:
    int fd_;
    bool watching_ = false;
};

QString WriteFile(const TempFolder& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath("Ombrel.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A text value written as the store writes it reads back as the very text, whatever it
// holds: the characters the format gives a meaning, quotes, escapes, control characters,
// text beyond Latin-1 and a hex digit after an escape.
TEST(RecordRewrite, ValuesReadBackAsWritten)
{
    const QString texts[] = {
        QStringLiteral("/usr/local/share/icons"),
        QStringLiteral("/opt/a,b;c=d"),
        QStringLiteral(" /leading and trailing space "),
        QStringLiteral("@Variant(not one)"),
        QStringLiteral("back\\slash \"quoted\""),
        QStringLiteral("line\nbreak\ttab\x01" "0x"),
        QString::fromUtf8("/opt/Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7" "ab"),
        QString(QChar(0)) + QStringLiteral("7"),
        QString(),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        TempFolder folder;
        const QString path = WriteFile(folder, "[installation]\nfolders\\1=" + IniFormat::EscapedValue(text) + "\n");
        EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("installation/folders/1").toString(), text);
    }
}

// The changes keep every line they do not touch, whatever else the file holds, and the
// changed file reads as the settings it is meant to hold: the dropped groups gone, the new
// values in their group, every other value as it was.
TEST(RecordRewrite, ChangesOnlyWhatItIsAsked)
{
    const QByteArray record = "[General]\nadmin=kept\n\n"
                              "[installation]\nPrefix=/usr/local\nfolders\\1=/usr/local/share/icons\n"
                              "folders\\2=/usr/local/lib/Caskel\nhosts\\Editor\\PluginPath=/usr/local/lib/Editor\n"
                              "; a comment of the administrator's\n"
                              "shortcuts\\Uninstall=/usr/local/bin/brevane-uninstall\n\n"
                              "[installation%2Ffolders]\n3=/usr/local/share/metainfo\n\n"
                              "[Looks]\nGrain=\"0.5, 0.7\"\n";
    struct Case
    {
        const char* name;
        const char* dropped;   // a group dropped; none when null
        QStringList folders;   // the made folders set, when setsFolders
        bool setsFolders;
        QStringList gone;      // the keys that go
        QMap<QString, QString> added;
    };
    const QStringList allFolders = {"installation/folders/1", "installation/folders/2", "installation/folders/3"};
    const Case cases[] = {
        {"folders replaced", nullptr, {"/usr/local/lib/Caskel"}, true, allFolders,
         {{"installation/folders/1", "/usr/local/lib/Caskel"}}},
        {"folders emptied", nullptr, {}, true, allFolders, {}},
        {"a host dropped", "installation/hosts/Editor", {}, false, {"installation/hosts/Editor/PluginPath"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString path = WriteFile(folder, record);
        QMap<QString, QString> expected = AsQtReadsIt(path);
        for (const QString& key : c.gone)
            ASSERT_EQ(expected.remove(key), 1) << key.toStdString();
        expected.insert(c.added);
        RecordRewrite rewrite(path);
        if (c.dropped)
            rewrite.Drop(QLatin1String(c.dropped));
        if (c.setsFolders) {
            QList<QPair<QString, QString>> numbered;
            for (int i = 0; i < c.folders.size(); ++i)
                numbered.append({QString::number(i + 1), c.folders.at(i)});
            rewrite.Set("installation/folders", numbered);
        }

        ASSERT_TRUE(rewrite.Replace()) << rewrite.Why().toStdString();

        EXPECT_EQ(AsQtReadsIt(path), expected);
        const QByteArray changed = BytesOf(path);
        for (const char* kept : {"[General]\nadmin=kept\n", "; a comment of the administrator's\n",
                                 "[Looks]\nGrain=\"0.5, 0.7\"\n"})
            EXPECT_TRUE(changed.contains(kept)) << changed.toStdString();
    }
}

// A rewrite replaces the record once: whoever reads it meanwhile, a run killed at any
// moment included, finds the record as it was or as it is meant to be, never without the
// made folders that stand; no lock or temporary file is left beside it; and the record keeps
// the owner and mode the installation gave it (read-only included).
TEST(RecordRewrite, ReplacesTheRecordOnceKeepingItsModeAndOwner)
{
    TempFolder folder;
    const QString path = WriteFile(folder, "[installation]\nPrefix=/usr/local\nfolders\\1=/usr/local/a\n"
                                           "folders\\2=/usr/local/b\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    RecordWatch watch(folder.path());
    ASSERT_TRUE(watch.Watching());

    RecordRewrite rewrite(path);
    rewrite.Set("installation/folders", {{"1", "/usr/local/b"}});
    ASSERT_TRUE(rewrite.Replace()) << rewrite.Why().toStdString();

    EXPECT_EQ(watch.ReplacedAndWritten("Ombrel.conf"), std::make_pair(1, 0));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList("Ombrel.conf"));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("installation/folders/1").toString(), "/usr/local/b");
    EXPECT_FALSE(QSettings(path, QSettings::IniFormat).contains("installation/folders/2"));
}

// A run killed between naming its replacement and renaming it over the record left that
// replacement beside it, or, making a first record, between giving it the record's name and
// taking its own away, left the record's second name: the next rewrite removes it, and leaves
// what is not its own (a file of the user's whose name starts alike included), whether that run
// changes the record or finds nothing to change in it.
TEST(RecordRewrite, RemovesAReplacementAKilledRunLeft)
{
    for (const bool secondName : {false, true}) {
        for (const bool changes : {true, false}) {
            SCOPED_TRACE(secondName ? "the record's second name" : "a replacement of its own");
            SCOPED_TRACE(changes ? "a rewrite that changes the record" : "a rewrite with nothing to change");
            TempFolder folder;
            const QString path = WriteFile(folder, "[installation]\nfolders\\1=/usr/local/a\n");
            const QString left =
                folder.filePath(QString::fromStdString(RecordRewrite::TemporaryName("Ombrel.conf")));
            const QStringList someoneElses = {
                folder.filePath(".Ombrel.conf.keep"),
                folder.filePath(QString::fromStdString(RecordRewrite::TemporaryPrefix("Ombrel.conf")) + "notes"),
                folder.filePath(QString::fromStdString(RecordRewrite::TemporaryPrefix("Ombrel.conf"))
                                + "1f2e3d4c5b6a79881f2e3d4c5b6a7988"),
            };
            if (secondName) {
                ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(left).constData()), 0);
            } else {
                QFile made(left);
                ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            }
            for (const QString& file : someoneElses) {
                QFile made(file);
                ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            }

            RecordRewrite rewrite(path);
            if (changes)
                rewrite.Set("installation/folders", {});
            ASSERT_TRUE(rewrite.Replace()) << rewrite.Why().toStdString();

            EXPECT_FALSE(QFile::exists(left));
            for (const QString& file : someoneElses)
                EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
            EXPECT_TRUE(QFile::exists(path));
        }
    }
}

// Runs the work on a thread of its own on which the system refuses every rename with a flag as
// NFS and FUSE file systems do (EINVAL); the rest of the process renames as before.
template <typename Work>
void WithoutRenameFlags(Work work)
{
    std::thread refusing([&work] {
        struct sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, OwnArchitecture, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 3),
            // The flags: the low half of the fifth argument.
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[4])),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        ASSERT_EQ(::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
        ASSERT_EQ(::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program), 0);
        // The filter holds: a rename with a flag is refused as those file systems refuse it.
        ASSERT_EQ(::syscall(__NR_renameat2, AT_FDCWD, "/nonexistent-a", AT_FDCWD, "/nonexistent-b", RENAME_NOREPLACE),
                  -1);
        ASSERT_EQ(errno, EINVAL);
        work();
    });
    refusing.join();
}

// On a file system that knows no rename flags (NFS, FUSE) the first record is made whole as
// elsewhere, and a later rewrite replaces it as before; nothing of the rewrite's own is left
// beside it.
TEST(RecordRewrite, AFirstRecordIsMadeWhereRenamesTakeNoFlag)
{
    if (OwnArchitecture == 0)
        GTEST_SKIP() << "the filter that refuses rename flags knows the system calls of x86-64 and ARM64 alone";
    TempFolder folder;
    const QString path = folder.filePath("Ombrel.conf");
    bool made = false;
    QString why;
    WithoutRenameFlags([&] {
        RecordRewrite rewrite(path);
        rewrite.Set("installation/folders", {{"1", "/usr/local/a"}});
        made = rewrite.Replace();
        why = rewrite.Why();
        RecordRewrite again(path);
        again.SetValue("installation/Prefix", "/usr/local");
        made = made && again.Replace();
        why += again.Why();
    });

    ASSERT_TRUE(made) << why.toStdString();
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("installation/folders/1").toString(), "/usr/local/a");
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("installation/Prefix").toString(), "/usr/local");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList("Ombrel.conf"));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(status.st_nlink, 1u);
}

// An uninstall changes the record once, with everything it changes in it (the plug-in hosts'
// entries, the made folders it removed): a run killed at any moment leaves the record as it
// was or as it is meant to be, never one that names none of the made folders still standing,
// and no lock or temporary file beside it. The record keeps the mode the installation gave it.
// It is changed before the uninstaller removes itself, so it still names the folders that
// held the uninstaller.
TEST(RecordRewrite, AnUninstallChangesTheRecordOnce)
{
    if (!CanLockAway())
        GTEST_SKIP() << "needs root and bubblewrap";
    UninstallSandbox sandbox;
    ASSERT_EQ(InstallBuild(sandbox).exitCode, 0);
    const QString records = sandbox.Path("prefix/etc/xdg/Caskel");
    const QString record = records + "/Ombrel.conf";
    ASSERT_EQ(::chmod(QFile::encodeName(record).constData(), 0444), 0);
    // A file of the user's keeps share/applications, a made folder: the record names it still.
    sandbox.MakeFile("prefix/share/applications/users-own.desktop");
    RecordWatch watch(records);
    ASSERT_TRUE(watch.Watching());

    const FinishedProcess run = RunLockedAway(sandbox, {"Ombrel"}, UnattendedEnvironment());

    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(watch.ReplacedAndWritten("Ombrel.conf"), std::make_pair(1, 0)) << run.output.toStdString();
    EXPECT_EQ(QDir(records).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList("Ombrel.conf"));
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(record).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    // The folders that held the uninstaller stood when the record was changed: a run killed
    // before they went removes them.
    const QStringList named =
        InstallationRecord::Read(SettingsRegistry(QString(), sandbox.Path("prefix/etc/xdg")), "Ombrel").folders;
    EXPECT_EQ(named.join(' ').replace(sandbox.Path("prefix/"), QString()).toStdString(),
              "share/applications lib/Caskel bin lib");
}

} // namespace
