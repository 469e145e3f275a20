#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The values a parameter's control offers. Setting files are outside input, so render
// steps clamp what they read to it; the controls set their sliders from it.
struct ParameterRange
{
    double minimum = 0.0;
    double maximum = 0.0;
};

// What the program knows of one parameter code.
struct ParameterDefinition
{
    // Qt's variant type number of the value: 1 bool, 2 int, 6 double, 8 map, 10 text.
    int type = 0;
    QVariant defaultValue;
    // The English name, written as a comment before each value in setting files.
    QString displayName;
    // Only where a control limits the value.
    std::optional<ParameterRange> range;
};

// One row of a filter's parameter table.
struct ParameterDeclaration
{
    int code = 0;
    ParameterDefinition definition;
};

using ParameterDeclarationTable = std::vector<ParameterDeclaration>;
