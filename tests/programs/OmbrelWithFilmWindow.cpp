// The stand-alone program with the colour-film window in place of the product's own
// window (filter type 2): for screenshots and looks at the film window inside the whole
// program (OMBREL_PROGRAM=build/tests/ombrel_with_film_window scripts/screenshot.sh ...).
// Never installed, never shipped.
#include "bridge/CreateFilterDialog.h"
#include "dialog/RegisterFilterDialogs.h"
#include "host/startup/FlushDenormalsToZero.h"
#include "host/startup/StandaloneProgram.h"
#include "memory/ProcessReservations.h"
#include "programs/FilmWindowInPlaceOfCamera.h"

int main(int argc, char** argv)
{
    KeepReservationsSmall();
    FlushDenormalsToZero();
    RegisterFilterDialogs();
    RegisterFilterDialogFactory(2, MakeFilmWindowInPlaceOfCamera);
    // A program of its own: started while the product runs, it opens its own window
    // instead of handing its photos to the product's.
    return RunStandaloneProgram(argc, argv, QStringLiteral("ombrel-with-film-window"));
}
