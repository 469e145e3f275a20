#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <sys/stat.h>

#include "uninstaller/install/StagedJudgement.h"
#include "uninstaller/install/StagedPlacement.h"
#include "uninstaller/install/StagedTree.h"
#include "uninstaller/install/StopSignal.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/record/InstallationKey.h"

// brevane-install, run by the staged install of scripts/install.sh (scripts/install-owners-stage.sh,
// as a user in their own checkout or as root in another user's) and never installed itself:
// judges, before the installation is recorded, whether what was staged may be installed into the
// prefix (judge-staged), and then installs it whole or not at all (place-staged). Both read the
// staging themselves, from the folder only the installer may enter that it unpacked it into: what
// is judged is what is then copied.
namespace {

constexpr const char* UsageText =
    "usage: brevane-install judge-staged PRODUCT SOURCE TARGET PROGRAM_FOLDER RECORDED_PREFIX SETTINGS_FOLDER "
    "[--leave-out PATH]\n"
    "       brevane-install place-staged PRODUCT SOURCE TARGET PROGRAM_FOLDER [--leave-out PATH]";

std::string Bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

void Say(const QString& line)
{
    std::fprintf(stderr, "%s\n", QFile::encodeName(line).constData());
}

} // namespace

int main(int argc, char** argv)
{
    // Whatever is made is rwxr-xr-x or less, whatever the umask of whoever installs.
    ::umask(022);
    StopSignal::Catch();
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    QString leftOut;
    const int option = static_cast<int>(arguments.indexOf(QStringLiteral("--leave-out")));
    if (option > 0) {
        if (option + 2 != arguments.size()) {
            Say(QString::fromLatin1(UsageText));
            return ExitStatus::UnknownOption;
        }
        leftOut = arguments.at(option + 1);
        arguments = arguments.mid(0, option);
    }
    const bool judging = arguments.size() == 8 && arguments.at(1) == QLatin1String("judge-staged");
    const bool placing = arguments.size() == 6 && arguments.at(1) == QLatin1String("place-staged");
    if ((!judging && !placing) || !InstallationKey::IsPlainProductName(arguments.at(2))) {
        Say(QString::fromLatin1(UsageText));
        return ExitStatus::UnknownOption;
    }
    const QString product = arguments.at(2);
    const std::string target = Bytes(arguments.at(4));
    const std::string programFolder = Bytes(arguments.at(5));
    StagedTree tree;
    QString why;
    if (!tree.Read(Bytes(arguments.at(3)), Bytes(leftOut), why)) {
        Say(QStringLiteral("%1 was not installed, and nothing was written: %2.").arg(product, why));
        return ExitStatus::Failed;
    }
    if (judging) {
        const StagedJudgement judgement({product, target, programFolder, arguments.at(6), arguments.at(7), Bytes(leftOut)});
        const QString refusal = judgement.Refusal(tree);
        if (refusal.isEmpty())
            return ExitStatus::Finished;
        Say(refusal);
        return ExitStatus::Failed;
    }
    StagedPlacement placement({Bytes(arguments.at(3)), target, programFolder, programFolder + "/brevane-uninstall"});
    const StagedPlacement::Outcome outcome = placement.Install(tree, why);
    if (outcome == StagedPlacement::Outcome::Installed)
        return ExitStatus::Finished;
    const int stop = StopSignal::Caught();
    const QString what = stop != 0 ? QStringLiteral("stopped by SIG%1").arg(QLatin1String(StopSignal::NameOf(stop))) : why;
    if (outcome == StagedPlacement::Outcome::NothingMoved)
        Say(QStringLiteral("%1 was not completely installed: %2. Nothing of it was put in its place: what it wrote "
                           "first into %3 was removed, and what stood in %4 stands as it did.")
                .arg(product, what, QFile::decodeName(QByteArray::fromStdString(placement.PrivatePlace())),
                     arguments.at(4)));
    else
        Say(QStringLiteral("%1 was not completely installed: %2. Each file and link it put in its place is whole, and "
                           "the others stand as they did.")
                .arg(product, what));
    return stop != 0 ? 128 + stop : ExitStatus::Failed;
}
