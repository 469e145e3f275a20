#pragma once

#include <QList>

#include "parameters/ParameterMap.h"

// The filter dialog's undo history: whole copies of the parameter map, oldest first (the
// copies share their data until one side changes). index counts the steps undone from the
// newest; -1 while nothing is stored. It has no depth limit.
class ParameterUndoStack
{
public:
    // Records state as the newest step, dropping the steps undone before it, unless it
    // equals the step the user is at: a gesture that ends where it began adds nothing.
    void Add(const ParameterMap& state);
    // The step one older or one newer to load, moving there; null when there is none.
    const ParameterMap* Undo();
    const ParameterMap* Redo();

    // The step that matches the current state; null while nothing is stored.
    const ParameterMap* Current() const;

    QList<ParameterMap> steps;
    int index = -1;
};
