#include "bridge/FilterWindowResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE declare functions and so must be used outside
// any namespace. Naming the set here also keeps the linker from dropping it out of the
// static library.
void RegisterFilterWindowResources()
{
    Q_INIT_RESOURCE(FilterWindow);
}

void UnregisterFilterWindowResources()
{
    Q_CLEANUP_RESOURCE(FilterWindow);
}
