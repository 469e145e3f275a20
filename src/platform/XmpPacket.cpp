#include "platform/XmpPacket.h"

#include <exempi/xmp.h>
#include <new>

#include "platform/XmpBounds.h"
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
    Parse(serialised);
}

bool XmpPacket::Parse(const QByteArray& serialised)
{
    QString beyondBounds;
    return ParseWithinBounds(serialised, beyondBounds);
}

bool XmpPacket::ParseWithinBounds(const QByteArray& serialised, QString& beyondBounds)
{
    XmpLock lock(XmpToolkit::Mutex());
    // Whatever the caller checked, the toolkit sees no text the bounds have not seen whole.
    beyondBounds = XmpBounds::Check(serialised);
    if (beyondBounds.isEmpty())
        return ParseOwnText(serialised);
    MakeEmpty();
    return false;
}

bool XmpPacket::ParseOwnText(const QByteArray& serialised)
{
    XmpLock lock(XmpToolkit::Mutex());
    const auto length = static_cast<size_t>(serialised.size());
    if (serialised.isEmpty() || xmp_parse(static_cast<XmpPtr>(handle_), serialised.constData(), length))
        return true;
    // A failed parse may leave part of the text behind.
    MakeEmpty();
    return false;
}

void XmpPacket::MakeEmpty()
{
    xmp_free(static_cast<XmpPtr>(handle_));
    handle_ = xmp_new_empty();
    if (!handle_)
        throw std::bad_alloc();
}

// The toolkit's own copy shares one property tree between both objects, so a copy goes
// through the serialised form. That text is the toolkit's own, of a tree read within the
// bounds: checked again, the namespace declarations it writes on every description could
// push a packet near the bounds over them, and the copy would come out empty.
XmpPacket::XmpPacket(const XmpPacket& other) : handle_(NewEmpty())
{
    ParseOwnText(other.Serialise());
}

XmpPacket& XmpPacket::operator=(const XmpPacket& other)
{
    if (this != &other) {
        XmpPacket copy(other);
        std::swap(handle_, copy.handle_);
    }
    return *this;
}

XmpPacket::XmpPacket(XmpPacket&& other) noexcept : handle_(other.handle_)
{
    other.handle_ = nullptr;
}

XmpPacket& XmpPacket::operator=(XmpPacket&& other) noexcept
{
    std::swap(handle_, other.handle_);
    return *this;
}

XmpPacket::~XmpPacket()
{
    XmpLock lock(XmpToolkit::Mutex());
    if (handle_)
        xmp_free(static_cast<XmpPtr>(handle_));
}

bool XmpPacket::IsEmpty() const
{
    return TopLevelProperties().empty();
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

namespace {

// The descriptions of a serialised packet: from its first "rdf:Description" to the end of
// its "rdf:RDF"; empty when there are none.
QByteArray Descriptions(const QByteArray& text)
{
    const int from = text.indexOf("<rdf:Description");
    const int to = text.lastIndexOf("</rdf:RDF>");
    return from >= 0 && to > from ? text.mid(from, to - from) : QByteArray();
}

} // namespace

// The toolkit has no call for it: the other packet's descriptions go into this one's
// serialised tree, which the parser reads as one. The toolkit writes the namespaces on each
// description, so its own serialisation of the other packet always stands on its own; the
// text as given is tried first, saving a parse of what may be a large packet. A slice of a
// checked text is no checked text (it may begin inside a comment, where its first
// "<rdf:Description" was found): each text put together is checked again as it is parsed.
bool XmpPacket::Merge(const QByteArray& other, QString& beyondBounds)
{
    XmpLock lock(XmpToolkit::Mutex());
    const QByteArray mine = Serialise();
    const int at = mine.lastIndexOf("</rdf:RDF>");
    beyondBounds.clear();
    if (at < 0)
        return false;
    const QByteArray given = Descriptions(other);
    if (!given.isEmpty() && ParseWithinBounds(mine.left(at) + given + mine.mid(at), beyondBounds))
        return true;
    XmpPacket parsed;
    const QByteArray serialised =
        parsed.ParseWithinBounds(other, beyondBounds) ? Descriptions(parsed.Serialise()) : QByteArray();
    if (!serialised.isEmpty() && ParseWithinBounds(mine.left(at) + serialised + mine.mid(at), beyondBounds))
        return true;
    ParseOwnText(mine);
    return false;
}

QByteArray XmpPacket::Serialise() const
{
    return SerialiseWith(XMP_SERIAL_OMITPACKETWRAPPER);
}

QByteArray XmpPacket::SerialiseWrapped() const
{
    return SerialiseWith(0);
}

QByteArray XmpPacket::SerialiseWith(unsigned options) const
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpText text;
    if (!xmp_serialize(static_cast<XmpPtr>(handle_), text.get(), options, 0))
        return QByteArray();
    return text.bytes();
}

std::vector<XmpPacket::Property> XmpPacket::TopLevelProperties() const
{
    XmpLock lock(XmpToolkit::Mutex());
    std::vector<Property> properties;
    XmpIteratorPtr iterator = xmp_iterator_new(static_cast<XmpPtr>(handle_), nullptr, nullptr, XMP_ITER_PROPERTIES);
    if (!iterator)
        return properties;
    XmpText schema;
    XmpText name;
    XmpText value;
    uint32_t options = 0;
    while (xmp_iterator_next(iterator, schema.get(), name.get(), value.get(), &options)) {
        const QByteArray path = name.bytes();
        // Schema nodes come with an empty path; what lies below a property is part of it.
        if (path.isEmpty() || path.contains('/') || path.contains('['))
            continue;
        properties.push_back({schema.bytes(), path, (options & XMP_PROP_COMPOSITE_MASK) != 0});
        xmp_iterator_skip(iterator, XMP_ITER_SKIPSUBTREE);
    }
    xmp_iterator_free(iterator);
    return properties;
}
