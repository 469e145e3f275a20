#pragma once

#include <QString>
#include <utility>

// How many threads the program's workers run at once: as many as the processor runs, unless
// the environment variable OMBREL_WORKERS names a number (a machine shared with other work,
// or a run of the tests as a machine of one or two cores runs them, on any machine).
class WorkerCount
{
public:
    // The variable's name, as the user sets it.
    static const char* const Variable;
    // The most workers the variable may ask for.
    static constexpr int Most = 1024;

    // From the environment as it is now.
    static WorkerCount FromEnvironment();
    // From the variable's text, set or not; processorThreads is the default.
    static WorkerCount FromText(const QString& text, bool set, int processorThreads);

    // At least one: the default where the text was refused.
    int Count() const { return count; }
    // What is wrong with the text, in plain words naming it; empty when nothing is.
    const QString& Refusal() const { return refusal; }

private:
    WorkerCount(int count, QString refusal) : count(count), refusal(std::move(refusal)) {}

    int count;
    QString refusal;
};
