/*
 * Reads single values out of a setting's map and replaces what cannot be used with a neutral
 * value. Lookups use constFind, which neither inserts a missing code nor detaches the shared map.
 */
#include "parameters/ParameterAccessors.h"

#include <cmath>

#include "parameters/ParameterRegistry.h"

int GetIntParameter(const ParameterMap& parameters, int code)
{
    const auto found = parameters.constFind(code);
    if (found == parameters.constEnd())
        return 0;
    bool ok = false;
    const int value = found->toInt(&ok);
    return ok ? value : 0;
}

bool GetBoolParameter(const ParameterMap& parameters, int code)
{
    const auto found = parameters.constFind(code);
    if (found == parameters.constEnd() || !found->canConvert<bool>())
        return false;
    return found->toBool();
}

QString GetStringParameter(const ParameterMap& parameters, int code)
{
    const auto found = parameters.constFind(code);
    if (found == parameters.constEnd() || !found->canConvert<QString>())
        return QString();
    return found->toString();
}

double GetDoubleParameter(const ParameterMap& parameters, int code)
{
    const auto found = parameters.constFind(code);
    if (found == parameters.constEnd())
        return 0.0;
    bool ok = false;
    const double value = found->toDouble(&ok);
    // Texts such as "inf" and "nan" convert with ok set, so finiteness needs its own test.
    return ok && std::isfinite(value) ? value : 0.0;
}

double GetDoubleParameterInRange(const ParameterMap& parameters, int code)
{
    // A missing code becomes 0.0 before the clamp: with a range of 1 to 10 it reads as 1.0.
    return ParameterRegistry::Instance().ClampToRange(code, GetDoubleParameter(parameters, code));
}
