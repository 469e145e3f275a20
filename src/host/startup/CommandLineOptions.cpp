#include "host/startup/CommandLineOptions.h"

#include <QCoreApplication>
#include <QTextStream>

#include "application/ProductVersion.h"

namespace {

QString UsageLine(const QString& programName)
{
    return QCoreApplication::translate("CommandLineOptions", "Usage: %1 [PHOTO|FOLDER ...]").arg(programName);
}

bool IsOption(const QString& argument)
{
    return argument.startsWith(QLatin1Char('-'));
}

} // namespace

std::optional<int> AnswerInformationOptions(const QStringList& arguments, const QString& programName,
                                            QTextStream& out)
{
    if (arguments.contains(QStringLiteral("--help"))) {
        out << UsageLine(programName) << '\n'
            << QCoreApplication::translate("CommandLineOptions",
                                           "Opens the JPEG photos named, and those found in the folders named.\n"
                                           "A second start hands its photos to the window already open.\n\n"
                                           "  --help     shows this text\n"
                                           "  --version  shows the program's version\n");
        out.flush();
        return 0;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        out << "Ombrel " << ProductVersionText << '\n';
        out.flush();
        return 0;
    }
    return std::nullopt;
}

std::optional<int> RefuseUnknownOptions(const QStringList& arguments, const QString& programName, QTextStream& err)
{
    for (const QString& argument : arguments) {
        if (!IsOption(argument))
            continue;
        err << QCoreApplication::translate("CommandLineOptions", "%1: unknown option '%2'").arg(programName, argument)
            << '\n'
            << UsageLine(programName) << '\n';
        err.flush();
        return 2;
    }
    return std::nullopt;
}
