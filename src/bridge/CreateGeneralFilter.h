#pragma once

#include "bridge/IGeneralFilter.h"

class IHostAdapter;

// A new bridge between host and a filter of filterType (0 black-and-white film, 1 colour
// film, 2 the product), or null when it cannot be made. Keep it in a shared pointer with
// GeneralFilter::DeleteGeneralFilter as deleter.
IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType);
