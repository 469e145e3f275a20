#pragma once

#include <QByteArray>
#include <exempi/xmp.h>

// A string the XMP toolkit fills in, freed with it.
class XmpString
{
public:
    XmpString();
    ~XmpString();
    XmpString(const XmpString&) = delete;
    XmpString& operator=(const XmpString&) = delete;

    XmpStringPtr get() const { return string_; }
    QByteArray bytes() const;

private:
    XmpStringPtr string_;
};
