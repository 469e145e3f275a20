#include "formats/codec/ImageCodecError.h"

#include <cerrno>

ImageCodecError::ImageCodecError(Kind kind, int code, const std::string& message)
    : std::runtime_error(message), kind_(kind), code_(code)
{
}

bool ImageCodecError::IsTransient() const
{
    return kind_ == Kind::CannotOpen && (code_ == EAGAIN || code_ == EBUSY);
}
