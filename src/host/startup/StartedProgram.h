#pragma once

#include <QByteArray>
#include <QByteArrayList>

// How this program was started, in the bytes the system handed it, whatever their encoding:
// what a shell needs to start it again the same way from the same folder.
struct StartedProgram
{
    QByteArray program;       // its name as started (argv[0])
    QByteArrayList arguments; // the rest of its command line
    QByteArray executable;    // the file that runs, as an absolute path
    QByteArray folder;        // the working folder it started in; empty when unknown
    QByteArray searchPath;    // PATH, where a name without a slash was looked up

    static StartedProgram OfThisProcess(int argc, char** argv);

    // The program as a command names it from its folder: the path it was started by, its
    // name where that finds this very program on PATH, and otherwise (another program of that
    // name comes first, or it was started by no name at all) the file that runs.
    QByteArray Command() const;
};
