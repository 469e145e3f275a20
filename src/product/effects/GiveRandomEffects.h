#pragma once

#include <functional>
#include <vector>

#include "parameters/ParameterMap.h"

class IHostAdapter;

// The random effect: the current photo and every photo of ids get a combination of their
// own, each from its own call of draw, in that order (the current photo first, ids equal to
// it skipped). Each photo keeps its double exposure: the drawn map takes the multiple-exposure
// layers of the photo's own record (an empty value when it has none). The maps are stored in
// the photos' records; the current photo's is returned for the window to show.
ParameterMap GiveRandomEffects(IHostAdapter& host, const std::vector<int>& ids,
                               const std::function<ParameterMap()>& draw);
