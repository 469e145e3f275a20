/*
 * Sifts the command line in steps over plain string lists: the information options are answered,
 * the toolkit's own are dropped, and an option still left is refused. An exit code ends the start,
 * while an empty optional lets it go on. The refusal knows nothing of the toolkit's options, so it
 * needs the list WithoutToolkitOptions returns.
 */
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
    // A lone "-" counts as an option too; an empty argument does not.
    return argument.startsWith(QLatin1Char('-'));
}

// The options the application object and its X11 platform take, with and without a value
// that follows them; the toolkit reads "--name" as "-name".
const char* const ToolkitOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-display", "-name", "-session",
    "-qwindowgeometry", "-geometry", "-qwindowtitle", "-title", "-qwindowicon", "-icon", "-style", "-stylesheet"};
const char* const ToolkitFlags[] = {"-reverse", "-testability", "-widgetcount", "-nograb", "-dograb", "-sync"};
const char* const ToolkitOptionsWithJoinedValue[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool IsOneOf(const QString& option, const char* const (&names)[N])
{
    for (const char* name : names)
        if (option == QLatin1String(name))
            return true;
    return false;
}

} // namespace

std::optional<int> AnswerInformationOptions(const QStringList& arguments, const QString& programName,
                                            QTextStream& out)
{
    // Searched for in the whole list, so its place does not matter, and it wins over --version
    // when both are given.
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

QStringList WithoutToolkitOptions(const QStringList& arguments)
{
    QStringList left;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Only the comparisons use the shortened form; an argument that stays is kept as typed,
        // which is how the refusal then names it.
        const QString option = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
        if (IsOneOf(option, ToolkitFlags))
            continue;
        // In "-platform offscreen a.jpg" the index moves on to offscreen and the loop continues at
        // a.jpg. As the last argument, -platform has no value to skip and falls through to be
        // kept.
        if (IsOneOf(option, ToolkitOptionsWithValue) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        bool joined = false;
        for (const char* prefix : ToolkitOptionsWithJoinedValue)
            joined = joined || option.startsWith(QLatin1String(prefix));
        if (!joined)
            left << argument;
    }
    return left;
}

std::optional<int> RefuseUnknownOptions(const QStringList& arguments, const QString& programName, QTextStream& err)
{
    for (const QString& argument : arguments) {
        if (!IsOption(argument))
            continue;
        // One arg call fills both places, so a "%1" or "%2" inside the argument itself is left
        // alone.
        err << QCoreApplication::translate("CommandLineOptions", "%1: unknown option '%2'").arg(programName, argument)
            << '\n'
            << UsageLine(programName) << '\n';
        err.flush();
        return 2;
    }
    return std::nullopt;
}
