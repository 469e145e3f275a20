#include <gtest/gtest.h>

#include <QSet>

#include "parameters/ParameterCodes.h"
#include "product/carousels/Carousels.h"
#include "product/carousels/PartialSettingsThumbnailsWidget.h"
#include "support/QtPrinters.h"

namespace {

QString Combination(const ParameterMap& drawn)
{
    return QStringList({drawn.value(FilmName).toString(), drawn.value(MoodName).toString(),
                        drawn.value(FrameName).toString()})
        .join('+');
}

// The generator is seeded from the program's clock: one time gives one sequence.
TEST_F(Carousels, AFixedSeedDrawsTheSameCombinations)
{
    auto first = MakePanel();
    auto second = MakePanel();
    QStringList firstDraws, secondDraws;
    QSet<QString> films;
    for (int i = 0; i < 12; ++i) {
        const ParameterMap drawn = first->GetRandomParameters();
        firstDraws << Combination(drawn);
        secondDraws << Combination(second->GetRandomParameters());
        films << drawn.value(FilmName).toString();
        // A one-preset carousel always takes it; every part comes from its own category.
        EXPECT_EQ(drawn.value(FrameName), QVariant("Coffee"));
        EXPECT_TRUE(QStringList({"Crisp", "Gritty", "Dreamy"}).contains(drawn.value(MoodName).toString()));
    }
    EXPECT_EQ(firstDraws, secondDraws);
    EXPECT_GT(films.size(), 1);

    clock.now = clock.now.addSecs(1);
    auto later = MakePanel();
    QStringList laterDraws;
    for (int i = 0; i < 12; ++i)
        laterDraws << Combination(later->GetRandomParameters());
    EXPECT_NE(laterDraws, firstDraws);
}

TEST_F(Carousels, DrawsStartFromTheNeutralSettingAndCarryTheSwitches)
{
    sandbox.Current().insert(ParameterCodes::GrainStrength, 77);
    auto panel = MakePanel();
    panel->SetValueWithKey(ParameterCodes::LensControlEnabled, false);
    const ParameterMap drawn = panel->GetRandomParameters();
    // Codes no preset stores take the neutral setting's values (here: the defaults), not
    // the current ones.
    ParameterMap defaults;
    sandbox.Bridge().filter->GetDefaultParameters(defaults);
    EXPECT_EQ(drawn.value(ParameterCodes::GrainStrength), defaults.value(ParameterCodes::GrainStrength));
    EXPECT_EQ(drawn.value(ParameterCodes::IsUserSetting), QVariant(false));
    EXPECT_EQ(drawn.value(ParameterCodes::FilmControlEnabled), QVariant(true));
    EXPECT_EQ(drawn.value(ParameterCodes::LensControlEnabled), QVariant(false));
    EXPECT_EQ(drawn.value(ParameterCodes::FrameControlEnabled), QVariant(true));
    EXPECT_FALSE(drawn.value(MoodName).toString().isEmpty());
}

// The chosen preset is drawn again only when six draws in a row hit it.
TEST_F(Carousels, ADrawAvoidsTheChosenPreset)
{
    auto panel = MakePanel();
    panel->SetValueWithKey(FilmName, QStringLiteral("Teal"));
    panel->SetValueWithKey(MoodName, QStringLiteral("Gritty"));
    int sameFilm = 0, sameMood = 0;
    for (int i = 0; i < 200; ++i) {
        const ParameterMap drawn = panel->GetRandomParameters();
        sameFilm += drawn.value(FilmName) == QVariant("Teal");
        sameMood += drawn.value(MoodName) == QVariant("Gritty");
    }
    // Chance of a repeat: (1/4)^6 and (1/3)^6.
    EXPECT_LE(sameFilm, 1);
    EXPECT_LE(sameMood, 2);
}

TEST_F(Carousels, SwitchesReportOnlyChanges)
{
    auto panel = MakePanel();
    QList<QPair<int, QVariant>> reported;
    QObject::connect(panel.get(), &PartialSettingsThumbnailsWidget::ValueChanged,
                     [&reported](int code, QVariant value) { reported.append({code, value}); });
    panel->SetValueWithKey(ParameterCodes::FrameControlEnabled, false);
    panel->SetValueWithKey(ParameterCodes::FrameControlEnabled, false);
    panel->SetValueWithKey(ParameterCodes::GrainStrength, 3);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported[0].first, ParameterCodes::FrameControlEnabled);
    EXPECT_EQ(reported[0].second, QVariant(false));
}

// A name the carousel does not offer chooses one of its presets at random, and loads it
// when another preset was chosen before.
TEST_F(Carousels, AnUnknownNameChoosesAndLoadsARandomPreset)
{
    auto panel = MakePanel();
    QList<QTreeWidgetItem*> loads;
    QObject::connect(panel.get(), &PartialSettingsThumbnailsWidget::LoadSetting,
                     [&loads](QTreeWidgetItem* item) { loads.append(item); });
    panel->SetValueWithKey(MoodName, QStringLiteral("Crisp"));
    panel->SetValueWithKey(MoodName, QStringLiteral("Crisp"));
    EXPECT_TRUE(loads.isEmpty());
    for (int i = 0; i < 20 && loads.isEmpty(); ++i)
        panel->SetValueWithKey(MoodName, QStringLiteral("No such mood"));
    ASSERT_EQ(loads.size(), 1);
    EXPECT_TRUE(QStringList({"Gritty", "Dreamy"}).contains(loads[0]->text(0)));
}

} // namespace

// Parameters naming a preset a carousel does not offer get one of that carousel's presets
// loaded; names the carousels offer are left alone, and so is every other part.
TEST_F(Carousels, NamesNoCarouselOffersGetOneOfItsPresets)
{
    const struct
    {
        const char* name;
        QStringList names;
        QList<bool> replaced;
    } cases[] = {
        {"all offered", {"Teal", "Gritty", "Coffee"}, {false, false, false}},
        {"the neutral setting's", {"Neutral", "Neutral", "Neutral"}, {true, true, true}},
        {"one mood gone", {"Teal", "Gone", "Coffee"}, {false, true, false}},
        {"a frame never named", {"Velvet", "Crisp", ""}, {false, false, true}},
    };
    const int codes[] = {FilmName, MoodName, FrameName};
    const QStringList offered[] = {{"Bypass", "Faded", "Teal", "Velvet"}, {"Crisp", "Gritty", "Dreamy"}, {"Coffee"}};
    auto panel = MakePanel();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterMap parameters;
        for (int i = 0; i < 3; ++i) {
            if (!c.names[i].isEmpty())
                parameters.insert(codes[i], c.names[i]);
        }
        parameters.insert(ParameterCodes::GrainStrength, 42);
        EXPECT_EQ(panel->LoadPresetsForUnknownNames(parameters), c.replaced.contains(true));
        for (int i = 0; i < 3; ++i) {
            const QString name = parameters.value(codes[i]).toString();
            if (c.replaced[i])
                EXPECT_TRUE(offered[i].contains(name)) << name.toStdString();
            else
                EXPECT_EQ(name, c.names[i]);
        }
        EXPECT_EQ(parameters.value(ParameterCodes::GrainStrength), QVariant(42));
    }
}
