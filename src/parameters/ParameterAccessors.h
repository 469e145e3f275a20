#pragma once

#include <QString>

#include "parameters/ParameterMap.h"

// The one way render steps read their parameters. Values come from setting files, so a
// code may be missing or hold something of another type: a missing code or a value that
// does not convert reads as 0, false, the empty text or 0.0, never as an error.
int GetIntParameter(const ParameterMap& parameters, int code);
bool GetBoolParameter(const ParameterMap& parameters, int code);
QString GetStringParameter(const ParameterMap& parameters, int code);
// Not-a-number and infinities count as values that do not convert: no effect size or
// loop bound may be built from them.
double GetDoubleParameter(const ParameterMap& parameters, int code);
// The number held to the range the code is declared with (ParameterRegistry::Range), for
// steps whose arithmetic is only meant for the values a control offers; a code without a
// declared range reads as GetDoubleParameter does.
double GetDoubleParameterInRange(const ParameterMap& parameters, int code);
