#pragma once

#include <QByteArray>

#include "host/startup/StartedProgram.h"

// A shell command line that starts the program again as it was started, with the same
// arguments, on a virtual display: the source folder's scripts/install-deps.sh
// --virtual-display installs the server, and scripts/with-xvfb.sh starts one of its own for
// the program (xvfb-run -a can wait for ever on a busy machine, when its server is ready
// before it listens for that; with-xvfb.sh never does). The program's -display options are
// left out: the virtual display takes their place.
struct VirtualDisplayCommand
{
    QByteArray line;
    // Whether the line is to be run in Ombrel's source folder, which is not known; otherwise it
    // runs from the folder the program was started in.
    bool inSourceFolder = false;

    // For a program run from its build folder the source folder is the one its shared data
    // is linked to; an installed program's is not known.
    static VirtualDisplayCommand For(const StartedProgram& started);
    // With the source folder given; empty when it is not known.
    static VirtualDisplayCommand For(const StartedProgram& started, const QByteArray& sourceFolder);
};
