#pragma once

#include <cstdint>
#include <string>

// Parameter codes are four ASCII characters packed big-endian into a signed 32-bit
// integer, the first character in the most significant byte. Multi-character literals
// such as 'CFsa' do the same in C++ but warn under GCC, so codes are written
// FourCharCode("CFsa") and folded at compile time.
constexpr std::int32_t FourCharCode(const char (&text)[5])
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16)
                                     | (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8)
                                     | static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])));
}

// The four characters of a packed code, most significant byte first.
std::string FourCharCodeText(std::int32_t code);
