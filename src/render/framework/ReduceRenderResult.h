#pragma once

#include "imaging/model/BVResult.h"

// Folds one task's result into the total of a concurrent run. Lack of memory outranks
// any other failure, a failure outranks an abort and an abort outranks success, so the
// total does not depend on the order in which tasks finish. A run starts from success.
void ReduceRenderResult(BVResult& total, const BVResult& part);
