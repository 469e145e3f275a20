#pragma once

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <memory>

#include "application/BaseGraphicsApplication.h"
#include "memory/ProcessReservations.h"
#include "measuring/Measurement.h"

// What the measuring programs here share: an application that runs without a screen
// unless one is named, under the program's own settings names and with the program's small
// reservations of address space, options of their own beside Google Benchmark's, an event
// loop that waits as the program's does; measurements are registered through
// measuring/Measurement.h, whose failures are reported.

// The application object; offscreen unless QT_QPA_PLATFORM names a platform. Made before
// any thread starts, as the program's main does: under an address-space limit the work
// then has the room it has in the program.
inline std::unique_ptr<QApplication> MakeHeadlessApplication(int& argc, char** argv)
{
    KeepReservationsSmall();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(BaseGraphicsApplication::PublisherName());
    QCoreApplication::setApplicationName(BaseGraphicsApplication::ProductName());
    return app;
}

// Takes every "<prefix>value" argument out of those Google Benchmark reads; the last value
// counts, an empty text when there is none.
inline QString TakeOption(int& argc, char** argv, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    QString value;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, length) == 0)
            value = QString::fromLocal8Bit(argv[i] + length);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return value;
}

// Sleeps between events as the program's own event loop does: a spinning loop would take
// a core from the work it measures.
inline void Pump(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
