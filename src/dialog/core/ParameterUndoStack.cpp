/*
 * Keeps the undo history as one list plus a position counted back from its end. Undo and Redo move
 * only that position, while Add cuts off the undone tail before it appends; Resume ends in Add
 * after a looser comparison.
 */
#include "dialog/core/ParameterUndoStack.h"

#include "parameters/ParameterCodes.h"

namespace {

ParameterMap WithoutModifiedMark(ParameterMap state)
{
    state.remove(ParameterCodes::SettingModified);
    return state;
}

} // namespace

const ParameterMap* ParameterUndoStack::Current() const
{
    if (index < 0 || index >= steps.size())
        return nullptr;
    // With 4 steps and index 1 this reads position 4 - 1 - 1 = 2. The pointer leads into steps, so
    // use it before the list changes.
    return &steps.at(steps.size() - 1 - index);
}

void ParameterUndoStack::Add(const ParameterMap& state)
{
    if (const ParameterMap* current = Current()) {
        if (*current == state)
            return;
    }
    // The undone steps are the redo branch; a new step replaces it.
    for (; index > 0 && steps.size() > 1; --index)
        steps.removeLast();
    index = 0;
    steps.append(state);
}

const ParameterMap* ParameterUndoStack::Undo()
{
    // An empty history compares 0 >= 0 here, so index stays at -1.
    if (index + 1 >= steps.size())
        return nullptr;
    ++index;
    return Current();
}

const ParameterMap* ParameterUndoStack::Redo()
{
    if (index < 1)
        return nullptr;
    --index;
    return Current();
}

void ParameterUndoStack::Resume(const ParameterMap& state)
{
    if (const ParameterMap* current = Current()) {
        if (WithoutModifiedMark(*current) == WithoutModifiedMark(state))
            return;
    }
    Add(state);
}
