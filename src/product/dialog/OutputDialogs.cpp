/*
 * Keeps one runner per dialog kind in a map that Register changes and Run reads.
 */
#include "product/dialog/OutputDialogs.h"

#include <QMap>

namespace OutputDialogs {

namespace {

QMap<Kind, Runner>& Runners()
{
    // Built on first use, so even a Register call during static initialisation finds it ready.
    static QMap<Kind, Runner> runners;
    return runners;
}

} // namespace

Outcome Run(Kind kind, QWidget* parent, const QList<int>& selectedIds)
{
    const Runner runner = Runners().value(kind);
    return runner ? runner(parent, selectedIds) : Outcome();
}

void Register(Kind kind, Runner runner)
{
    if (runner)
        Runners().insert(kind, std::move(runner));
    else
        Runners().remove(kind);
}

} // namespace OutputDialogs
