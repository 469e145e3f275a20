#include "product/save/SavePresetRule.h"

#include <QCoreApplication>
#include <QHash>

namespace {

using Suffix = SavePresetRule::Suffix;

// Two catalog programs take the rendered photo in place of the original (no suffix, same
// folder); the other two keep both side by side.
const QHash<QString, SavePresetRule>& Rules()
{
    static const QHash<QString, SavePresetRule> rules = {
        {QStringLiteral("Photoshop Elements"), {true, Suffix::Empty, true, false}},
        {QStringLiteral("iPhoto"), {true, Suffix::Empty, true, false}},
        {QStringLiteral("Picasa"), {true, Suffix::Default, true, false}},
        {QStringLiteral("ACDSee Photo Manager"), {true, Suffix::Default, true, false}},
        {QStringLiteral("Custom"), {false, Suffix::Own, false, true}},
    };
    return rules;
}

} // namespace

QStringList SavePresetNames()
{
    // The dialog shows them translated in its own context.
    return {QT_TRANSLATE_NOOP("SaveDialog", "Photoshop Elements"), QT_TRANSLATE_NOOP("SaveDialog", "iPhoto"),
            QT_TRANSLATE_NOOP("SaveDialog", "Picasa"), QT_TRANSLATE_NOOP("SaveDialog", "ACDSee Photo Manager"),
            QT_TRANSLATE_NOOP("SaveDialog", "Custom")};
}

QString CustomSavePreset()
{
    return SavePresetNames().last();
}

SavePresetRule SavePresetRuleFor(const QString& preset)
{
    return Rules().value(preset, SavePresetRule{});
}
