/*
 * Builds the codec layer's exception and judges from it whether a retry may help.
 */
#include "formats/codec/ImageCodecError.h"

#include <cerrno>
#include <utility>

ImageCodecError::ImageCodecError(Kind kind, int code, const std::string& message, std::string detail)
    : std::runtime_error(message), kind_(kind), code_(code), detail_(std::move(detail))
{
}

bool ImageCodecError::IsTransient() const
{
    // The same codes under another kind count as permanent.
    return kind_ == Kind::CannotOpen && (code_ == EAGAIN || code_ == EBUSY);
}
