#include "uninstaller/root/UninstallerProgram.h"

#include <cstdio>

#include "uninstaller/channel/UserPart.h"
#include "uninstaller/record/IsAdministrator.h"
#include "uninstaller/root/ProductUninstaller.h"
#include "uninstaller/root/UserPartOutput.h"
#include "uninstaller/files/ExitStatus.h"
#include "uninstaller/record/InstallationKey.h"
#include "uninstaller/files/UninstallReport.h"

namespace {

const QString Title = QStringLiteral("Uninstall");
// The question's text was formatted into a buffer of 1024 wide characters.
constexpr int LongestQuestion = 1023;
// A final message longer than a screen helps nobody; the rest is counted.
constexpr int LongestList = 20;

// One bullet per line: a long path wraps, and the bullets keep the lines apart. omitted
// counts the lines not even the report kept.
QString BulletList(const QStringList& lines, int omitted)
{
    QStringList shown = lines.mid(0, LongestList);
    if (lines.size() > LongestList || omitted > 0) {
        const QString where = omitted > 0 ? QStringLiteral("the first %1 are listed on standard error").arg(lines.size())
                                          : QStringLiteral("all are listed on standard error");
        shown.append(QStringLiteral("... and %1 more (%2)").arg(lines.size() - shown.size() + omitted).arg(where));
    }
    return QStringLiteral("\u2022 ") + shown.join(QStringLiteral("\n\u2022 "));
}

const QString ComingSoon = QStringLiteral("Coming Soon! The ability to double click and choose which product to "
                                          "uninstall!");
// How to name the product, after the message above (the command on a line of its own, so
// no line break falls inside it), and on standard error.
const char* const HowToNameTheProduct = "Give the name of the product to uninstall, such as:";
const char* const NamingCommand = "brevane-uninstall Ombrel";

const char* const Usage = "usage: brevane-uninstall PRODUCT\n"
                          "       brevane-uninstall --help | --version\n";

} // namespace

int UninstallerProgram::RunOption(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        if (argument == QLatin1String("--help")) {
            std::printf("%sRemoves the installed product PRODUCT (such as Ombrel) of the installation this "
                        "uninstaller belongs to, after asking.\nWith BREVANE_UNINSTALL_UNATTENDED=1 nobody is asked "
                        "and the messages go to standard error.\n",
                        Usage);
            return ExitStatus::Finished;
        }
        if (argument == QLatin1String("--version")) {
            std::printf("brevane-uninstall %s\n", OMBREL_VERSION);
            return ExitStatus::Finished;
        }
        std::fprintf(stderr, "brevane-uninstall: unknown option %s\n%s",
                     UninstallReport::Escaped(argument).toLocal8Bit().constData(), Usage);
        return ExitStatus::UnknownOption;
    }
    return -1;
}

namespace {

// Every line of a list the report kept, where a script or an administrator can read them
// all, each after the mark given, and how many more there were.
void PrintWholeList(const char* heading, const UninstallReport::List& list, const char* mark = "")
{
    if (list.IsEmpty())
        return;
    std::fprintf(stderr, "%s\n", heading);
    for (const QString& line : list.lines)
        std::fprintf(stderr, "  %s%s\n", mark, line.toLocal8Bit().constData());
    if (list.omitted > 0)
        std::fprintf(stderr, "  ... and %d more\n", list.omitted);
}

} // namespace

UninstallerProgram::UninstallerProgram(const UninstallFolders& folders, UserPart& user)
    : folders_(folders), user_(user), hasRights_([folders] { return IsAdministrator(folders); })
{
}

void UninstallerProgram::SetRightsCheck(std::function<bool()> hasRights)
{
    hasRights_ = std::move(hasRights);
}

