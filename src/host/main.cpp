#include "dialog/RegisterFilterDialogs.h"
#include "host/startup/FlushDenormalsToZero.h"
#include "host/startup/StandaloneProgram.h"
#include "memory/ProcessReservations.h"
#include "product/RegisterProductDialog.h"

int main(int argc, char** argv)
{
    // Before any thread starts: every thread after it reserves little.
    KeepReservationsSmall();
    // Before anything else, and for this thread only.
    FlushDenormalsToZero();
    // The dialogs the runs open, by filter type: the film windows (0 and 1) and the
    // product's own window (2), the one this program runs.
    RegisterFilterDialogs();
    RegisterProductDialog();
    return RunStandaloneProgram(argc, argv);
}
