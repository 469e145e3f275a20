#pragma once

#include <QList>

#include "parameters/ParameterMap.h"

// An undo history: whole copies of the parameter map, oldest first (the copies share their
// data until one side changes); the filter dialog keeps one per photo. index counts the
// steps undone from the newest; -1 while nothing is stored. It has no depth limit.
class ParameterUndoStack
{
public:
    // Records state as the newest step, dropping the steps undone before it, unless it
    // equals the step the user is at: a gesture that ends where it began adds nothing.
    void Add(const ParameterMap& state);
    // Records state where a history is taken up again (its photo shown once more), unless
    // the step the user is at holds the same values: showing a photo marks its setting
    // unmodified, and a step that differs in that mark alone would undo nothing visible.
    void Resume(const ParameterMap& state);
    // The step one older or one newer to load, moving there; null when there is none.
    const ParameterMap* Undo();
    const ParameterMap* Redo();

    // The step that matches the current state; null while nothing is stored.
    const ParameterMap* Current() const;

    QList<ParameterMap> steps;
    int index = -1;
};
