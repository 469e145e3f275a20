/*
 * Tests how random effects are dealt out to the photos of a host. The draw is a callback that
 * numbers its results, so the stored parameters reveal which photo was served at which turn. Each
 * test makes one photo current, runs the function and reads the records back from the host.
 */
#include <gtest/gtest.h>

#include "parameters/ParameterCodes.h"
#include "product/effects/GiveRandomEffects.h"
#include "support/FilterBridgeSandbox.h"
#include "support/QtPrinters.h"

namespace {

// A setting that merely carries the number of the draw; the tests need a key whose value they can
// recognise.
constexpr int Draw = ParameterCodes::FilmPartialSettingName;

// The current photo draws first, the others in the order given, each once; every photo
// keeps the double exposure of its own record, whatever the draw held.
TEST(GiveRandomEffects, EveryPhotoGetsItsOwnDrawAndKeepsItsDoubleExposure)
{
    FilterBridgeSandbox sandbox(2);
    const QList<int> ids = sandbox.AddPhotos(3);
    ASSERT_TRUE(sandbox.host->SetCurrentImage(ids[1], true));
    for (int i = 0; i < 3; ++i) {
        ParameterMap record;
        // Photo 2 gets no layers, to show that a draw's own layers do not fill the gap.
        if (i != 2)
            record.insert(ParameterCodes::MultipleExposureLayers, QStringLiteral("layers of %1").arg(i));
        sandbox.host->SetImageParameters(ids[i], record);
    }
    int draws = 0;
    const auto draw = [&draws] {
        ParameterMap drawn;
        drawn.insert(Draw, QStringLiteral("draw %1").arg(++draws));
        // Each draw brings layers of its own, which must never reach a stored record.
        drawn.insert(ParameterCodes::MultipleExposureLayers, QStringLiteral("drawn layers"));
        return drawn;
    };

    // The ids are passed as 2, 1, 0 while photo 1 is current. Photo 1 therefore takes draw 1, then
    // 2 takes draw 2 and 0 takes draw 3; photo 1 is not drawn for again when its place in the list
    // comes.
    const ParameterMap current = GiveRandomEffects(*sandbox.host, {ids[2], ids[1], ids[0]}, draw);

    EXPECT_EQ(draws, 3);
    EXPECT_EQ(current.value(Draw), QVariant("draw 1"));
    const struct
    {
        int photo;
        const char* draw;
        QString layers;
    } expected[] = {{1, "draw 1", "layers of 1"}, {2, "draw 2", ""}, {0, "draw 3", "layers of 0"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.photo);
        const ParameterMap stored = sandbox.host->GetImageParameters(ids[e.photo]);
        EXPECT_EQ(stored.value(Draw), QVariant(e.draw));
        EXPECT_EQ(stored.value(ParameterCodes::MultipleExposureLayers), QVariant(e.layers));
    }
}

TEST(GiveRandomEffects, TheCurrentPhotoChangesAlsoWhenItIsNotAmongTheIds)
{
    FilterBridgeSandbox sandbox(2);
    const QList<int> ids = sandbox.AddPhotos(2);
    ASSERT_TRUE(sandbox.host->SetCurrentImage(ids[0], true));
    int draws = 0;
    // With an empty list the current photo is still served, by exactly one draw.
    GiveRandomEffects(*sandbox.host, {}, [&draws] {
        ParameterMap drawn;
        drawn.insert(Draw, ++draws);
        return drawn;
    });
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(sandbox.host->GetImageParameters(ids[0]).value(Draw), QVariant(1));
}

} // namespace
