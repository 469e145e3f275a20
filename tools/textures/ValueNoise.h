#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// A small hash-based value noise: smooth, repeatable and independent of drawing order.
class ValueNoise
{
public:
    explicit ValueNoise(std::uint32_t seed) : seed(seed) {}

    // Noise in 0..1 at (x, y) with features about `scale` pixels apart.
    double At(double x, double y, double scale) const
    {
        const double fx = x / scale, fy = y / scale;
        const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
        const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
        const double top = Mix(Lattice(ix, iy), Lattice(ix + 1, iy), tx);
        const double bottom = Mix(Lattice(ix, iy + 1), Lattice(ix + 1, iy + 1), tx);
        return Mix(top, bottom, ty);
    }

    // A few octaves summed, still in 0..1.
    double Fractal(double x, double y, double scale, int octaves) const
    {
        double sum = 0.0, weight = 1.0, total = 0.0;
        for (int i = 0; i < octaves; ++i, scale *= 0.5, weight *= 0.5) {
            sum += weight * At(x + 131.0 * i, y + 71.0 * i, scale);
            total += weight;
        }
        return sum / total;
    }

    double Lattice(int x, int y) const
    {
        std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^ (static_cast<std::uint32_t>(y) * 0xd8163841u);
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return (h & 0xffffffu) / static_cast<double>(0xffffff);
    }

private:
    static double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    static double Mix(double a, double b, double t) { return a + (b - a) * t; }

    std::uint32_t seed;
};

// A unit value as a byte, clamped.
inline int Byte(double value)
{
    return std::clamp(static_cast<int>(std::lround(value * 255.0)), 0, 255);
}
