#pragma once

// The int code of a resampling method, as stored in jobs and passed by every caller.
// Codes outside 0 to 5 select nothing: the destination is left as it was.
namespace ResizeMethod {
constexpr int Nearest = 0;           // the source pixel under the destination pixel's centre
constexpr int Tent = 1;              // four taps, tent widened with the reduction
constexpr int Cubic = 2;             // four taps, cubic convolution (a = -0.5) at fixed support
constexpr int LanczosLobe = 3;       // eight taps, main lobe of a radius-2 Lanczos window, widened with the reduction
constexpr int LanczosLobeNarrow = 4; // eight taps, the same lobe at width 1 whatever the scale
constexpr int Direct = 5;            // copy when bounds agree, else the pixel at the rounded scaled coordinate
}
