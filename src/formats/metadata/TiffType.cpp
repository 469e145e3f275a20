/*
 * One table gives the byte size of a value, and the other two functions start from it, overriding
 * only the types where their answer differs.
 */
#include "formats/metadata/TiffType.h"

std::size_t TiffType::Bytes(std::uint16_t type)
{
    switch (type) {
    case ByteType:
    case AsciiType:
    case SignedByteType:
    case UndefinedType:
    case Utf8Type:
        return 1;
    case ShortType:
    case SignedShortType:
        return 2;
    case LongType:
    case SignedLongType:
    case FloatType:
    case IfdType:
        return 4;
    case RationalType:
    case SignedRationalType:
    case DoubleType:
    case Long8Type:
    case SignedLong8Type:
    case Ifd8Type:
        return 8;
    default:
        return 0;
    }
}

std::size_t TiffType::ClassicBytes(std::uint16_t type)
{
    return type == Long8Type || type == SignedLong8Type || type == Ifd8Type ? 0 : Bytes(type);
}

std::size_t TiffType::NumberBytes(std::uint16_t type)
{
    // Swapping a rational's 8 bytes as one unit would also exchange its numerator and denominator.
    return type == RationalType || type == SignedRationalType ? 4 : Bytes(type);
}
