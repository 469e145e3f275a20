#pragma once

#include <QList>
#include <QMap>
#include <shared_mutex>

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
    // A number of a setting file as the program holds it: the text read as a finite number,
    // an int's truncated toward zero, then limited to the code's range. Nothing when the
    // text is no finite number, the code is neither an int nor a double, or an int's
    // number lies beyond int.
    // Setting files are outside input: every reader of them takes its numbers from here,
    // so no value beyond what the controls offer reaches a render.
    std::optional<QVariant> NumberFromSettingText(int code, const QString& text) const;

    // Every definition, in ascending code order.
    QMap<int, ParameterDefinition> Definitions() const;
    // Puts every declared default into the map, adding or replacing; other entries stay.
    void InsertDefaults(ParameterMap& map) const;

    // Codes that setting files and parameter exports leave out. No declaration adds one.
    bool IsUnsaved(int code) const;

private:
    mutable std::shared_mutex lock_;
    QMap<int, ParameterDefinition> definitions_;
    QList<int> unsavedCodes_;
};
