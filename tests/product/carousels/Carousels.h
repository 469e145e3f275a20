/*
 * Gives the carousel tests a common fixture: a sandbox with a fixed set of factory presets, a
 * clock the tests can move, and a settings tree. The constructor writes the presets before it
 * makes the tree, and MakePanel hands that tree to each panel, so panels made in one test offer
 * the same choices.
 */
#pragma once

#include <QImage>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>
#include <memory>

#include "parameters/ParameterCodes.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "settings/trees/SettingsTreeWidget.h"
#include "support/FilterBridgeSandbox.h"
#include "support/ManualClock.h"

inline constexpr int FilmName = ParameterCodes::FilmPartialSettingName;
inline constexpr int MoodName = ParameterCodes::LensPartialSettingName;
inline constexpr int FrameName = ParameterCodes::FramePartialSettingName;

// Factory presets in the three categories, each storing its carousel's name parameter,
// and a neutral setting under them all.
class Carousels : public ::testing::Test
{
protected:
    Carousels()
    {
        // The neutral setting goes in under an empty category, and no carousel offers the name it
        // stores.
        ParameterMap neutral;
        neutral.insert(FilmName, QStringLiteral("Neutral"));
        neutral.insert(MoodName, QStringLiteral("Neutral"));
        neutral.insert(FrameName, QStringLiteral("Neutral"));
        sandbox.WriteFactorySetting(QString(), QStringLiteral("Neutral"), neutral);
        for (const char* film : {"Bypass", "Faded", "Teal", "Velvet"})
            WritePreset("Film", FilmName, film);
        for (const char* mood : {"Crisp", "Gritty", "Dreamy"})
            WritePreset("Mood", MoodName, mood);
        WritePreset("Frames", FrameName, "Coffee");
        tree = std::make_unique<SettingsTreeWidget>(false);
    }

    // The preset stores a single code, so it says nothing about the other carousels' parts.
    void WritePreset(const char* category, int code, const char* name)
    {
        ParameterMap preset;
        preset.insert(code, QString(name));
        sandbox.WriteFactorySetting(category, name, preset);
    }

    // placeholder: what the presets show until their previews are rendered.
    std::unique_ptr<PartialSettingsThumbnailsWidget> MakePanel(boost::shared_ptr<QImage> placeholder = nullptr)
    {
        // The panel gets a bare pointer to the tree, so it must be gone before the fixture is.
        return std::make_unique<PartialSettingsThumbnailsWidget>(nullptr, 50, tree.get(), sandbox.host,
                                                                 sandbox.Bridge().filter, QString(), nullptr,
                                                                 nullptr, placeholder);
    }

    // Members are destroyed in reverse order, so the tree goes before the clock and the sandbox.
    FilterBridgeSandbox sandbox{2};
    ManualClock clock;
    std::unique_ptr<SettingsTreeWidget> tree;
};

