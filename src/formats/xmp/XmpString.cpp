/*
 * Owns one toolkit string for its lifetime and copies its bytes out by their stated length.
 */
#include "formats/xmp/XmpString.h"

#include <new>

XmpString::XmpString() : string_(xmp_string_new())
{
    if (!string_)
        throw std::bad_alloc();
}

XmpString::~XmpString()
{
    xmp_string_free(string_);
}

QByteArray XmpString::bytes() const
{
    return QByteArray(xmp_string_cstr(string_), static_cast<int>(xmp_string_len(string_)));
}
