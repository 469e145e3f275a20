#include "formats/xmp/XmpBounds.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/xmp/XmpElement.h"

namespace {

struct Scan
{
    const char* at;
    const char* end;
    int depth = 0;
    int items = 0;
    int declarations = 0;
    // Of the last start tag read.
    int attributes = 0;
};

// The position after the first occurrence of what at or after from; end when there is none.
const char* After(const char* from, const char* end, const char* what)
{
    const std::size_t length = std::strlen(what);
    for (const char* at = from; end - at >= static_cast<std::ptrdiff_t>(length); ++at) {
        at = static_cast<const char*>(std::memchr(at, what[0], static_cast<std::size_t>(end - at)));
        if (!at || end - at < static_cast<std::ptrdiff_t>(length))
            return end;
        if (std::memcmp(at, what, length) == 0)
            return at + length;
    }
    return end;
}

bool StartsWith(const char* at, const char* end, const char* what)
{
    const std::size_t length = std::strlen(what);
    return end - at >= static_cast<std::ptrdiff_t>(length) && std::memcmp(at, what, length) == 0;
}

// Reads a start tag from its '<' to past its '>', counting the element, its attributes (one
// quoted value each), the references in their values and the namespaces it declares (an
// attribute whose name begins "xmlns", which is no item); answers whether the element
// stays open.
bool ReadStartTag(Scan& scan)
{
    ++scan.items;
    scan.attributes = 0;
    char quote = 0;
    char previous = 0;
    bool declaration = false;
    for (const char* at = scan.at + 1; at < scan.end; ++at) {
        const char c = *at;
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '&')
                ++scan.items;
        } else if (c == '"' || c == '\'') {
            quote = c;
            ++scan.attributes;
            scan.items += declaration ? 0 : 1;
            declaration = false;
        } else if (c == '>') {
            scan.at = at + 1;
            return previous != '/';
        } else if (c == 'x' && XmpElement::IsWhiteSpace(previous) && StartsWith(at, scan.end, "xmlns")) {
            ++scan.declarations;
            declaration = true;
        }
        previous = c;
    }
    scan.at = scan.end;
    return false;
}

// Whether the toolkit would read the text as UTF-16 or UTF-32: it decides from the first
// two bytes, a zero among them or a byte order mark. The scan below reads bytes as UTF-8,
// so markup in a wider encoding would pass it unread (a character whose two bytes are
// '<' '?' hides all up to the next pair '?' '>').
bool ReadAsWideCharacters(const QByteArray& text)
{
    if (text.size() < 2)
        return false;
    const auto first = static_cast<unsigned char>(text[0]);
    const auto second = static_cast<unsigned char>(text[1]);
    return first == 0 || second == 0 || (first == 0xFE && second == 0xFF) || (first == 0xFF && second == 0xFE);
}

bool IsRdf(const XmpElement& element, const char* localName)
{
    return element.name.Is(XmpElement::RdfNamespace, localName);
}

// The properties an element holds by name: its attributes but those of the syntax's own
// ("rdf:parseType"), and the elements inside, but in an array (items) or the packet
// (descriptions).
int PropertiesOf(const XmpElement& element)
{
    const int attributes = int(std::count_if(element.attributes.begin(), element.attributes.end(),
                                             [](const XmpElement::Attribute& attribute) {
                                                 return attribute.name.namespaceUri != XmpElement::RdfNamespace;
                                             }));
    const bool holdsItems = IsRdf(element, "Bag") || IsRdf(element, "Seq") || IsRdf(element, "Alt");
    return attributes + (holdsItems || IsRdf(element, "RDF") ? 0 : int(element.children.size()));
}

// The nodes the toolkit keeps a value in beyond the first: one more at each reference the
// program writes in it and at each line break. An attribute's value it takes whole, but the
// references written in it count as for a first look at the text's bytes, so that the
// program's own text of a tree within the bounds passes that look too.
int ValueNodes(const QByteArray& text, bool inAttribute)
{
    return int(std::count_if(text.begin(), text.end(), [inAttribute](char c) {
        return c == '&' || c == '<' || c == '>' || c == '\r' || c == '\n'
               || (inAttribute && (c == '"' || c == '\t'));
    }));
}

