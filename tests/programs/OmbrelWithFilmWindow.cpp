// The stand-alone program with the colour-film window in place of the product's own
// window (filter type 2): for screenshots and looks at the film window inside the whole
// program (OMBREL_PROGRAM=build/tests/ombrel_with_film_window scripts/screenshot.sh ...).
// Never installed, never shipped.
#include <boost/shared_ptr.hpp>

#include "bridge/CreateFilterDialog.h"
#include "dialog/RegisterFilterDialogs.h"
#include "dialog/film/ColorFilmDialog.h"
#include "host/startup/FlushDenormalsToZero.h"
#include "host/startup/StandaloneProgram.h"

int main(int argc, char** argv)
{
    FlushDenormalsToZero();
    RegisterFilterDialogs();
    RegisterFilterDialogFactory(2, [](QWidget* parent) {
        return boost::shared_ptr<RunnableFilterDialog>(new ColorFilmDialog(parent));
    });
    return RunStandaloneProgram(argc, argv);
}
