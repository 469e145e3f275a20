/*
 * Makes a colour-film dialog and connects it to two signals of the host, so that it hears of
 * photos added and of photos listed already.
 */
#include "programs/FilmWindowInPlaceOfCamera.h"

#include "bridge/GeneralFilter.h"
#include "dialog/film/ColorFilmDialog.h"
#include "output/host/IHostAdapter.h"

boost::shared_ptr<RunnableFilterDialog> MakeFilmWindowInPlaceOfCamera(QWidget* parent)
{
    auto* dialog = new ColorFilmDialog(parent);
    // The host hands the photos of the command line over once the window runs.
    if (CurrentGeneralFilter && CurrentGeneralFilter->host) {
        // Signals and slots given as text are matched at run time: a wrong name compiles and only
        // prints a warning.
        QObject::connect(CurrentGeneralFilter->host->GetQObject(), SIGNAL(FilesAdded(QList<int>)), dialog,
                         SLOT(filesAdded(QList<int>)));
        QObject::connect(CurrentGeneralFilter->host->GetQObject(), SIGNAL(FilesListedAlready(QList<int>)), dialog,
                         SLOT(filesListedAlready(QList<int>)));
    }
    return boost::shared_ptr<RunnableFilterDialog>(dialog);
}
