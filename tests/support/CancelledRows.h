#pragma once

#include <atomic>

#include <gtest/gtest.h>

#include "formats/codec/ImageCodecError.h"

// Reads a decoder's rows and expects the read to end as cancelled once the row given has
// arrived (-1: before any row), with the flag set by the row sink as another thread may set it
// at any moment. Any decoder with ReadRows(sink) that looks at the flag between rows will do.
template <class Decoder>
void ExpectCancelledAfterRow(Decoder& decoder, std::atomic<bool>& cancel, int rowThatSetsTheFlag)
{
    cancel = rowThatSetsTheFlag < 0;
    int rows = 0;
    try {
        decoder.ReadRows([&](int y, const unsigned char*) {
            ++rows;
            if (y == rowThatSetsTheFlag)
                cancel = true;
        });
        FAIL() << "decoded every row";
    } catch (const ImageCodecError& error) {
        EXPECT_EQ(error.kind(), ImageCodecError::Kind::Cancelled) << error.what();
    }
    EXPECT_EQ(rows, rowThatSetsTheFlag + 1);
}
