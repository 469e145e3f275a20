#pragma once

namespace JpegDecoderInternal {

// Called with the file's descriptor after the segment scan has judged the file and before
// libjpeg reads it, so that tests can write over the file there, as another program may;
// null (the default) for nothing.
using BetweenReads = void (*)(int descriptor);
void SetBetweenReads(BetweenReads hook);

} // namespace JpegDecoderInternal
