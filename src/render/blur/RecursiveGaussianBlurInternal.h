#pragma once

#include "imaging/model/BVResult.h"
#include "imaging/model/Image.h"
#include "imaging/model/ProgressUpdateSink.h"
#include "render/framework/AbortTester.h"

// The recursive blur's choice of vector instructions, apart from the blur so that tests
// can check that every choice gives the same samples.

// How many lines' recursions one vector instruction advances: two on every 64-bit
// processor, four or eight where an x86 processor has the wider vectors.
enum class RecursionVectors
{
    Pairs,
    Fours,
    Eights
};

bool ProcessorHas(RecursionVectors vectors);

// The widest this processor has, or pairs while a PlainVectorsOnly is held, and no wider
// than a VectorInstructionsLimit allows: what RecursiveGaussianBlur uses.
RecursionVectors WidestRecursionVectors();

// RecursiveGaussianBlur with the recursions in the given vectors, which the processor must have.
BVResult RecursiveGaussianBlurWith(RecursionVectors vectors, Image<float>& image, double sigma, AbortTester* abort,
                                   bool extendEdges, ProgressUpdateSink* progress, double progressStart,
                                   double progressEnd);
