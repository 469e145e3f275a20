#include "platform/XmpTreeReader.h"

#include <QSet>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

#include "platform/BoundedXmlReader.h"
#include "platform/XmpBounds.h"

namespace {

// The length of the well-formed UTF-8 sequence at p; 0 when none starts there.
int Utf8SequenceLength(const uchar* p, const uchar* end)
{
    const uchar c = p[0];
    if (c < 0x80)
        return 1;
    int length = 0;
    uchar lowest = 0x80;
    uchar highest = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        lowest = c == 0xE0 ? 0xA0 : 0x80;
        highest = c == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        lowest = c == 0xF0 ? 0x90 : 0x80;
        highest = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (end - p < length || p[1] < lowest || p[1] > highest)
        return 0;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

// The text as UTF-8: well-formed sequences as they are, any other byte as the
// Windows-1252 character it is there (what the toolkit makes of text from older programs).
QByteArray AsUtf8(const QByteArray& text)
{
    const auto* const first = reinterpret_cast<const uchar*>(text.constData());
    const uchar* const end = first + text.size();
    QByteArray repaired;
    const uchar* copiedTo = first;
    QTextCodec* const windows1252 = QTextCodec::codecForName("Windows-1252");
    for (const uchar* p = first; p < end;) {
        // Most of a packet is ASCII: eight bytes at a time while none has its high bit.
        quint64 eight = 0;
        while (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080ULL) == 0))
            p += 8;
        if (p == end)
            break;
        const int length = Utf8SequenceLength(p, end);
        if (length > 0) {
            p += length;
            continue;
        }
        repaired.append(reinterpret_cast<const char*>(copiedTo), int(p - copiedTo));
        repaired.append(windows1252->toUnicode(reinterpret_cast<const char*>(p), 1).toUtf8());
        copiedTo = ++p;
    }
    if (copiedTo == first)
        return text;
    repaired.append(reinterpret_cast<const char*>(copiedTo), int(end - copiedTo));
    return repaired;
}

QByteArray WithoutEndingNuls(const QByteArray& text)
{
    int size = text.size();
    while (size > 0 && text.at(size - 1) == '\0')
        --size;
    return text.left(size);
}

