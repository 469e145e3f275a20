/*
 * Sets process-wide defaults: the arena cap first, then thread stacks.
 */
#include "memory/ProcessReservations.h"

#include <malloc.h>
#include <pthread.h>

void KeepReservationsSmall()
{
    ::mallopt(M_ARENA_MAX, MallocArenas);
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return;
    // A size the library refuses leaves the default stack unchanged.
    if (::pthread_attr_setstacksize(&attributes, ThreadStackBytes) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}
