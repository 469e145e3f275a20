#include "threads/WorkerCount.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

const char* const WorkerCount::Variable = "OMBREL_WORKERS";

WorkerCount WorkerCount::FromEnvironment()
{
    return FromText(qEnvironmentVariable(Variable), qEnvironmentVariableIsSet(Variable),
                    QThread::idealThreadCount());
}

WorkerCount WorkerCount::FromText(const QString& text, bool set, int processorThreads)
{
    const int processor = std::max(processorThreads, 1);
    // Set empty, as a shell's "OMBREL_WORKERS= ombrel" does, it asks for nothing.
    const QString asked = text.trimmed();
    if (!set || asked.isEmpty())
        return WorkerCount(processor, QString());
    bool number = false;
    const int count = asked.toInt(&number, 10);
    if (number && count >= 1 && count <= Most)
        return WorkerCount(count, QString());
    return WorkerCount(processor, QCoreApplication::translate("WorkerCount",
                                                              "%1 must be a whole number of workers from 1 to %2, "
                                                              "not \"%3\"")
                                      .arg(QLatin1String(Variable))
                                      .arg(Most)
                                      .arg(asked));
}
