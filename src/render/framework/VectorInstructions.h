#pragma once

// The vector instructions a step's per-pixel loops are compiled for, narrowest first. Every
// version gives the same samples (element-wise IEEE arithmetic, never contracted into fused
// multiply-adds): a wider one only does more of it per instruction.
enum class VectorInstructions
{
    // What every 64-bit x86 processor has (and all that is compiled elsewhere).
    Plain,
    // The 256-bit integer extensions and the three-register forms that come with them.
    Avx2,
    // 512-bit vectors with their byte, word, double- and quad-word forms and masks, also
    // applied to the narrower vectors.
    Avx512
};

bool ProcessorHas(VectorInstructions instructions);

// The widest this processor has, no wider than a VectorInstructionsLimit allows, and plain
// while a PlainVectorsOnly is held: what the steps use.
VectorInstructions WidestVectorInstructions();

// A short name for messages and benchmark labels.
const char* VectorInstructionsName(VectorInstructions instructions);

// Runs body() in a function compiled for the given instructions, which the processor must
// have: everything body calls that the compiler can see is compiled into that function
// afresh, its loops at that width. What lies in other files runs as it was compiled.
#if defined(__x86_64__) || defined(__i386__)
#define OMBREL_WIDE_VECTOR_INSTRUCTIONS 1

// clang (the fuzz targets' compiler) takes the width a function's loops prefer as an
// attribute of its own, not among the target's features.
#if defined(__clang__)
#define OMBREL_AVX512_FUNCTION                                                                       \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"), min_vector_width(512), flatten))
#else
#define OMBREL_AVX512_FUNCTION                                                                       \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,prefer-vector-width=512"), flatten))
#endif

template <typename Body>
OMBREL_AVX512_FUNCTION void RunWithAvx512(Body& body)
{
    body();
}

template <typename Body>
__attribute__((target("avx2"), flatten)) void RunWithAvx2(Body& body)
{
    body();
}
#endif

template <typename Body>
void RunWithVectorInstructions(VectorInstructions instructions, Body&& body)
{
    switch (instructions) {
#ifdef OMBREL_WIDE_VECTOR_INSTRUCTIONS
    case VectorInstructions::Avx512:
        RunWithAvx512(body);
        return;
    case VectorInstructions::Avx2:
        RunWithAvx2(body);
        return;
#endif
    default:
        body();
        return;
    }
}
