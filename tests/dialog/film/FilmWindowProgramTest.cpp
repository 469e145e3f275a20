// The program that shows the colour-film window in place of the camera, for looking at it
// with real photos (build/tests/ombrel_with_film_window).

#include <QTest>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "bridge/RunnableFilterDialog.h"
#include "dialog/film/FilmWindowTestSupport.h"
#include "dialog/strip/MultipleThumbnailsWidget.h"
#include "programs/FilmWindowInPlaceOfCamera.h"

namespace {

// The host hands the photos of the command line over only once the window runs.
TEST(FilmWindowProgram, ThePhotosTheHostIsGivenReachTheWindow)
{
    FilterBridgeSandbox run(2);
    FilterDialog::firstTimerTick = false;
    const boost::shared_ptr<RunnableFilterDialog> window = MakeFilmWindowInPlaceOfCamera(nullptr);
    window->InitializeDialog();

    const QList<int> ids = run.AddPhotos(2);
    ASSERT_EQ(ids.size(), 2);
    auto* strip = window->findChild<MultipleThumbnailsWidget*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->count(), 2);
    // The first photo is read in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run.host->GetCurrentImageIndex() == ids.first(); }, 10000));
}

// Run where it is built, the program finds the factory settings and the textures through
// a link beside it, as the program itself does.
TEST(FilmWindowProgram, FindsTheSharedDataBesideIt)
{
    const QDir data(QCoreApplication::applicationDirPath() + "/share/Caskel/Ombrel");
    EXPECT_TRUE(data.exists("ColorFilm")) << data.path().toStdString();
    EXPECT_TRUE(data.exists("Textures")) << data.path().toStdString();
}

// Its F1 opens the manual the build makes, from the same place the installed program does.
TEST(FilmWindowProgram, FindsTheManualBesideIt)
{
    const QString manual = QCoreApplication::applicationDirPath() + "/share/Brevane/Ombrel/Product Manual.pdf";
    EXPECT_TRUE(QFile::exists(manual)) << manual.toStdString();
}

} // namespace
