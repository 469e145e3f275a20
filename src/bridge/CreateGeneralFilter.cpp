#include "bridge/CreateGeneralFilter.h"

#include "bridge/GeneralFilter.h"

IGeneralFilter* CreateGeneralFilter(IHostAdapter* host, int filterType)
{
    try {
        return new GeneralFilter(host, filterType);
    } catch (...) {
        return nullptr;
    }
}
