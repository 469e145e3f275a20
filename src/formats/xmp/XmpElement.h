#pragma once

#include <QByteArray>
#include <utility>
#include <vector>

// An element of an XMP text, as XmpTreeReader reads it or XmpPacket puts one together: its
// name, attributes, text and the elements inside it, all in UTF-8. A name keeps the prefix
// it was written with only as a wish: the text written from an element picks its own.
class XmpElement
{
public:
    // The namespace of the prefix "xml", which no text declares.
    static constexpr const char* XmlNamespace = "http://www.w3.org/XML/1998/namespace";
    static constexpr const char* RdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

    struct Name
    {
        // Empty for a name in no namespace.
        QByteArray namespaceUri;
        QByteArray localName;
        QByteArray prefix;

        // The local name first: it tells most names apart at its first bytes, where the
        // address of a namespace is long and shared by whole lists of items.
        bool Is(const char* uri, const char* local) const { return localName == local && namespaceUri == uri; }
    };
    struct Attribute
    {
        Name name;
        QByteArray value;
    };

    XmpElement() = default;
    XmpElement(Name elementName) : name(std::move(elementName)) {}

    // XML's white space, which may stand between elements and around a value's digits.
    static bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The value of the attribute of that name; null when the element has none.
    const QByteArray* AttributeValue(const char* namespaceUri, const char* localName) const;

    // Calls visit with the name of this element, of each of its attributes, then of the
    // elements inside, depth first.
    template <typename Visit>
    void ForEachName(const Visit& visit) const
    {
        visit(name);
        for (const Attribute& attribute : attributes)
            visit(attribute.name);
        for (const XmpElement& child : children)
            child.ForEachName(visit);
    }
    // The namespace addresses the names use, each once, in the order of their first use;
    // without the language's own (XmlNamespace).
    std::vector<QByteArray> Namespaces() const;

    // The element as a document of its own, for the toolkit to parse or a file to hold: UTF-8
    // with no declaration, comment, processing instruction or document type; every
    // namespace declared once, on this element, with the prefix the toolkit's table gives
    // it, else the element's own where that is free, else one made up (the toolkit's table
    // grows by the addresses alone, never by prefixes made up for taken ones); values with
    // no reference but the five escapes and those of the characters a reader would not keep
    // as they are (carriage returns, and tabs and line breaks in attributes).
    QByteArray Write() const;

    Name name;
    std::vector<Attribute> attributes;
    // The character data: the value of an element that holds no elements; in one that does,
    // what lies between them, kept only when it is more than white space (then no XMP).
    QByteArray text;
    std::vector<XmpElement> children;
};