// The items of a tree and the most properties one element holds, those of all the
// descriptions of a packet together, as the toolkit takes them.
struct TreeCount
{
    int items = 0;
    int siblings = 0;

    void Element(const XmpElement& element, const XmpElement* parent)
    {
        items += 1 + int(element.attributes.size()) + ValueNodes(element.text, false);
        for (const XmpElement::Attribute& attribute : element.attributes)
            items += ValueNodes(attribute.value, true);
        const bool description = parent && IsRdf(element, "Description") && IsRdf(*parent, "RDF");
        if (!description)
            siblings = std::max(siblings, PropertiesOf(element));
        // Asked once: a list's element holds its items by the hundred thousand.
        const bool rdf = IsRdf(element, "RDF");
        int descriptions = 0;
        for (const XmpElement& child : element.children) {
            Element(child, &element);
            if (rdf)
                descriptions += IsRdf(child, "Description") ? PropertiesOf(child) : 1;
        }
        siblings = std::max(siblings, descriptions);
    }
};

// The properties of one description: the elements inside it and, in the compact form
// text from outside may take, its attributes (none for a packet's own properties).
struct PropertyGroup
{
    std::vector<XmpElement>* elements;
    std::vector<XmpElement::Attribute>* attributes;
};

// Attributes of the syntax's own ("rdf:about") and of the language's ("xml:lang") are no
// properties.
bool IsProperty(const XmpElement::Attribute& attribute)
{
    return attribute.name.namespaceUri != XmpElement::RdfNamespace
           && attribute.name.namespaceUri != XmpElement::XmlNamespace;
}

// The properties of the descriptions of a document, whether the document is the packet's
// meta element or its RDF.
std::vector<PropertyGroup> DescriptionsOf(XmpElement& document)
{
    XmpElement* rdf = IsRdf(document, "RDF") ? &document : nullptr;
    for (std::size_t c = 0; !rdf && c < document.children.size(); ++c)
        if (IsRdf(document.children[c], "RDF"))
            rdf = &document.children[c];
    std::vector<PropertyGroup> groups;
    if (!rdf)
        return groups;
    for (XmpElement& child : rdf->children)
        if (IsRdf(child, "Description"))
            groups.push_back({&child.children, &child.attributes});
    return groups;
}

// A property's name as the text wrote it, cut where a name no one writes would fill a line.
QString PropertyName(const XmpElement::Name& property)
{
    const QByteArray name = property.prefix.isEmpty() ? property.localName : property.prefix + ':' + property.localName;
    constexpr int Longest = 80;
    return name.size() > Longest ? QString::fromUtf8(name.left(Longest)) + QStringLiteral("...")
                                 : QString::fromUtf8(name);
}

// A property of a group: its index among the group's elements, or among its attributes.
struct Candidate
{
    const PropertyGroup* group;
    bool attribute;
    std::size_t index;
    int items;

    const XmpElement::Name& Name() const
    {
        return attribute ? (*group->attributes)[index].name : (*group->elements)[index].name;
    }
};

// The items an attribute property adds to its description, as TreeCount counts them.
int AttributeItems(const XmpElement::Attribute& attribute)
{
    return 1 + ValueNodes(attribute.value, true);
}

// Why a property lies beyond the bounds on namespaces on its own, as the end of a phrase
// ("which uses more than 256 namespaces"); empty when it does not.
QString BeyondNamespaceBounds(const std::vector<QByteArray>& namespaces)
{
    if (int(namespaces.size()) > XmpBounds::MostNamespaces)
        return QStringLiteral("which uses more than %L1 namespaces").arg(XmpBounds::MostNamespaces);
    if (std::any_of(namespaces.begin(), namespaces.end(),
                    [](const QByteArray& address) { return address.size() > XmpBounds::LongestNamespace; }))
        return QStringLiteral("which names a namespace by an address of more than %L1 bytes")
            .arg(XmpBounds::LongestNamespace);
    return QString();
}

