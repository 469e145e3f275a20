/*
 * Chooses the widest vector instructions a step may use: what the processor has, narrowed on each
 * call by a PlainVectorsOnly holder or by VectorInstructionsLimit. Without
 * OMBREL_WIDE_VECTOR_INSTRUCTIONS the choice is always Plain.
 */
#include "render/framework/VectorInstructions.h"

#include <algorithm>

#include "render/framework/PlainVectorsOnly.h"
#include "render/framework/VectorInstructionsLimit.h"

bool ProcessorHas(VectorInstructions instructions)
{
#ifdef OMBREL_WIDE_VECTOR_INSTRUCTIONS
    __builtin_cpu_init();
    switch (instructions) {
    case VectorInstructions::Avx512:
        // All four subsets are required: a processor with only avx512f does not count as Avx512.
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    case VectorInstructions::Avx2:
        return __builtin_cpu_supports("avx2");
    default:
        return true;
    }
#else
    return instructions == VectorInstructions::Plain;
#endif
}

VectorInstructions WidestVectorInstructions()
{
    // Worked out on the first call and kept, while the two checks below are made on every call.
    static const VectorInstructions widest = ProcessorHas(VectorInstructions::Avx512) ? VectorInstructions::Avx512
                                             : ProcessorHas(VectorInstructions::Avx2) ? VectorInstructions::Avx2
                                                                                     : VectorInstructions::Plain;
    if (PlainVectorsOnly::Held())
        return VectorInstructions::Plain;
    // Taking the minimum relies on narrower instructions comparing as smaller.
    return std::min(widest, VectorInstructionsLimit::Widest());
}

const char* VectorInstructionsName(VectorInstructions instructions)
{
    switch (instructions) {
    case VectorInstructions::Avx512:
        return "avx512";
    case VectorInstructions::Avx2:
        return "avx2";
    default:
        return "plain";
    }
}