int UninstallerProgram::Run(const QStringList& arguments)
{
    const int optionExitCode = RunOption(arguments);
    if (optionExitCode >= 0)
        return optionExitCode;
    if (arguments.size() < 2) {
        std::fprintf(stderr, "brevane-uninstall: no product name was given. %s %s\n", HowToNameTheProduct, NamingCommand);
        user_.Show(UserPart::Box::Information, QStringLiteral("Coming Soon!"),
                   ComingSoon + QStringLiteral("\n\n%1\n%2").arg(QLatin1String(HowToNameTheProduct), QLatin1String(NamingCommand)),
                   QString());
        return ExitStatus::NoProductName;
    }
    // The name becomes part of folder paths that are deleted with every right: it must
    // name nothing but the product.
    const QString product = arguments.at(1);
    if (!InstallationKey::IsPlainProductName(product)) {
        Refuse(QStringLiteral("\"%1\" is not a product name. Give the name under which the product was installed, "
                              "such as Ombrel.")
                   .arg(UninstallReport::Escaped(product)));
        return ExitStatus::NoProductName;
    }
    if (!hasRights_()) {
        Refuse(QStringLiteral("Uninstall cannot proceed unless an Administrator is logged on. Please log on as an "
                              "Administrator and try again"));
        return ExitStatus::MissingRights;
    }
    const QString distrust = ProductUninstaller::DistrustedRecord(product, folders_);
    if (!distrust.isEmpty()) {
        Refuse(distrust);
        return ExitStatus::RecordNotBelieved;
    }
    const QString notInstalled = ProductUninstaller::NotInstalledHere(product, folders_);
    if (!notInstalled.isEmpty()) {
        Refuse(notInstalled);
        return ExitStatus::NotInstalled;
    }
    const QString question =
        QStringLiteral("Are you sure you want to uninstall %1?").arg(UninstallReport::Escaped(product));
    const std::optional<bool> yes = user_.Ask(Title, question.left(LongestQuestion));
    if (!yes)
        return ExitStatus::NobodyAsked;
    if (!*yes)
        return ExitStatus::Finished;
    ProductUninstaller uninstaller(folders_, user_);
    return ShowOutcome(uninstaller.UninstallProduct(product));
}

void UninstallerProgram::Refuse(const QString& why) const
{
    // Root's own standard error says why as well: what the user's part shows, or whether it
    // shows anything, is the user's to change.
    std::fprintf(stderr, "brevane-uninstall: %s\n", why.toLocal8Bit().constData());
    user_.Show(UserPart::Box::Error, Title, why, QString());
}

int UninstallerProgram::ShowOutcome(const UninstallReport& report)
{
    // Root's own words, on its own standard error, whatever the user's part shows: what
    // failed and what it deleted itself, and then, apart and each line marked, what the
    // user's part reported of its own steps.
    PrintWholeList("Uninstall could not remove everything. These steps failed:", report.Failures());
    PrintWholeList("Deleted outside the program folder:", report.Removals());
    PrintWholeList("The part that works as the user reports that these of its steps failed:", report.PartsFailures(),
                   UserPartOutput::Mark);
    PrintWholeList("The part that works as the user reports that it deleted:", report.PartsRemovals(),
                   UserPartOutput::Mark);
    // Files deleted from elsewhere than the program folder are named, so none goes unseen.
    const QString removed = report.RemovedFiles().isEmpty()
                                ? QString()
                                : QStringLiteral("Deleted outside the program folder:\n")
                                      + BulletList(report.RemovedFiles(), report.OmittedRemoved());
    if (!report.HasFailures()) {
        completed_ = true;
        user_.Show(UserPart::Box::Information, Title, QStringLiteral("Uninstall Complete"), removed);
        return ExitStatus::Finished;
    }
    const QString failed = BulletList(report.Lines(), report.OmittedFailures());
    user_.Show(UserPart::Box::Warning, Title, QStringLiteral("Uninstall could not remove everything. These steps failed:"),
               removed.isEmpty() ? failed : failed + QStringLiteral("\n\n") + removed);
    // A script must not read a partial uninstall as a complete one.
    return ExitStatus::StepsFailed;
}
