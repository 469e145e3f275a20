/*
 * Keeps one map from code to definition behind a reader-writer lock: declaring takes it
 * exclusively, lookups share it. Answers are copies, so nothing refers into the map once the lock
 * is released. std::shared_mutex is not recursive, so a method holding it must not call another
 * that takes it.
 */
#include "parameters/ParameterRegistry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>

ParameterRegistry& ParameterRegistry::Instance()
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static ParameterRegistry* const registry = new ParameterRegistry;
    return *registry;
}

void ParameterRegistry::Register(int code, const ParameterDefinition& definition)
{
    const std::unique_lock<std::shared_mutex> locker(lock_);
    definitions_.insert(code, definition);
}

void ParameterRegistry::Declare(const ParameterDeclarationTable& table)
{
    // Held across the whole table, so a reader sees none of its rows or all of them. A code
    // repeated in the table keeps its last row.
    const std::unique_lock<std::shared_mutex> locker(lock_);
    for (const ParameterDeclaration& row : table)
        definitions_.insert(row.code, row.definition);
}

int ParameterRegistry::Type(int code) const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    // An undeclared code yields a default-constructed definition, hence type 0.
    return definitions_.value(code).type;
}

QString ParameterRegistry::Name(int code) const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    return definitions_.value(code).displayName;
}

std::optional<ParameterRange> ParameterRegistry::Range(int code) const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    return definitions_.value(code).range;
}

double ParameterRegistry::ClampToRange(int code, double value) const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    const auto found = definitions_.constFind(code);
    if (found == definitions_.constEnd() || !found->range)
        return value;
    // std::clamp would pass a NaN through, since its comparisons with one are false.
    if (std::isnan(value))
        return found->defaultValue.toDouble();
    return std::clamp(value, found->range->minimum, found->range->maximum);
}

std::optional<QVariant> ParameterRegistry::NumberFromSettingText(int code, const QString& text) const
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    // No lock is held here, because Type and ClampToRange each take it themselves.
    switch (Type(code)) {
    case QMetaType::Int: {
        const double value = std::trunc(number);
        // Tested before the cast, which is undefined for numbers beyond int. Truncation comes
        // first, so 2147483647.9 still passes as 2147483647.
        if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
            return std::nullopt;
        return QVariant(static_cast<int>(ClampToRange(code, value)));
    }
    case QMetaType::Double:
        return QVariant(ClampToRange(code, number));
    default:
        return std::nullopt;
    }
}

QMap<int, ParameterDefinition> ParameterRegistry::Definitions() const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    // The copy is a snapshot: later declarations detach the registry's map and leave it unchanged.
    return definitions_;
}

void ParameterRegistry::InsertDefaults(ParameterMap& map) const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    for (auto it = definitions_.constBegin(); it != definitions_.constEnd(); ++it)
        map.insert(it.key(), it->defaultValue);
}

bool ParameterRegistry::IsUnsaved(int code) const
{
    const std::shared_lock<std::shared_mutex> locker(lock_);
    return unsavedCodes_.contains(code);
}
