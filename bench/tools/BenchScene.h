#pragma once

// The bench photo, shared by the programs that write it to a file and those that render it
// in memory.

#include <QImage>
#include <cmath>

// A cheap, repeatable hash of a position: the fine detail of the picture.
inline int Speckle(int x, int y)
{
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<int>((h >> 24) & 15u) - 8;
}

inline unsigned char Clamp(double v)
{
    return static_cast<unsigned char>(std::lround(std::fmin(255.0, std::fmax(0.0, v))));
}

// Sky, a horizon, rolling shapes and fine speckle: content in every frequency band.
inline QImage Scene(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.scanLine(y);
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double waves = 40.0 * std::sin(u * 37.0 + 9.0 * std::sin(v * 11.0)) * std::cos(v * 23.0);
            const double ground = v > 0.55 + 0.05 * std::sin(u * 13.0) ? 1.0 : 0.0;
            const int n = Speckle(x, y);
            row[3 * x] = Clamp(90 + 120 * (1 - v) * (1 - ground) + 60 * ground + waves + n);
            row[3 * x + 1] = Clamp(120 + 90 * (1 - v) * (1 - ground) + 90 * ground + 0.7 * waves + n);
            row[3 * x + 2] = Clamp(200 * (1 - v) * (1 - ground) + 40 * ground + 0.4 * waves + n);
        }
    }
    return image;
}
