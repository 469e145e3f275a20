#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "formats/xmp/XmpElement.h"
#include "formats/xmp/XmpNamespaceLedger.h"

// One XMP packet: its top-level properties, each a tree of elements in the form the toolkit
// writes them, owned and copied by value. The toolkit reads a packet's text once, to check
// that it is XMP and to bring it to that form; it is never handed a text from outside,
// only the program's own text of what the bounded reader made of it (XmpTreeReader), and
// nothing done to a packet afterwards (copies, changes, merges, its text for a file)
// enters the toolkit again.
class XmpPacket
{
public:
    // The namespaces of the properties the program touches.
    static constexpr const char* TiffNamespace = "http://ns.adobe.com/tiff/1.0/";
    static constexpr const char* BasicNamespace = "http://ns.adobe.com/xap/1.0/";
    static constexpr const char* ExifNamespace = "http://ns.adobe.com/exif/1.0/";

    XmpPacket() = default;
    // Parses a serialised packet; an unparsable one leaves the packet empty.
    explicit XmpPacket(const QByteArray& serialised);
    // Replaces the contents with the parsed text; false, leaving the packet empty, when the
    // text is no XMP or lies beyond XmpBounds.
    bool Parse(const QByteArray& serialised);
    // The same for one photo's text, whose properties are left out one by one where the
    // namespaces they use would pass the allowance of the photo (which has added
    // newNamespaces to the toolkit's table before, a count this brings up to date) or of the
    // ledger's process. Why the text was left out goes to refused, as a phrase; the
    // properties left out of a text taken (XmpBounds::LeaveOutPropertiesBeyondBounds, and the
    // ledger's) to leftOut, a phrase each.
    bool Parse(const QByteArray& serialised, QString& refused, QStringList& leftOut, int& newNamespaces,
               XmpNamespaceLedger& ledger = XmpNamespaceLedger::Process());

    bool IsEmpty() const { return properties_.empty(); }
    // False when the property is missing or is not an integer (as the toolkit reads one:
    // decimal, or hexadecimal after "0x", with a sign and white space around allowed).
    bool GetInt(const char* namespaceUri, const char* name, int& value) const;
    // The value of a simple property (with or without qualifiers); false for a structure
    // or an array.
    bool GetText(const char* namespaceUri, const char* name, QByteArray& value) const;
    bool Has(const char* namespaceUri, const char* name) const;
    bool SetInt(const char* namespaceUri, const char* name, int value);
    // The value is UTF-8. False, leaving the packet alone, where the property is a
    // structure or an array.
    bool SetText(const char* namespaceUri, const char* name, const QByteArray& value);
    // Removes the property; false when the packet has none.
    bool Remove(const char* namespaceUri, const char* name);
    // Removes the property and answers it as a packet of its own (empty when there is none).
    XmpPacket TakeOut(const char* namespaceUri, const char* name);
    // A copy of the properties of that namespace alone.
    XmpPacket OfNamespace(const char* namespaceUri) const;
    // Adds the properties of another packet, with its own where both have one.
    void Merge(const XmpPacket& other);
    // Empty when the packet's text lies within XmpBounds, else why not: whether a file that
    // holds it reads back with it.
    QString BeyondBounds() const;
    // Leaves out the properties that lie beyond the bounds on their own, with room for that
    // many items more (XmpBounds::LeaveOutPropertiesBeyondBounds); answers why, a phrase each.
    QStringList LeaveOutPropertiesBeyondBounds(int room);
    // The items of the packet's document, as XmpBounds counts them.
    int Items() const;
    // Without the packet wrapper.
    QByteArray Serialise() const;
    // Inside the "<?xpacket" wrapper that lets a reader find the packet among other bytes.
    QByteArray SerialiseWrapped() const;

    struct Property
    {
        QByteArray namespaceUri;
        // The name without a prefix ("Orientation").
        QByteArray name;
        // A structure or an array rather than a single value.
        bool composite;
    };
    // The properties at the top of the tree, in the packet's order.
    std::vector<Property> TopLevelProperties() const;
    // The property's tree; null when the packet has none.
    const XmpElement* Find(const char* namespaceUri, const char* name) const;
    // The value of a simple property or field (with or without qualifiers); false for a
    // structure or an array.
    static bool ValueOf(const XmpElement& property, QByteArray& value);
    // Whether the text is an integer as the toolkit reads one (GetInt), and which.
    static bool IntegerOf(const QByteArray& text, int& value);

private:
    // Takes the properties of the toolkit's text of a packet.
    bool TakeProperties(XmpElement root);
    // The packet as a document: one description of every property.
    XmpElement Document() const;

    std::vector<XmpElement> properties_;
    // What the packet describes (its descriptions' "rdf:about"), mostly nothing.
    QByteArray about_;
};
