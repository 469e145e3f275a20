#pragma once

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstring>
#include <functional>
#include <memory>

#include "application/BaseGraphicsApplication.h"

// What the measuring programs here share: an application that runs without a screen
// unless one is named, under the program's own settings names, options of their own
// beside Google Benchmark's, and an event loop that waits as the program's does.

// The application object; offscreen unless QT_QPA_PLATFORM names a platform.
inline std::unique_ptr<QApplication> MakeHeadlessApplication(int& argc, char** argv)
{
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

// Runs the registered measurements as BENCHMARK_MAIN would; 2 for arguments it does not know.
inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
