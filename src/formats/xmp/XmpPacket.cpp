#include "formats/xmp/XmpPacket.h"

#include <QHash>
#include <QPair>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <limits>

#include "formats/xmp/XmpBounds.h"
#include "formats/xmp/XmpToolkit.h"
#include "formats/xmp/XmpTreeReader.h"

namespace {

const char* const RdfNamespace = XmpElement::RdfNamespace;
const char* const MetaNamespace = "adobe:ns:meta/";

const XmpElement* QualifiedValue(const XmpElement& property)
{
    for (const XmpElement& child : property.children)
        if (child.name.Is(RdfNamespace, "value"))
            return &child;
    return nullptr;
}

// A single value, maybe with qualifiers (then held in "rdf:value" beside them), rather than
// a structure or an array.
bool IsSimple(const XmpElement& property)
{
    if (QualifiedValue(property))
        return true;
    // An element without children can still be an empty structure or the like, which its
    // "rdf:parseType" gives away.
    return property.children.empty() && !property.AttributeValue(RdfNamespace, "parseType");
}

// Follows "rdf:value" down to the element that holds the value itself, then prefers "rdf:resource"
// to the text, as a value that is an address may be written in that attribute. On false, value is
// left as it was.
bool ValueOf(const XmpElement& property, QByteArray& value)
{
    if (const XmpElement* qualified = QualifiedValue(property))
        return ValueOf(*qualified, value);
    if (!IsSimple(property))
        return false;
    const QByteArray* resource = property.AttributeValue(RdfNamespace, "resource");
    value = resource ? *resource : property.text;
    return true;
}

// An integer as the toolkit reads one: white space around it, a sign, then decimal digits,
// or hexadecimal ones after "0x".
bool ToInt(const QByteArray& text, int& value)
{
    const char* at = text.constData();
    const char* end = at + text.size();
    while (at < end && XmpElement::IsWhiteSpace(*at))
        ++at;
    while (end > at && XmpElement::IsWhiteSpace(end[-1]))
        --end;
    // Empty text and text of white space alone both end here.
    if (at == end)
        return false;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    // Only a small "x" marks hexadecimal, though the digits may be of either case: " -0x1F " gives
    // 31 as magnitude and -31 as value, while "0X1F" fails at its "X".
    const bool hexadecimal = end - at >= 2 && at[0] == '0' && at[1] == 'x';
    if (hexadecimal)
        at += 2;
    const int base = hexadecimal ? 16 : 10;
    long long magnitude = 0;
    for (; at < end; ++at) {
        const char c = *at;
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hexadecimal && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hexadecimal && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the magnitude cannot overflow a long long however many
        // digits follow. The one extra lets 2147483648 through, which "-2147483648" needs.
        if (magnitude > std::numeric_limits<int>::max() + 1LL)
            return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    // Without a minus sign, 2147483648 is one too many and is refused here.
    if (signedValue > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

XmpElement::Name RdfName(const char* localName)
{
    return {RdfNamespace, localName, "rdf"};
}

// Large values the toolkit only has to carry: it is given a short stand-in for each (the
// same for equal values, as descriptions must agree on what they describe), which the
// toolkit's text of the packet then has where the value goes. A packet's text of the
// largest size is read in half the time. The default language of an alternative of two
// items stands aside too: the toolkit, reading one, gives the other item the default's
// text (of "x-default" "Harbour" and "de" "Hafen" it kept "Harbour" twice), where it keeps
// three or more items, and two of other languages, as they are.
class ValueStandIns
{
public:
    // Values of at least this many bytes stand aside.
    static constexpr int Shortest = 64 * 1024;

    // Stands in for the large values of the tree, which it changes.
    explicit ValueStandIns(XmpElement& root)
        : prefix_("ombrel-stand-in-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "-"),
          defaultLanguage_("x-ombrel-" + QByteArray::number(QRandomGenerator::global()->generate(), 16))
    {
        StandIn(root);
    }

    // Puts the values back where the stand-ins are, and the default language first among
    // the items, where the toolkit puts it.
    void Restore(XmpElement& element) const
    {
        // Nothing was replaced, so the walk through the whole tree is spared.
        if (values_.isEmpty() && !languageStoodIn_)
            return;
        Restore(element.text);
        for (XmpElement::Attribute& attribute : element.attributes)
            Restore(attribute.value);
        for (XmpElement& child : element.children)
            Restore(child);
        if (languageStoodIn_ && IsAlternative(element))
            RestoreDefaultLanguage(element);
    }

private:
    static bool IsAlternative(const XmpElement& element) { return element.name.Is(RdfNamespace, "Alt"); }

    // The item's language, null when it names none.
    static QByteArray* LanguageOf(XmpElement& item)
    {
        for (XmpElement::Attribute& attribute : item.attributes)
            if (attribute.name.Is(XmpElement::XmlNamespace, "lang"))
                return &attribute.value;
        return nullptr;
    }

    void RestoreDefaultLanguage(XmpElement& alternative) const
    {
        auto first = alternative.children.end();
        for (auto item = alternative.children.begin(); item != alternative.children.end(); ++item) {
            QByteArray* const language = LanguageOf(*item);
            if (language && *language == defaultLanguage_) {
                *language = "x-default";
                first = first == alternative.children.end() ? item : first;
            }
        }
        if (first != alternative.children.end())
            std::rotate(alternative.children.begin(), first, first + 1);
    }

    void StandIn(XmpElement& element)
    {
        StandIn(element.text);
        for (XmpElement::Attribute& attribute : element.attributes)
            StandIn(attribute.value);
        for (XmpElement& child : element.children)
            StandIn(child);
        // The count is exact, as only alternatives of two items need this; with three, the default
        // language goes to the toolkit as it is.
        if (IsAlternative(element) && element.children.size() == 2) {
            for (XmpElement& item : element.children) {
                QByteArray* const language = LanguageOf(item);
                // Matched in any case, so "X-Default" stands aside too and comes back as
                // "x-default".
                if (language && language->toLower() == "x-default") {
                    *language = defaultLanguage_;
                    languageStoodIn_ = true;
                }
            }
        }
    }

    void StandIn(QByteArray& value)
    {
        // A value of 65,535 bytes stays in place and one of 65,536 stands aside.
        if (value.size() < Shortest)
            return;
        QByteArray& standIn = standIns_[value];
        if (standIn.isEmpty()) {
            standIn = prefix_ + QByteArray::number(standIns_.size());
            values_.insert(standIn, value);
        }
        value = standIn;
    }

    void Restore(QByteArray& value) const
    {
        if (value.startsWith(prefix_))
            value = values_.value(value, value);
    }

    // Random for each object, so that a packet's own text is most unlikely to begin with it.
    const QByteArray prefix_;
    const QByteArray defaultLanguage_;
    bool languageStoodIn_ = false;
    QHash<QByteArray, QByteArray> standIns_;
    QHash<QByteArray, QByteArray> values_;
};

} // namespace

XmpPacket::XmpPacket(const QByteArray& serialised)
{
    // The result is dropped: a caller can tell an unparsable text from a good one only by calling
    // Parse itself.
    Parse(serialised);
}

bool XmpPacket::Parse(const QByteArray& serialised)
{
    QString refused;
    QStringList leftOut;
    // Starts at zero, so each text parsed this way has a photo's whole allowance of new namespaces
    // to itself.
    int newNamespaces = 0;
    return Parse(serialised, refused, leftOut, newNamespaces);
}

bool XmpPacket::Parse(const QByteArray& serialised, QString& refused, QStringList& leftOut, int& newNamespaces,
                      XmpNamespaceLedger& ledger)
{
    properties_.clear();
    about_.clear();
    refused.clear();
    leftOut.clear();
    // No text counts as an empty packet, not as a failure.
    if (serialised.isEmpty())
        return true;
    XmpTreeReader::Result read = XmpTreeReader::ReadWithinBounds(serialised);
    if (!read.read) {
        refused = read.refused;
        return false;
    }
    const ValueStandIns standIns(read.root);
    QByteArray normalised;
    {
        // Held from the first admission until the toolkit has read the text. Otherwise another
        // thread could restart the toolkit or fill its table in between, and the ledger's answer
        // would no longer hold.
        XmpLock lock(XmpToolkit::Mutex());
        // The frame's namespaces reach the toolkit with any property: the ledger admits them
        // first, for the whole packet.
        const QSet<QByteArray> frame = XmpBounds::FrameNamespaces(read.root);
        const QString frameRefused = ledger.Admit({frame.begin(), frame.end()}, newNamespaces);
        if (!frameRefused.isEmpty()) {
            refused = QStringLiteral("its XMP metadata, ") + frameRefused;
            return false;
        }
        // A property whose namespaces the ledger does not admit goes alone.
        read.leftOut << XmpBounds::LeaveOutPropertiesRefused(
            read.root, [&](const std::vector<QByteArray>& addresses) { return ledger.Admit(addresses, newNamespaces); });
        if (!XmpToolkit::Normalise(read.root.Write(), normalised)) {
            refused = QStringLiteral("its XMP metadata is not valid XMP");
            return false;
        }
    }
    XmpTreeReader::Result own = XmpTreeReader::ReadOwn(normalised);
    if (own.read)
        standIns.Restore(own.root);
    if (!own.read || !TakeProperties(std::move(own.root))) {
        // TakeProperties may have taken some properties before it met something it does not
        // accept, so the partial list is dropped.
        properties_.clear();
        refused = QStringLiteral("its XMP metadata is not valid XMP");
        return false;
    }
    // Handed over only on success; after a failure refused gives the reason and leftOut stays
    // empty.
    leftOut = read.leftOut;
    return true;
}

// The toolkit writes one description with every property an element, but for the
// attributes of its compact form, taken here as well.
bool XmpPacket::TakeProperties(XmpElement root)
{
    // The expected shape is one "xmpmeta" element holding nothing but one "RDF" element, whose
    // children must all be descriptions.
    if (!root.name.Is(MetaNamespace, "xmpmeta") || root.children.size() != 1
        || !root.children.front().name.Is(RdfNamespace, "RDF"))
        return false;
    for (XmpElement& description : root.children.front().children) {
        if (!description.name.Is(RdfNamespace, "Description"))
            return false;
        for (const XmpElement::Attribute& attribute : description.attributes) {
            if (attribute.name.Is(RdfNamespace, "about")) {
                // Where several descriptions name what they are about, the last one stands.
                about_ = attribute.value;
            } else if (attribute.name.namespaceUri != RdfNamespace
                       && attribute.name.namespaceUri != XmpElement::XmlNamespace) {
                // The compact form's attribute becomes an element with the same name and the value
                // as its text, so lookups need to know one form only. Attributes of the RDF and
                // XML namespaces are syntax and are not taken as properties.
                XmpElement property(attribute.name);
                property.text = attribute.value;
                properties_.push_back(std::move(property));
            }
        }
        std::move(description.children.begin(), description.children.end(), std::back_inserter(properties_));
    }
    return true;
}

// Gives the first match. The pointer leads into the packet's own list, so it holds only until the
// packet is next changed or destroyed.
const XmpElement* XmpPacket::Find(const char* namespaceUri, const char* name) const
{
    const auto found = std::find_if(properties_.begin(), properties_.end(),
                                    [&](const XmpElement& property) { return property.name.Is(namespaceUri, name); });
    return found == properties_.end() ? nullptr : &*found;
}

bool XmpPacket::ValueOf(const XmpElement& property, QByteArray& value)
{
    // The leading colons reach the function at the top of the file; without them this member would
    // call itself without end.
    return ::ValueOf(property, value);
}

bool XmpPacket::IntegerOf(const QByteArray& text, int& value)
{
    return ToInt(text, value);
}

bool XmpPacket::GetInt(const char* namespaceUri, const char* name, int& value) const
{
    QByteArray text;
    // A missing property, a composite one and text that is no integer all give false, and value
    // then keeps what it had.
    return GetText(namespaceUri, name, text) && ToInt(text, value);
}

bool XmpPacket::GetText(const char* namespaceUri, const char* name, QByteArray& value) const
{
    const XmpElement* property = Find(namespaceUri, name);
    return property && ValueOf(*property, value);
}

bool XmpPacket::Has(const char* namespaceUri, const char* name) const
{
    return Find(namespaceUri, name) != nullptr;
}

bool XmpPacket::SetInt(const char* namespaceUri, const char* name, int value)
{
    return SetText(namespaceUri, name, QByteArray::number(value));
}

bool XmpPacket::SetText(const char* namespaceUri, const char* name, const QByteArray& value)
{
    // Built without a prefix, since the caller names only the namespace; a property that replaces
    // another takes over the prefix in use below.
    XmpElement property(XmpElement::Name{namespaceUri, name, QByteArray()});
    property.text = value;
    const XmpElement* existing = Find(namespaceUri, name);
    if (!existing) {
        properties_.push_back(std::move(property));
        return true;
    }
    if (!IsSimple(*existing))
        return false;
    property.name.prefix = existing->name.prefix;
    // The whole element is replaced, so qualifiers the old value had go with it, while its place
    // in the order is kept. Find answers a const pointer, hence the way back through its index.
    properties_[std::size_t(existing - properties_.data())] = std::move(property);
    return true;
}

// Takes out every property of that name, where Find and TakeOut stop at the first.
bool XmpPacket::Remove(const char* namespaceUri, const char* name)
{
    const auto removed = std::remove_if(properties_.begin(), properties_.end(),
                                        [&](const XmpElement& property) { return property.name.Is(namespaceUri, name); });
    const bool found = removed != properties_.end();
    properties_.erase(removed, properties_.end());
    return found;
}

XmpPacket XmpPacket::TakeOut(const char* namespaceUri, const char* name)
{
    XmpPacket taken;
    // Carried over even when nothing is found, so that the part describes the same thing as the
    // whole.
    taken.about_ = about_;
    const auto found = std::find_if(properties_.begin(), properties_.end(),
                                    [&](const XmpElement& property) { return property.name.Is(namespaceUri, name); });
    if (found == properties_.end())
        return taken;
    // The tree is moved rather than copied; the emptied element left behind is erased at once.
    taken.properties_.push_back(std::move(*found));
    properties_.erase(found);
    return taken;
}

XmpPacket XmpPacket::OfNamespace(const char* namespaceUri) const
{
    XmpPacket of;
    of.about_ = about_;
    std::copy_if(properties_.begin(), properties_.end(), std::back_inserter(of.properties_),
                 [namespaceUri](const XmpElement& property) { return property.name.namespaceUri == namespaceUri; });
    return of;
}

// Whole properties are replaced, never their items or fields: merging B and C into A and B gives
// A, then the other packet's B and C. The names are collected first so that one pass over this
// packet is enough. What this packet is about stays as it was.
void XmpPacket::Merge(const XmpPacket& other)
{
    QSet<QPair<QByteArray, QByteArray>> replaced;
    for (const XmpElement& property : other.properties_)
        replaced.insert({property.name.namespaceUri, property.name.localName});
    properties_.erase(std::remove_if(properties_.begin(), properties_.end(),
                                     [&](const XmpElement& property) {
                                         return replaced.contains({property.name.namespaceUri, property.name.localName});
                                     }),
                      properties_.end());
    properties_.insert(properties_.end(), other.properties_.begin(), other.properties_.end());
}

// Copies every property into the new tree, so each call costs as much as the packet is large, and
// changes to the result do not reach the packet.
XmpElement XmpPacket::Document() const
{
    XmpElement description(RdfName("Description"));
    // Written even when it is empty.
    description.attributes.push_back({RdfName("about"), about_});
    description.children = properties_;
    XmpElement rdf(RdfName("RDF"));
    rdf.children.push_back(std::move(description));
    XmpElement meta(XmpElement::Name{MetaNamespace, "xmpmeta", "x"});
    meta.children.push_back(std::move(rdf));
    return meta;
}

QString XmpPacket::BeyondBounds() const
{
    const XmpElement document = Document();
    const QString beyond = XmpBounds::Check(document);
    // The text is written out only when the tree itself passes, as its size matters only then.
    return beyond.isEmpty() ? XmpBounds::CheckSize(document.Write().size()) : beyond;
}

QStringList XmpPacket::LeaveOutPropertiesBeyondBounds(int room)
{
    // A packet with the same "rdf:about" but no properties, to count the items the surrounding
    // document takes up by itself. The limit passed on is that count and the room together: were
    // the frame 4 items, a room of 100 would give 104.
    XmpPacket frame;
    frame.about_ = about_;
    return XmpBounds::LeaveOutPropertiesBeyondBounds(properties_, frame.Items() + room);
}

int XmpPacket::Items() const
{
    // Counts the whole document, so even an empty packet's frame is included.
    return XmpBounds::ItemsOf(Document());
}

QByteArray XmpPacket::Serialise() const
{
    return Document().Write();
}

QByteArray XmpPacket::SerialiseWrapped() const
{
    // The three escaped bytes are the byte order mark in UTF-8, by which a reader that scans for
    // the packet can tell its encoding.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + Serialise() + "<?xpacket end=\"w\"?>";
}

std::vector<XmpPacket::Property> XmpPacket::TopLevelProperties() const
{
    std::vector<Property> properties;
    // A value with qualifiers is listed as not composite, although its element has children.
    for (const XmpElement& property : properties_)
        properties.push_back({property.name.namespaceUri, property.name.localName, !IsSimple(property)});
    return properties;
}
