#pragma once

#include <QList>
#include <QMap>
#include <QReadWriteLock>

#include "parameters/ParameterDefinition.h"
#include "parameters/ParameterMap.h"

// The one place that knows every parameter code's type, default, display name and range.
// Each filter declares its tables when it is made; the dialogs, the setting files and the
// render steps ask it. Filters are made on the GUI thread while renders run on the pool,
// so every access takes the lock.
class ParameterRegistry
{
public:
    // The process-wide registry. Tests may make registries of their own.
    static ParameterRegistry& Instance();

    ParameterRegistry() = default;
    ParameterRegistry(const ParameterRegistry&) = delete;
    ParameterRegistry& operator=(const ParameterRegistry&) = delete;

    // Inserts the definition, or replaces every field of an existing one.
    void Register(int code, const ParameterDefinition& definition);
    // Registers the rows of a table in table order.
    void Declare(const ParameterDeclarationTable& table);

    // The variant type number; 0 for a code nobody declared.
    int Type(int code) const;
    // The display name; a null text for a code nobody declared.
    QString Name(int code) const;
    // The declared range; none for undeclared codes and codes no control limits.
    std::optional<ParameterRange> Range(int code) const;
    // The value limited to the code's range, and the declared default in place of a NaN.
    // Codes without a range pass their value through.
    double ClampToRange(int code, double value) const;

    // Every definition, in ascending code order.
    QMap<int, ParameterDefinition> Definitions() const;
    // Puts every declared default into the map, adding or replacing; other entries stay.
    void InsertDefaults(ParameterMap& map) const;

    // Codes that setting files and parameter exports leave out. No declaration adds one.
    bool IsUnsaved(int code) const;

private:
    mutable QReadWriteLock lock_;
    QMap<int, ParameterDefinition> definitions_;
    QList<int> unsavedCodes_;
};
