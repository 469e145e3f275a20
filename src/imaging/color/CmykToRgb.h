#pragma once

// CMYK to RGB, every component in 0..1 (the colour converter's CMYK path).
void CmykToRgb(const double cmyk[4], double rgb[3]);
