#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#ifdef OMBREL_TEST_GUI
#include <QApplication>
#endif
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

// Every test program starts here: an application object exists for the tests that
// need an event loop, Qt's plug-ins or QtConcurrent (a QApplication for the GUI folders), and the C locale is pinned so that
// number and date texts are the same on every machine.
int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    // Qt asks for the user's runtime folder, which the build's listing of the tests and a
    // run outside a desktop session lack: a private one keeps each of those runs from
    // saying that it is not set. CTest gives the tests a folder of the run's own.
    const QTemporaryDir runtime;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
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
