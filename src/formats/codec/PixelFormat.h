#pragma once

// What a decoded frame holds per pixel, or what an encoder is asked to store: the colour
// model, the samples per pixel (alpha and extra samples included) and the bits of one
// sample. Decoders report it as found in the file; encoders answer with the nearest one
// they can write.
struct PixelFormat
{
    enum class Model { Rgb, Gray, Cmyk, Palette, Other };

    Model model = Model::Rgb;
    int channelCount = 3;
    int bitsPerSample = 8;

    int BitsPerPixel() const { return channelCount * bitsPerSample; }

    static PixelFormat Rgb8() { return {Model::Rgb, 3, 8}; }
    static PixelFormat Rgb16() { return {Model::Rgb, 3, 16}; }

    friend bool operator==(const PixelFormat& a, const PixelFormat& b)
    {
        return a.model == b.model && a.channelCount == b.channelCount && a.bitsPerSample == b.bitsPerSample;
    }
    friend bool operator!=(const PixelFormat& a, const PixelFormat& b) { return !(a == b); }
};
