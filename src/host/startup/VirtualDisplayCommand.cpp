/*
 * Builds the one line that installs a virtual display server and, if that succeeds, starts the
 * program again on it. The source folder is found through a link beside the executable. The script
 * paths, the program and its remaining arguments stay separate raw words until the end, where each
 * is quoted.
 */
#include "host/startup/VirtualDisplayCommand.h"

#include <climits>
#include <unistd.h>

#include "application/BaseGraphicsApplication.h"
#include "host/startup/ShellQuoted.h"

namespace {

const QByteArray InstallScript = "scripts/install-deps.sh";
const QByteArray RunScript = "scripts/with-xvfb.sh";

QByteArray FolderOf(const QByteArray& path)
{
    return path.left(path.lastIndexOf('/'));
}

// The build links the shared data beside the program to the source folder's data/; an
// install copies it there. The folder counts only when it holds both scripts.
QByteArray SourceFolderBeside(const QByteArray& executable)
{
    const QByteArray link =
        BaseGraphicsApplication::ProductFolderIn(QString::fromLocal8Bit(FolderOf(executable) + "/share")).toLocal8Bit();
    char target[PATH_MAX];
    // readlink fails on a real folder, such as an installed copy of the data, so that case ends
    // without a source folder.
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size <= 0 || size >= static_cast<ssize_t>(sizeof target))
        return QByteArray();
    QByteArray data(target, int(size));
    // A relative target counts from the folder that holds the link: ../../data read from
    // /b/share/x becomes /b/share/../../data.
    if (!data.startsWith('/'))
        data = FolderOf(link) + '/' + data;
    const QByteArray folder = FolderOf(data);
    if (!data.endsWith("/data") || ::access((folder + '/' + InstallScript).constData(), X_OK) != 0
        || ::access((folder + '/' + RunScript).constData(), X_OK) != 0)
        return QByteArray();
    return folder;
}

bool IsDisplayOption(const QByteArray& argument)
{
    return argument == "-display" || argument == "--display";
}

// The option's value is the argument after it, so both are dropped: -display :1 a.jpg leaves
// a.jpg. As the last argument it has no value and is kept.
QByteArrayList WithoutDisplayOptions(const QByteArrayList& arguments)
{
    QByteArrayList kept;
    for (int i = 0; i < arguments.size(); ++i) {
        if (IsDisplayOption(arguments.at(i)) && i + 1 < arguments.size())
            ++i;
        else
            kept << arguments.at(i);
    }
    return kept;
}

} // namespace

VirtualDisplayCommand VirtualDisplayCommand::For(const StartedProgram& started)
{
    return For(started, SourceFolderBeside(started.executable));
}

VirtualDisplayCommand VirtualDisplayCommand::For(const StartedProgram& started, const QByteArray& sourceFolder)
{
    const QByteArray program = started.Command();
    const QByteArrayList arguments = WithoutDisplayOptions(started.arguments);
    VirtualDisplayCommand command;
    command.inSourceFolder = sourceFolder.isEmpty();
    // Relative script names do when the line runs in the source folder. The folders are compared
    // as text, so another spelling of the same folder gets the longer names.
    const QByteArray scripts = command.inSourceFolder || sourceFolder == started.folder ? QByteArray()
                                                                                        : sourceFolder + '/';
    QByteArrayList run{scripts + RunScript};
    // Run from the source folder, env starts the program where it was started: relative names
    // (its path, photos) name there what they named.
    if (command.inSourceFolder && !started.folder.isEmpty())
        run << "env" << "-C" << started.folder;
    run << program << arguments;
    const QByteArrayList install{scripts + InstallScript, "--virtual-display"};
    command.line = ShellQuoted(install) + " && " + ShellQuoted(run);
    return command;
}
