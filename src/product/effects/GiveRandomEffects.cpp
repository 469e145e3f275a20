/*
 * Draws a parameter map for each photo and stores it through the host, carrying over the
 * multiple-exposure layers from the photo's old record.
 */
#include "product/effects/GiveRandomEffects.h"

#include "output/host/IHostAdapter.h"
#include "parameters/ParameterCodes.h"

namespace {

ParameterMap DrawKeepingDoubleExposure(IHostAdapter& host, int id, const std::function<ParameterMap()>& draw)
{
    ParameterMap drawn = draw();
    // The layers are text; a record without them gives the empty text.
    drawn.insert(ParameterCodes::MultipleExposureLayers,
                 host.GetImageParameters(id).value(ParameterCodes::MultipleExposureLayers).toString());
    // Stored only after the old layers were read from this same record.
    host.SetImageParameters(id, drawn);
    return drawn;
}

} // namespace

ParameterMap GiveRandomEffects(IHostAdapter& host, const std::vector<int>& ids,
                               const std::function<ParameterMap()>& draw)
{
    const int current = host.GetCurrentImageIndex();
    const ParameterMap currentDraw = DrawKeepingDoubleExposure(host, current, draw);
    for (int id : ids) {
        // With current 5 and ids 3, 5, 7, draw runs for 5, 3, 7.
        if (id != current)
            DrawKeepingDoubleExposure(host, id, draw);
    }
    return currentDraw;
}
