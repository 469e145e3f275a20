#include "render/framework/RenderStageRun.h"

// Every pipeline exists for the three sample types; the float one is built but never run.
template class RenderStageRun<unsigned char>;
template class RenderStageRun<unsigned short>;
template class RenderStageRun<float>;
