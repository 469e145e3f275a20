#pragma once

#include <benchmark/benchmark.h>
#include <exception>
#include <utility>

// Measurements whose failures are reported: what the program throws inside one (a photo
// refused for want of memory under a limit, a file it cannot write) ends that measurement
// alone, with its words, where Google Benchmark would end the whole run by std::terminate
// and leave the measurements after it unmade. Every measuring program registers through
// here and ends through RunBenchmarks, whose status then says that one failed.

// Whether a measurement ended on what the program threw.
inline bool measurementFailed = false;

// Registers body as the measurement name; chained settings (Arg, Unit, ...) apply as to
// one BENCHMARK registers.
template <typename Body>
benchmark::internal::Benchmark* RegisterMeasurement(const char* name, Body body)
{
    return benchmark::RegisterBenchmark(name, [body = std::move(body)](benchmark::State& state) {
        try {
            body(state);
        } catch (const std::exception& failure) {
            measurementFailed = true;
            state.SkipWithError(failure.what());
        } catch (...) {
            measurementFailed = true;
            state.SkipWithError("the measurement failed on an exception of no known kind");
        }
    });
}

// Runs the registered measurements as BENCHMARK_MAIN would; 2 for arguments it does not
// know, 1 when a measurement ended on what the program threw, 0 otherwise.
inline int RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return measurementFailed ? 1 : 0;
}

// BENCHMARK, BENCHMARK_CAPTURE and BENCHMARK_MAIN for measurements registered here: the
// first names the measurement after the function, as BENCHMARK does ("Walk<Iterator>" for
// a template's instance); the second after the function and a name of its own for the
// arguments it passes.
#define MEASUREMENT_NAME BENCHMARK_PRIVATE_CONCAT(measurement_, BENCHMARK_PRIVATE_UNIQUE_ID, _)
#define MEASURE(...)                                                                             \
    [[maybe_unused]] static benchmark::internal::Benchmark* const MEASUREMENT_NAME =             \
        RegisterMeasurement(#__VA_ARGS__, &__VA_ARGS__)
#define MEASURE_CAPTURE(function, name, ...)                                                     \
    [[maybe_unused]] static benchmark::internal::Benchmark* const MEASUREMENT_NAME =             \
        RegisterMeasurement(#function "/" #name,                                                 \
                            [](benchmark::State& state) { function(state, __VA_ARGS__); })
#define MEASUREMENTS_MAIN()                                                                      \
    int main(int argc, char** argv)                                                              \
    {                                                                                            \
        return RunBenchmarks(argc, argv);                                                        \
    }
