#include "host/startup/MissingDisplay.h"

#include <QCoreApplication>

#include "application/display/XDisplayOpens.h"
#include "host/startup/VirtualDisplayCommand.h"

namespace {

// The value of the last "-name VALUE" among the arguments, as the toolkit and its X11
// platform read them ("--name" counts as "-name"); empty when there is none.
QString LastOptionValue(const QStringList& arguments, const QString& name)
{
    QString value;
    for (int i = 0; i + 1 < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString option = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
        if (option == name)
            value = arguments.at(++i);
    }
    return value;
}

// Whether the toolkit will show the windows on X11 alone. A platform list ("wayland;xcb")
// falls back from one to the next, and "xcb:option" carries options for it.
bool UsesX11Alone(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QString platforms = LastOptionValue(arguments, QStringLiteral("-platform"));
    if (platforms.isEmpty())
        platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (platforms.isEmpty())
        return environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    for (const QString& platform : platforms.split(QLatin1Char(';')))
        if (platform.section(QLatin1Char(':'), 0, 0).compare(QLatin1String("xcb"), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace

std::optional<QByteArray> MissingDisplay(const StartedProgram& started, const QProcessEnvironment& environment)
{
    QStringList arguments;
    for (const QByteArray& argument : started.arguments)
        arguments << QString::fromLocal8Bit(argument);
    if (!UsesX11Alone(arguments, environment))
        return std::nullopt;
    QString display = LastOptionValue(arguments, QStringLiteral("-display"));
    if (display.isEmpty())
        display = environment.value(QStringLiteral("DISPLAY"));
    if (XDisplayOpens(display.toLocal8Bit()))
        return std::nullopt;
    const QString what =
        display.isEmpty()
            ? QCoreApplication::translate("MissingDisplay", "no X display (DISPLAY is not set)")
            : QCoreApplication::translate("MissingDisplay", "the X display \"%1\" does not open").arg(display);
    const VirtualDisplayCommand command = VirtualDisplayCommand::For(started);
    // The command comes last, alone after the colon, so that it can be copied whole whatever
    // its arguments hold.
    const QString where = command.inSourceFolder
                              ? QCoreApplication::translate("MissingDisplay", "in Ombrel's source folder")
                              : QCoreApplication::translate("MissingDisplay", "from this folder");
    const QString programName = QString::fromLocal8Bit(started.program.mid(started.program.lastIndexOf('/') + 1));
    return QCoreApplication::translate("MissingDisplay",
                                       "%1: %2, so its window cannot be shown. Run it in a desktop session, or on a "
                                       "virtual display, which the first of these commands installs (as root or "
                                       "through sudo), %3: ")
               .arg(programName, what, where)
               .toLocal8Bit()
           + command.line;
}