bool IsBlank(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The pieces the toolkit keeps a value in beyond the first: one more at each reference the
// written text holds and at each line break.
int ValuePieces(const QByteArray& text)
{
    return int(std::count_if(text.begin(), text.end(),
                             [](char c) { return c == '&' || c == '<' || c == '>' || c == '\r' || c == '\n'; }));
}

XmpElement::Name NameOf(const QStringRef& namespaceUri, const QStringRef& localName, const QStringRef& prefix)
{
    return {namespaceUri.toUtf8(), localName.toUtf8(), prefix.toUtf8()};
}

// The tree of one reading, with what the bounds count.
class TreeBuilder
{
public:
    explicit TreeBuilder(bool withinBounds) : withinBounds_(withinBounds) {}

    template <typename Reader>
    void Start(Reader& reader)
    {
        XmpElement element(NameOf(reader.namespaceUri(), reader.name(), reader.prefix()));
        UseNamespace(element.name);
        for (const QXmlStreamAttribute& attribute : reader.attributes()) {
            element.attributes.push_back(
                {NameOf(attribute.namespaceUri(), attribute.name(), attribute.prefix()), attribute.value().toUtf8()});
            UseNamespace(element.attributes.back().name);
        }
        items_ += 1 + int(element.attributes.size());
        if (!open_.empty() && !IsArray(open_.back()))
            AddSiblings(open_.size() - 1, 1);
        open_.push_back(std::move(element));
        siblings_.push_back(0);
        // Attributes of the syntax's own ("rdf:parseType") are no properties.
        AddSiblings(open_.size() - 1, int(std::count_if(open_.back().attributes.begin(), open_.back().attributes.end(),
                                                        [](const XmpElement::Attribute& attribute) {
                                                            return attribute.name.namespaceUri != XmpElement::RdfNamespace;
                                                        })));
        if (int(namespaces_.size()) > XmpBounds::MostNamespaces)
            Refuse(XmpBounds::TooManyNamespaces());
    }

    void Characters(const QStringRef& text)
    {
        if (!open_.empty())
            open_.back().text += text.toUtf8();
    }

    void End()
    {
        XmpElement element = std::move(open_.back());
        open_.pop_back();
        siblings_.pop_back();
        if (!element.children.empty() && IsBlank(element.text))
            element.text.clear();
        items_ += ValuePieces(element.text);
        if (items_ > XmpBounds::MostItems)
            Refuse(XmpBounds::TooManyItems());
        if (open_.empty())
            root_ = std::move(element);
        else
            open_.back().children.push_back(std::move(element));
    }

    const QString& Refused() const { return refused_; }

    XmpTreeReader::Result Take()
    {
        XmpTreeReader::Result result;
        result.read = true;
        result.root = std::move(root_);
        result.namespaces.assign(namespaces_.begin(), namespaces_.end());
        std::sort(result.namespaces.begin(), result.namespaces.end());
        return result;
    }

private:
    static bool IsArray(const XmpElement& element)
    {
        const XmpElement::Name& name = element.name;
        return name.namespaceUri == XmpElement::RdfNamespace
               && (name.localName == "Bag" || name.localName == "Seq" || name.localName == "Alt");
    }

    // Counts properties of the open element: those of every description of a packet
    // together, as the toolkit takes them.
    void AddSiblings(std::size_t open, int count)
    {
        const bool description = open_[open].name.Is(XmpElement::RdfNamespace, "Description");
        const bool packetLevel = description && open > 0 && open_[open - 1].name.Is(XmpElement::RdfNamespace, "RDF");
        int& siblings = siblings_[packetLevel ? open - 1 : open];
        siblings += count;
        if (siblings > XmpBounds::MostSiblings)
            Refuse(XmpBounds::TooManySiblings());
    }

    void UseNamespace(const XmpElement::Name& name)
    {
        if (!name.namespaceUri.isEmpty())
            namespaces_.insert(name.namespaceUri);
    }

    void Refuse(const QString& why)
    {
        if (withinBounds_ && refused_.isEmpty())
            refused_ = why;
    }

    const bool withinBounds_;
    std::vector<XmpElement> open_;
    std::vector<int> siblings_;
    QSet<QByteArray> namespaces_;
    int items_ = 0;
    XmpElement root_;
    QString refused_;
};

} // namespace

XmpTreeReader::Result XmpTreeReader::ReadWithinBounds(const QByteArray& text)
{
    Result refusal;
    const QByteArray input = AsUtf8(WithoutEndingNuls(text));
    refusal.refused = XmpBounds::Check(input);
    if (!refusal.refused.isEmpty())
        return refusal;
    BoundedXmlReader reader(input, XmpBounds::MostBytes);
    return ReadTree(reader, true);
}

// Qt's reader alone: the toolkit's text needs none of the bounded reader's checks, which
// cost a packet of the largest size a third of its reading time.
XmpTreeReader::Result XmpTreeReader::ReadOwn(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    return ReadTree(reader, false);
}

template <typename Reader>
XmpTreeReader::Result XmpTreeReader::ReadTree(Reader& reader, bool withinBounds)
{
    TreeBuilder tree(withinBounds);
    bool rootSeen = false;
    while (!reader.atEnd() && tree.Refused().isEmpty()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            rootSeen = true;
            tree.Start(reader);
            break;
        case QXmlStreamReader::EndElement:
            tree.End();
            break;
        case QXmlStreamReader::Characters:
            tree.Characters(reader.text());
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            reader.raiseError();
            break;
        default:
            // Comments and processing instructions have no place in the tree.
            break;
        }
    }
    Result refusal;
    refusal.refused = tree.Refused();
    if (refusal.refused.isEmpty() && (reader.hasError() || !rootSeen))
        refusal.refused = QStringLiteral("its XMP metadata is not valid XMP");
    return refusal.refused.isEmpty() ? tree.Take() : refusal;
}
