#include "dialog/RegisterFilterDialogs.h"
#include "host/startup/FlushDenormalsToZero.h"
#include "host/startup/StandaloneProgram.h"

int main(int argc, char** argv)
{
    // Before anything else, and for this thread only.
    FlushDenormalsToZero();
    // The dialogs the runs open, by filter type: the film windows (0 and 1). The product's
    // own window (2, the one this program runs) registers here as well once it exists;
    // until then its run ends with "The operation failed.".
    RegisterFilterDialogs();
    return RunStandaloneProgram(argc, argv);
}