// Leaves out of the groups of properties those beyond a bound of their own, within a
// document of items more (all its items, the groups' among them, where counted says so);
// answers why, a phrase each.
QStringList LeaveOut(const std::vector<PropertyGroup>& groups, int items, bool counted)
{
    // Descriptions of more properties than they may hold are refused whole, however small
    // each: that bound holds for the packet.
    std::size_t properties = 0;
    for (const PropertyGroup& group : groups) {
        properties += group.elements->size();
        if (group.attributes)
            properties += std::size_t(std::count_if(group.attributes->begin(), group.attributes->end(), IsProperty));
    }
    if (properties > std::size_t(XmpBounds::MostSiblings))
        return {};
    QStringList why;
    std::vector<Candidate> candidates;
    std::vector<Candidate> leftOut;
    int total = items;
    for (const PropertyGroup& group : groups) {
        for (std::size_t i = 0; i < group.elements->size(); ++i) {
            TreeCount count;
            count.Element((*group.elements)[i], nullptr);
            total += counted ? 0 : count.items;
            const QString namespaces = BeyondNamespaceBounds((*group.elements)[i].Namespaces());
            if (!namespaces.isEmpty()) {
                why << QStringLiteral("its XMP property %1, %2").arg(PropertyName((*group.elements)[i].name), namespaces);
                leftOut.push_back({&group, false, i, count.items});
                total -= count.items;
                continue;
            }
            if (count.siblings > XmpBounds::MostSiblings) {
                why << QStringLiteral("its XMP property %1, which gives an element more than %L2 properties")
                           .arg(PropertyName((*group.elements)[i].name))
                           .arg(XmpBounds::MostSiblings);
                leftOut.push_back({&group, false, i, count.items});
                total -= count.items;
                continue;
            }
            candidates.push_back({&group, false, i, count.items});
        }
        for (std::size_t i = 0; group.attributes && i < group.attributes->size(); ++i) {
            const XmpElement::Attribute& attribute = (*group.attributes)[i];
            if (!IsProperty(attribute))
                continue;
            const QString namespaces = BeyondNamespaceBounds({attribute.name.namespaceUri});
            if (!namespaces.isEmpty()) {
                why << QStringLiteral("its XMP property %1, %2").arg(PropertyName(attribute.name), namespaces);
                leftOut.push_back({&group, true, i, AttributeItems(attribute)});
                total -= AttributeItems(attribute);
                continue;
            }
            candidates.push_back({&group, true, i, AttributeItems(attribute)});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.items > b.items; });
    for (const Candidate& candidate : candidates) {
        if (total <= XmpBounds::MostItems)
            break;
        why << QStringLiteral("its XMP property %1, of %L2 elements, attributes, references and line breaks")
                   .arg(PropertyName(candidate.Name()))
                   .arg(candidate.items);
        leftOut.push_back(candidate);
        total -= candidate.items;
    }
    // From the back, so that the places of those still to go stay where they were.
    std::sort(leftOut.begin(), leftOut.end(),
              [](const Candidate& a, const Candidate& b) { return a.index > b.index; });
    for (const Candidate& out : leftOut) {
        if (out.attribute)
            out.group->attributes->erase(out.group->attributes->begin() + std::ptrdiff_t(out.index));
        else
            out.group->elements->erase(out.group->elements->begin() + std::ptrdiff_t(out.index));
    }
    // Past a few, the names would fill the line that tells them.
    constexpr int MostNamed = 8;
    if (why.size() > MostNamed) {
        const int more = why.size() - MostNamed;
        why = why.mid(0, MostNamed);
        why << QStringLiteral("%L1 more of its XMP properties").arg(more);
    }
    return why;
}

} // namespace

