#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "uninstaller/files/ExitStatus.h"

namespace {

QString Text(const char* relative)
{
    QFile file(QStringLiteral(OMBREL_SOURCE_DIR "/") + QLatin1String(relative));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every exit status the uninstaller ends with, as the shell sees it.
const int ExitStatuses[] = {ExitStatus::Finished,
                            ExitStatus::UnknownOption,
                            ExitStatus::NotInstalled,
                            ExitStatus::StepsFailed,
                            ExitStatus::RecordNotBelieved,
                            ExitStatus::MissingRights & 0xff,
                            ExitStatus::NoProductName & 0xff};

// The manual page and the uninstaller's notes list every exit status, and both, as the
// README, say that the installation record stays after an uninstall; the page and the
// notes say how to remove it by hand.
TEST(UninstallerDocuments, EveryExitStatusAndTheRecordThatStays)
{
    const QString page = Text("resources/man/brevane-uninstall.1");
    const QString notes = Text("docs/uninstaller.md");
    const QString readme = Text("README.md");
    ASSERT_FALSE(page.isEmpty() || notes.isEmpty() || readme.isEmpty());
    const QString exitStatus = page.section(QStringLiteral(".SH EXIT STATUS"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    for (const int status : ExitStatuses) {
        SCOPED_TRACE(status);
        EXPECT_TRUE(exitStatus.contains(QRegularExpression(QStringLiteral("\\n\\.B %1\\n").arg(status))));
        EXPECT_TRUE(notes.contains(QStringLiteral("\n| %1 |").arg(status)));
    }
    for (const QString& text : {page, notes}) {
        EXPECT_TRUE(text.contains(QStringLiteral("stays after an uninstall")));
        EXPECT_TRUE(text.contains(QStringLiteral("rm /usr/local/etc/xdg/Caskel/Ombrel.conf")));
    }
    EXPECT_TRUE(readme.contains(QStringLiteral("installation record stays")));
}

} // namespace
