/*
 * Unpacks through unsigned bits, so the shifts bring in no sign: 0x43467361 gives "CFsa".
 */
#include "parameters/FourCharCode.h"

std::string FourCharCodeText(std::int32_t code)
{
    const auto bits = static_cast<std::uint32_t>(code);
    return {static_cast<char>(bits >> 24), static_cast<char>((bits >> 16) & 0xFF),
            static_cast<char>((bits >> 8) & 0xFF), static_cast<char>(bits & 0xFF)};
}
