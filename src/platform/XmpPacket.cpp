#include "platform/XmpPacket.h"

#include <exempi/xmp.h>
#include <new>

#include "platform/XmpToolkit.h"

namespace {

XmpPtr NewEmpty()
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpToolkit::Initialize();
    XmpPtr packet = xmp_new_empty();
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

class XmpText
{
public:
    XmpText() : text_(xmp_string_new()) {}
    ~XmpText() { xmp_string_free(text_); }
    XmpText(const XmpText&) = delete;
    XmpText& operator=(const XmpText&) = delete;
    XmpStringPtr get() const { return text_; }
    QByteArray bytes() const { return QByteArray(xmp_string_cstr(text_), static_cast<int>(xmp_string_len(text_))); }

private:
    XmpStringPtr text_;
};

} // namespace

XmpPacket::XmpPacket() : handle_(NewEmpty()) {}

XmpPacket::XmpPacket(const QByteArray& serialised) : handle_(NewEmpty())
{
    XmpLock lock(XmpToolkit::Mutex());
    const auto length = static_cast<size_t>(serialised.size());
    if (!serialised.isEmpty() && !xmp_parse(static_cast<XmpPtr>(handle_), serialised.constData(), length)) {
        xmp_free(static_cast<XmpPtr>(handle_));
        handle_ = xmp_new_empty();
        if (!handle_)
            throw std::bad_alloc();
    }
}

// The toolkit's own copy shares one property tree between both objects, so a copy goes
// through the serialised form.
XmpPacket::XmpPacket(const XmpPacket& other) : XmpPacket(other.Serialise()) {}

XmpPacket& XmpPacket::operator=(const XmpPacket& other)
{
    if (this != &other) {
        XmpPacket copy(other);
        std::swap(handle_, copy.handle_);
    }
    return *this;
}

XmpPacket::~XmpPacket()
{
    XmpLock lock(XmpToolkit::Mutex());
    xmp_free(static_cast<XmpPtr>(handle_));
}

bool XmpPacket::IsEmpty() const
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpIteratorPtr iterator = xmp_iterator_new(static_cast<XmpPtr>(handle_), nullptr, nullptr, XMP_ITER_PROPERTIES);
    if (!iterator)
        return true;
    XmpText schema;
    XmpText name;
    XmpText value;
    uint32_t options = 0;
    const bool any = xmp_iterator_next(iterator, schema.get(), name.get(), value.get(), &options);
    xmp_iterator_free(iterator);
    return !any;
}

bool XmpPacket::GetInt(const char* namespaceUri, const char* name, int& value) const
{
    XmpLock lock(XmpToolkit::Mutex());
    int32_t read = 0;
    if (!xmp_get_property_int32(static_cast<XmpPtr>(handle_), namespaceUri, name, &read, nullptr))
        return false;
    value = read;
    return true;
}

bool XmpPacket::GetText(const char* namespaceUri, const char* name, QByteArray& value) const
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpText text;
    if (!xmp_get_property(static_cast<XmpPtr>(handle_), namespaceUri, name, text.get(), nullptr))
        return false;
    value = text.bytes();
    return true;
}

bool XmpPacket::Has(const char* namespaceUri, const char* name) const
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_has_property(static_cast<XmpPtr>(handle_), namespaceUri, name);
}

bool XmpPacket::SetInt(const char* namespaceUri, const char* name, int value)
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_set_property_int32(static_cast<XmpPtr>(handle_), namespaceUri, name, value, 0);
}

bool XmpPacket::SetText(const char* namespaceUri, const char* name, const QByteArray& value)
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_set_property(static_cast<XmpPtr>(handle_), namespaceUri, name, value.constData(), 0);
}

bool XmpPacket::Remove(const char* namespaceUri, const char* name)
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_delete_property(static_cast<XmpPtr>(handle_), namespaceUri, name);
}

QByteArray XmpPacket::Serialise() const
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpText text;
    if (!xmp_serialize(static_cast<XmpPtr>(handle_), text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0))
        return QByteArray();
    return text.bytes();
}
