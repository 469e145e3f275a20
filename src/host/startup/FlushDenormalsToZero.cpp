#include "host/startup/FlushDenormalsToZero.h"

#if defined(__SSE__)
#include <cstdint>
#include <xmmintrin.h>
#endif

namespace {

#if defined(__SSE__)
// The processor tells which control bits it takes in the mask that FXSAVE stores; a mask
// of 0 stands for the first processors' 0xFFBF, without denormals-are-zero.
bool DenormalsAreZeroSupported()
{
    alignas(16) unsigned char area[512] = {};
    __builtin_ia32_fxsave(area);
    std::uint32_t mask = std::uint32_t(area[28]) | std::uint32_t(area[29]) << 8 | std::uint32_t(area[30]) << 16
                         | std::uint32_t(area[31]) << 24;
    if (mask == 0)
        mask = 0xFFBF;
    return (mask & 0x40) != 0;
}
#endif

} // namespace

void FlushDenormalsToZero()
{
#if defined(__SSE__)
    unsigned int control = _mm_getcsr() | _MM_FLUSH_ZERO_ON;
    if (DenormalsAreZeroSupported())
        control |= 0x0040; // denormals are zero
    _mm_setcsr(control);
#endif
}
