#pragma once

#include <QVariant>
#include <functional>
#include <vector>

class ParameterMap;
class QWidget;

// Controls that only matter while another parameter has an effect are greyed out: a blur
// radius at zero blur opacity, grain sizes at zero grain strength. A film dialog keeps
// such rules in a table; they only ever enable or disable controls.

// When changed takes a new value, each dependent control is enabled exactly when the
// condition holds for that value and the parameters stored in the current map.
struct DependentRule
{
    int changed;
    std::vector<int> dependents;
    bool (*condition)(const QVariant& newValue, const ParameterMap& stored);
};

using DependentRules = std::vector<DependentRule>;

const DependentRules& ColorFilmDependentRules();
const DependentRules& BlackAndWhiteDependentRules();

// Runs the rules of changed in table order. controlFor finds a dependent control by its
// code; a code without a control (none registered) is passed over.
void ApplyDependentRules(const DependentRules& rules, int changed, const QVariant& newValue, const ParameterMap& stored,
                         const std::function<QWidget*(int code)>& controlFor);
