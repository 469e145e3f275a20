#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// One XMP packet: a tree of properties, owned and copied by value.
class XmpPacket
{
public:
    // The namespaces of the properties the program touches.
    static constexpr const char* TiffNamespace = "http://ns.adobe.com/tiff/1.0/";
    static constexpr const char* BasicNamespace = "http://ns.adobe.com/xap/1.0/";
    static constexpr const char* ExifNamespace = "http://ns.adobe.com/exif/1.0/";

    // An empty packet (initialises the toolkit on first use).
    XmpPacket();
    // Parses a serialised packet; an unparsable one leaves the packet empty.
    explicit XmpPacket(const QByteArray& serialised);
    // Replaces the contents with the parsed text; false, leaving the packet empty, when the
    // text is no XMP or lies beyond XmpBounds (then never handed to the toolkit).
    bool Parse(const QByteArray& serialised);
    XmpPacket(const XmpPacket& other);
    XmpPacket& operator=(const XmpPacket& other);
    // Moves hand the toolkit's tree over: a copy costs a serialisation and a parse.
    XmpPacket(XmpPacket&& other) noexcept;
    XmpPacket& operator=(XmpPacket&& other) noexcept;
    ~XmpPacket();

    bool IsEmpty() const;
    // False when the property is missing or is not an integer.
    bool GetInt(const char* namespaceUri, const char* name, int& value) const;
    bool GetText(const char* namespaceUri, const char* name, QByteArray& value) const;
    bool Has(const char* namespaceUri, const char* name) const;
    bool SetInt(const char* namespaceUri, const char* name, int value);
    // The value is UTF-8.
    bool SetText(const char* namespaceUri, const char* name, const QByteArray& value);
    // Removes the property wherever the packet has it.
    bool Remove(const char* namespaceUri, const char* name);
    // Adds the properties of another packet, given as its text, with its own where both
    // have one; false, leaving the packet as it was, when that text is no XMP or the
    // merged packet would lie beyond XmpBounds (then beyondBounds says why).
    bool Merge(const QByteArray& other, QString& beyondBounds);
    // Without the packet wrapper; empty when the toolkit fails.
    QByteArray Serialise() const;
    // Inside the "<?xpacket" wrapper that lets a reader find the packet among other bytes.
    QByteArray SerialiseWrapped() const;

    struct Property
    {
        QByteArray namespaceUri;
        // The prefixed name ("tiff:Orientation").
        QByteArray name;
        // A structure or an array rather than a single value.
        bool composite;
    };
    // The properties at the top of the tree, in the packet's order.
    std::vector<Property> TopLevelProperties() const;

    // The toolkit's object, for XmpFile.
    void* Handle() const { return handle_; }

private:
    QByteArray SerialiseWith(unsigned options) const;
    // Parse, with why a text was refused unparsed (empty when it was within the bounds).
    bool ParseWithinBounds(const QByteArray& serialised, QString& beyondBounds);
    // Parses text the toolkit serialised itself from a packet read within the bounds (a
    // copy, a merge put back): no outside text comes this way.
    bool ParseOwnText(const QByteArray& serialised);
    // Drops every property, the caller holding the toolkit's lock.
    void MakeEmpty();

    void* handle_;
};