QString XmpBounds::Check(const QByteArray& text)
{
    const QString tooLarge = CheckSize(text.size());
    if (!tooLarge.isEmpty())
        return tooLarge;
    if (ReadAsWideCharacters(text))
        return QStringLiteral("its XMP metadata is not written in UTF-8, as XMP in a photo is");
    Scan scan{text.constData(), text.constData() + text.size()};
    while (scan.at < scan.end) {
        const char* const from = scan.at;
        scan.at = static_cast<const char*>(std::memchr(scan.at, '<', static_cast<std::size_t>(scan.end - scan.at)));
        // Each reference in character data starts a node of its own.
        scan.items += static_cast<int>(std::count(from, scan.at ? scan.at : scan.end, '&'));
        if (!scan.at)
            break;
        if (StartsWith(scan.at, scan.end, "<!--")) {
            scan.at = After(scan.at + 4, scan.end, "-->");
        } else if (StartsWith(scan.at, scan.end, "<![CDATA[")) {
            scan.at = After(scan.at + 9, scan.end, "]]>");
        } else if (StartsWith(scan.at, scan.end, "<!")) {
            return QStringLiteral("its XMP metadata declares a document type, which XMP never does");
        } else if (StartsWith(scan.at, scan.end, "<?")) {
            scan.at = After(scan.at + 2, scan.end, "?>");
        } else if (StartsWith(scan.at, scan.end, "</")) {
            --scan.depth;
            scan.at = After(scan.at + 2, scan.end, ">");
        } else {
            if (ReadStartTag(scan) && ++scan.depth > MostDepth)
                return QStringLiteral("its XMP metadata nests more than %1 levels deep").arg(MostDepth);
            if (scan.attributes > MostAttributes)
                return QStringLiteral("its XMP metadata gives an element more than %L1 attributes").arg(MostAttributes);
            if (scan.declarations > MostNamespaceDeclarations)
                return QStringLiteral("its XMP metadata declares namespaces more than %L1 times")
                    .arg(MostNamespaceDeclarations);
        }
        if (scan.items > MostItemsRead)
            return TooManyItems(MostItemsRead);
    }
    return QString();
}

QString XmpBounds::CheckSize(qint64 bytes)
{
    return bytes > MostBytes ? QStringLiteral("its XMP metadata is larger than %1 MB").arg(MostBytes / (1024 * 1024))
                             : QString();
}

QString XmpBounds::Check(const XmpElement& document)
{
    TreeCount count;
    count.Element(document, nullptr);
    if (count.siblings > MostSiblings)
        return QStringLiteral("its XMP metadata gives an element more than %L1 properties").arg(MostSiblings);
    if (count.items > MostItems)
        return TooManyItems();
    const std::vector<QByteArray> namespaces = document.Namespaces();
    if (int(namespaces.size()) > MostNamespaces)
        return QStringLiteral("its XMP metadata uses more than %L1 namespaces").arg(MostNamespaces);
    if (std::any_of(namespaces.begin(), namespaces.end(),
                    [](const QByteArray& address) { return address.size() > LongestNamespace; }))
        return QStringLiteral("its XMP metadata names a namespace by an address of more than %L1 bytes")
            .arg(LongestNamespace);
    return QString();
}

QString XmpBounds::TooManyItems(int bound)
{
    return QStringLiteral("its XMP metadata holds more than %L1 elements, attributes, references and line breaks")
        .arg(bound);
}

int XmpBounds::ItemsOf(const XmpElement& element)
{
    TreeCount count;
    count.Element(element, nullptr);
    return count.items;
}

QStringList XmpBounds::LeaveOutPropertiesBeyondBounds(XmpElement& document, int room)
{
    TreeCount count;
    count.Element(document, nullptr);
    // What lies within every bound needs no look at its properties one by one.
    if (count.items + room <= MostItems && count.siblings <= MostSiblings
        && BeyondNamespaceBounds(document.Namespaces()).isEmpty())
        return {};
    return LeaveOut(DescriptionsOf(document), count.items + room, true);
}

QStringList XmpBounds::LeaveOutPropertiesBeyondBounds(std::vector<XmpElement>& properties, int otherItems)
{
    return LeaveOut({{&properties, nullptr}}, otherItems, false);
}
