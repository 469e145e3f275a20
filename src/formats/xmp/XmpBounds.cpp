#include "formats/xmp/XmpBounds.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>
#include <cstring>
#include <vector>

#include "formats/xmp/XmpElement.h"

namespace {

struct Scan
{
    const char* at;
    const char* end;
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

// Reads a start tag from its '<' to past its '>', counting its attributes (one quoted value
// each) and apart from them the namespaces it declares (an attribute whose name begins
// "xmlns"), which have their own bound.
void ReadStartTag(Scan& scan)
{
    scan.attributes = 0;
    char quote = 0;
    char previous = 0;
    bool declaration = false;
    for (const char* at = scan.at + 1; at < scan.end; ++at) {
        const char c = *at;
        if (quote) {
            if (c == quote) {
                quote = 0;
                declaration = false;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            scan.attributes += declaration ? 0 : 1;
        } else if (c == '>') {
            scan.at = at + 1;
            return;
        } else if (c == 'x' && XmpElement::IsWhiteSpace(previous) && StartsWith(at, scan.end, "xmlns")) {
            ++scan.declarations;
            declaration = true;
        }
        previous = c;
    }
    scan.at = scan.end;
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

// The namespaces of the program's own text of a packet and of what a save sets in it: the
// toolkit knows them from its start, and they count against no bound, so that a packet
// read within the bounds is saved within them.
bool IsProgramsNamespace(const QByteArray& address)
{
    static const char* const programs[] = {"adobe:ns:meta/", XmpElement::RdfNamespace, "http://ns.adobe.com/xap/1.0/",
                                           "http://ns.adobe.com/tiff/1.0/", "http://ns.adobe.com/xmp/note/"};
    return std::any_of(std::begin(programs), std::end(programs), [&](const char* own) { return address == own; });
}

int CountedNamespaces(const std::vector<QByteArray>& addresses)
{
    return int(std::count_if(addresses.begin(), addresses.end(),
                             [](const QByteArray& address) { return !IsProgramsNamespace(address); }));
}

// Attributes of the syntax's own ("rdf:about") and of the language's ("xml:lang") are no
// properties.
bool IsProperty(const XmpElement::Attribute& attribute)
{
    return attribute.name.namespaceUri != XmpElement::RdfNamespace
           && attribute.name.namespaceUri != XmpElement::XmlNamespace;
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

// The properties of a description that count against the bound: not those a save sets.
int CountedPropertiesOf(const XmpElement& description)
{
    const auto setBySave = [](const auto& property) { return XmpBounds::IsSetBySave(property.name); };
    return PropertiesOf(description)
           - int(std::count_if(description.attributes.begin(), description.attributes.end(), setBySave))
           - int(std::count_if(description.children.begin(), description.children.end(), setBySave));
}

// The nodes the toolkit keeps a value in beyond the first: one more at each reference the
// program writes in it and at each line break. An attribute's value it takes whole, but the
// references written in it count as for the program's own text of the tree.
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
        items += XmpBounds::OwnItemsOf(element, element.text);
        const bool description = parent && IsRdf(element, "Description") && IsRdf(*parent, "RDF");
        if (!description)
            siblings = std::max(siblings, PropertiesOf(element));
        // Asked once: a list's element holds its items by the hundred thousand.
        const bool rdf = IsRdf(element, "RDF");
        int descriptions = 0;
        for (const XmpElement& child : element.children) {
            Element(child, &element);
            if (rdf)
                descriptions += IsRdf(child, "Description") ? CountedPropertiesOf(child) : 1;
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

XmpElement* RdfOf(XmpElement& document)
{
    if (IsRdf(document, "RDF"))
        return &document;
    for (XmpElement& child : document.children)
        if (IsRdf(child, "RDF"))
            return &child;
    return nullptr;
}

// The properties of the descriptions of a document, whether the document is the packet's
// meta element or its RDF.
std::vector<PropertyGroup> DescriptionsOf(XmpElement& document)
{
    XmpElement* const rdf = RdfOf(document);
    std::vector<PropertyGroup> groups;
    if (!rdf)
        return groups;
    for (XmpElement& child : rdf->children)
        if (IsRdf(child, "Description"))
            groups.push_back({&child.children, &child.attributes});
    return groups;
}

} // namespace

QSet<QByteArray> XmpBounds::FrameNamespaces(XmpElement& document)
{
    QSet<QByteArray> used;
    const auto add = [&](const XmpElement& element, bool description) {
        used.insert(element.name.namespaceUri);
        for (const XmpElement::Attribute& attribute : element.attributes)
            if (!description || !IsProperty(attribute))
                used.insert(attribute.name.namespaceUri);
    };
    add(document, false);
    if (XmpElement* const rdf = RdfOf(document)) {
        add(*rdf, false);
        for (const XmpElement& child : rdf->children)
            add(child, IsRdf(child, "Description"));
    }
    return used;
}

namespace {

// A property's name as the text wrote it, cut where a name no one writes would fill a line.
QString PropertyName(const XmpElement::Name& property)
{
    const QByteArray name = property.prefix.isEmpty() ? property.localName : property.prefix + ':' + property.localName;
    constexpr int Longest = 80;
    return name.size() > Longest ? QString::fromUtf8(name.left(Longest)) + QStringLiteral("...")
                                 : QString::fromUtf8(name);
}

QString PropertyPhrase(const XmpElement::Name& property, const QString& why)
{
    return QStringLiteral("its XMP property %1, %2").arg(PropertyName(property), why);
}

// A property of a group: its index among the group's elements, or among its attributes.
struct Candidate
{
    const PropertyGroup* group;
    bool attribute;
    std::size_t index;
    int items;
    // The most properties an element of it holds.
    int siblings;

    const XmpElement::Name& Name() const
    {
        return attribute ? (*group->attributes)[index].name : (*group->elements)[index].name;
    }
    std::vector<QByteArray> Namespaces() const
    {
        return attribute ? std::vector<QByteArray>{(*group->attributes)[index].name.namespaceUri}
                         : (*group->elements)[index].Namespaces();
    }
};

// The properties of the groups, those left out and why.
struct Judged
{
    std::vector<Candidate> kept;
    std::vector<Candidate> leftOut;
    QStringList why;
};

// Judges the properties of the groups in the text's order (a description's attributes come
// before its elements): judge answers why a property is left out (the end of a phrase),
// given the namespaces it uses and those of them no property kept before it (nor the
// frame, used) uses; empty when it is kept.
template <typename Judge>
Judged JudgeInOrder(const std::vector<PropertyGroup>& groups, QSet<QByteArray> used, const Judge& judge)
{
    Judged judged;
    const auto take = [&](const Candidate& candidate) {
        const std::vector<QByteArray> namespaces = candidate.Namespaces();
        std::vector<QByteArray> fresh;
        for (const QByteArray& address : namespaces)
            if (!used.contains(address))
                fresh.push_back(address);
        const QString why = judge(candidate, namespaces, fresh);
        if (!why.isEmpty()) {
            judged.why << PropertyPhrase(candidate.Name(), why);
            judged.leftOut.push_back(candidate);
            return;
        }
        for (const QByteArray& address : fresh)
            used.insert(address);
        judged.kept.push_back(candidate);
    };
    for (const PropertyGroup& group : groups) {
        for (std::size_t i = 0; group.attributes && i < group.attributes->size(); ++i) {
            const XmpElement::Attribute& attribute = (*group.attributes)[i];
            if (IsProperty(attribute))
                take({&group, true, i, 1 + ValueNodes(attribute.value, true), 0});
        }
        for (std::size_t i = 0; i < group.elements->size(); ++i) {
            TreeCount count;
            count.Element((*group.elements)[i], nullptr);
            take({&group, false, i, count.items, count.siblings});
        }
    }
    return judged;
}

void Erase(std::vector<Candidate> leftOut)
{
    // From the back, so that the places of those still to go stay where they were.
    std::sort(leftOut.begin(), leftOut.end(),
              [](const Candidate& a, const Candidate& b) { return a.index > b.index; });
    for (const Candidate& out : leftOut) {
        if (out.attribute)
            out.group->attributes->erase(out.group->attributes->begin() + std::ptrdiff_t(out.index));
        else
            out.group->elements->erase(out.group->elements->begin() + std::ptrdiff_t(out.index));
    }
}

// Leaves out of the kept properties, those of most namespaces first (the later first among
// equals: those before them were taken), while all of them together with the frame's
// (used) use more than the packet may.
void LeaveOutForNamespaces(Judged& judged, const QSet<QByteArray>& used)
{
    QHash<QByteArray, int> users;
    for (const QByteArray& address : used)
        if (!IsProgramsNamespace(address))
            users[address] += 1;
    std::vector<std::vector<QByteArray>> namespaces;
    for (const Candidate& candidate : judged.kept) {
        namespaces.push_back(candidate.Namespaces());
        std::vector<QByteArray>& own = namespaces.back();
        own.erase(std::remove_if(own.begin(), own.end(), IsProgramsNamespace), own.end());
        for (const QByteArray& address : own)
            users[address] += 1;
    }
    if (users.size() <= XmpBounds::MostNamespaces)
        return;
    std::vector<std::size_t> order(judged.kept.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return namespaces[a].size() != namespaces[b].size() ? namespaces[a].size() > namespaces[b].size() : a > b;
    });
    std::vector<bool> out(order.size(), false);
    for (const std::size_t i : order) {
        if (users.size() <= XmpBounds::MostNamespaces)
            break;
        for (const QByteArray& address : namespaces[i])
            if (--users[address] == 0)
                users.remove(address);
        out[i] = true;
        judged.why << PropertyPhrase(judged.kept[i].Name(),
                                     QStringLiteral("which with the rest uses more than the %L1 namespaces it may use")
                                         .arg(XmpBounds::MostNamespaces));
        judged.leftOut.push_back(judged.kept[i]);
    }
    std::vector<Candidate> kept;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!out[i])
            kept.push_back(judged.kept[i]);
    judged.kept = std::move(kept);
}

// Leaves out of the groups of properties those beyond a bound: in the text's order each
// that lies beyond the bounds on namespaces or properties on its own, or takes the packet
// past the properties it may hold; those of most namespaces while the packet uses more than
// it may; then the largest while the document holds more items than it may, within a
// document of items more (all its items, the groups' among them, where counted says so)
// whose frame uses the namespaces used; answers why, a phrase each.
QStringList LeaveOut(const std::vector<PropertyGroup>& groups, int items, bool counted, const QSet<QByteArray>& used)
{
    int properties = 0;
    int total = items;
    Judged judged = JudgeInOrder(groups, used, [&](const Candidate& candidate, const std::vector<QByteArray>& all,
                                                   const std::vector<QByteArray>& fresh) -> QString {
        total += counted ? 0 : candidate.items;
        if (std::any_of(fresh.begin(), fresh.end(),
                        [](const QByteArray& address) { return address.size() > XmpBounds::LongestNamespace; }))
            return QStringLiteral("which names a namespace by an address of more than %L1 bytes")
                .arg(XmpBounds::LongestNamespace);
        if (CountedNamespaces(all) > XmpBounds::MostNamespaces)
            return QStringLiteral("which uses more than %L1 namespaces").arg(XmpBounds::MostNamespaces);
        if (candidate.siblings > XmpBounds::MostSiblings)
            return QStringLiteral("which gives an element more than %L1 properties").arg(XmpBounds::MostSiblings);
        const bool countsAsProperty = !XmpBounds::IsSetBySave(candidate.Name());
        if (countsAsProperty && properties == XmpBounds::MostSiblings)
            return QStringLiteral("which takes its XMP metadata past the %L1 properties it may hold")
                .arg(XmpBounds::MostSiblings);
        properties += countsAsProperty ? 1 : 0;
        return QString();
    });
    LeaveOutForNamespaces(judged, used);
    for (const Candidate& out : judged.leftOut)
        total -= out.items;
    std::stable_sort(judged.kept.begin(), judged.kept.end(),
                     [](const Candidate& a, const Candidate& b) { return a.items > b.items; });
    for (const Candidate& candidate : judged.kept) {
        if (total <= XmpBounds::MostItems)
            break;
        judged.why << XmpBounds::OfTooManyItems(candidate.Name(), candidate.items);
        judged.leftOut.push_back(candidate);
        total -= candidate.items;
    }
    Erase(judged.leftOut);
    return judged.why;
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
        scan.at = static_cast<const char*>(std::memchr(scan.at, '<', static_cast<std::size_t>(scan.end - scan.at)));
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
            scan.at = After(scan.at + 2, scan.end, ">");
        } else {
            ReadStartTag(scan);
            if (scan.attributes > MostAttributes)
                return QStringLiteral("its XMP metadata gives an element more than %L1 attributes").arg(MostAttributes);
            if (scan.declarations > MostNamespaceDeclarations)
                return QStringLiteral("its XMP metadata declares namespaces more than %L1 times")
                    .arg(MostNamespaceDeclarations);
        }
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
    if (CountedNamespaces(namespaces) > MostNamespaces)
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

QString XmpBounds::OfTooManyItems(const XmpElement::Name& property, int items)
{
    return PropertyPhrase(property,
                          QStringLiteral("of %L1 elements, attributes, references and line breaks").arg(items));
}

QString XmpBounds::PastTheItemsRead(const XmpElement::Name& property, int propertiesBefore)
{
    return PropertyPhrase(
        property, propertiesBefore >= MostSiblings
                      ? QStringLiteral("which takes its XMP metadata past the %L1 properties it may hold").arg(MostSiblings)
                      : QStringLiteral("which lies past the first %L1 elements, attributes, references and line "
                                       "breaks of its XMP metadata")
                            .arg(MostItemsRead));
}

bool XmpBounds::IsSetBySave(const XmpElement::Name& name)
{
    return name.Is("http://ns.adobe.com/xap/1.0/", "CreatorTool") || name.Is("http://ns.adobe.com/tiff/1.0/", "Orientation")
           || name.Is("http://ns.adobe.com/xmp/note/", "HasExtendedXMP");
}

QString XmpBounds::NestsTooDeep(const XmpElement::Name& property)
{
    return PropertyPhrase(property, QStringLiteral("which nests more than %1 levels deep").arg(MostDepth));
}

QString XmpBounds::MoreProperties(int count)
{
    return QStringLiteral("%L1 more of its XMP properties").arg(count);
}

QStringList XmpBounds::Summarised(const QStringList& why)
{
    constexpr int MostNamed = 8;
    // Never destroyed: work still running on other threads as the program ends uses it.
    static const QRegularExpression* const morePhrase =
        new QRegularExpression(QStringLiteral("^([0-9][^ ]*) more of its XMP properties$"));
    QStringList named;
    int more = 0;
    for (const QString& phrase : why) {
        const QRegularExpressionMatch match =
            phrase.endsWith(QLatin1String(" more of its XMP properties")) ? morePhrase->match(phrase)
                                                                            : QRegularExpressionMatch();
        if (match.hasMatch())
            more += match.captured(1).remove(QRegularExpression(QStringLiteral("[^0-9]"))).toInt();
        else if (named.size() < MostNamed)
            named << phrase;
        else
            ++more;
    }
    if (more > 0)
        named << MoreProperties(more);
    return named;
}

int XmpBounds::OwnItemsOf(const XmpElement& element, const QByteArray& text)
{
    int items = 1 + int(element.attributes.size()) + TextItemsOf(text);
    for (const XmpElement::Attribute& attribute : element.attributes)
        items += ValueNodes(attribute.value, true);
    return items;
}

int XmpBounds::TextItemsOf(const QByteArray& text)
{
    return ValueNodes(text, false);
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
    if (count.items + room <= MostItems && Check(document).isEmpty())
        return {};
    return LeaveOut(DescriptionsOf(document), count.items + room, true, FrameNamespaces(document));
}

QStringList XmpBounds::LeaveOutPropertiesBeyondBounds(std::vector<XmpElement>& properties, int otherItems)
{
    return LeaveOut({{&properties, nullptr}}, otherItems, false, {});
}

QStringList XmpBounds::LeaveOutPropertiesRefused(XmpElement& document, const Refusal& refuse)
{
    // Held while the properties judged point into it.
    const std::vector<PropertyGroup> groups = DescriptionsOf(document);
    Judged judged = JudgeInOrder(
        groups, FrameNamespaces(document),
        [&](const Candidate&, const std::vector<QByteArray>&, const std::vector<QByteArray>& fresh) {
            return refuse(fresh);
        });
    Erase(judged.leftOut);
    return judged.why;
}
