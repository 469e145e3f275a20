#pragma once

// Makes the calling thread's SSE arithmetic flush denormal results to zero and, where the
// processor offers it, read denormal inputs as zero: the GUI thread's own pixel work
// never crawls through denormals. Other threads (the pool's) keep their default mode.
void FlushDenormalsToZero();
