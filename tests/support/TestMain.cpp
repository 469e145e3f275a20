#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#ifdef OMBREL_TEST_GUI
#include <QApplication>
#endif
#include <QLocale>
#include <clocale>
#include <cstdio>
#include <utility>
#include <gtest/gtest.h>

#include "support/LoopbackServices.h"
#include "support/TemporaryFolderOfTheRun.h"
#ifndef OMBREL_TEST_WITHOUT_ENGINE
#include "memory/ProcessReservations.h"
#include "threads/WorkerCount.h"
#endif

// Every test program starts here: an application object exists for the tests that need
// an event loop or Qt's plug-ins (a QApplication for the GUI folders), and the C locale is
// pinned so that number and date texts are the same on every machine.
int main(int argc, char** argv)
{
#ifndef OMBREL_TEST_WITHOUT_ENGINE
    // The program's own threads: small stacks and few arenas, so that the tests run the
    // engine's work as the program runs it, deep recursion on a worker's stack included.
    KeepReservationsSmall();
#endif
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
#ifndef OMBREL_TEST_WITHOUT_ENGINE
    // A run asked to test at a number of workers it cannot take would test at the
    // processor's number instead and pass for what it never tried. The uninstaller's tests
    // link no engine, and so no workers.
    const QString workers = WorkerCount::FromEnvironment().Refusal();
    if (!workers.isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(workers));
        return 2;
    }
#endif
    // Whatever the tests leave in the temporary folder goes with the run, the home below
    // included; a run that cannot make its folder says so, and works where it was given.
    if (MakeTemporaryFolderOfTheRun(QFileInfo(QFile::decodeName(argv[0])).fileName()).isEmpty())
        std::fprintf(stderr, "cannot make a temporary folder for the run in %s\n", qPrintable(QDir::tempPath()));
    // Qt asks for the user's runtime folder, which the build's listing of the tests and a
    // run outside a desktop session lack: a private one keeps each of those runs from
    // saying that it is not set. CTest gives the tests a folder of the run's own.
    const QTemporaryDir runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // What a test sees must not come from the machine: the user's home (whether it has a
    // Desktop or a Pictures folder, its font settings, its user-dirs file) is replaced by an
    // empty one of the program's own, with the XDG folders inside it. A test that needs a
    // home of a given shape makes its own.
    const QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a private home folder for the tests\n");
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "/.config"}, std::pair{"XDG_DATA_HOME", "/.local/share"},
                                           std::pair{"XDG_CACHE_HOME", "/.cache"}, std::pair{"XDG_STATE_HOME", "/.local/state"}})
        qputenv(variable, QFile::encodeName(home.path() + QLatin1String(folder)));
    PointProgramServicesAtLoopback(home.path() + QLatin1String("/.config"));
    // Nor the desktop session it runs in: these have Qt load a desktop's theme, style and
    // input method plug-ins. A test of how the program meets a desktop sets them itself.
    for (const char* variable : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS"})
        qunsetenv(variable);
#ifdef OMBREL_TEST_GUI
    // Widget tests never need a display; test discovery runs the program without the
    // environment CTest gives the tests themselves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
