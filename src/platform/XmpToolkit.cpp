/*
 * Starts the XMP toolkit under the process-wide lock, which is built on first use.
 */
#include "platform/XmpToolkit.h"

#include <exempi/xmp.h>

std::recursive_mutex& XmpToolkit::Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

bool XmpToolkit::Initialize()
{
    XmpLock lock(Mutex());
    return xmp_init();
}

int XmpToolkit::LastError()
{
    return xmp_get_error();
}
