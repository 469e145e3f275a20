#include "formats/xmp/XmpElement.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "formats/xmp/XmpToolkit.h"

namespace {

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameCharacter(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Prefixes beginning "xml" are the language's own.
bool IsUsablePrefix(const QByteArray& prefix)
{
    if (prefix.isEmpty() || !IsNameStart(prefix[0]) || prefix.toLower().startsWith("xml"))
        return false;
    for (const char c : prefix)
        if (!IsNameCharacter(c))
            return false;
    return true;
}

// The numbers below it make prefixes the toolkit's table holds: its table only grows.
int firstUntakenNumber = 1;

// The namespaces a document uses, in the order it first uses them, with their prefixes.
class Prefixes
{
public:
    explicit Prefixes(const XmpElement& root)
    {
        root.ForEachName([this](const XmpElement::Name& name) { Add(name); });
        XmpLock lock(XmpToolkit::Mutex());
        for (std::size_t i = 0; i < uris_.size(); ++i) {
            prefixes_.push_back(Choose(uris_[i], wishes_[i]));
            taken_.insert(prefixes_.back());
        }
    }

    void AppendQualifiedName(QByteArray& out, const XmpElement::Name& name) const
    {
        if (name.namespaceUri == XmpElement::XmlNamespace) {
            out += "xml:";
        } else if (!name.namespaceUri.isEmpty()) {
            out += prefixes_[std::size_t(index_.value(name.namespaceUri))];
            out += ':';
        }
        out += name.localName;
    }

    std::size_t Count() const { return uris_.size(); }
    const QByteArray& Uri(std::size_t i) const { return uris_[i]; }
    const QByteArray& Prefix(std::size_t i) const { return prefixes_[i]; }

private:
    void Add(const XmpElement::Name& name)
    {
        if (name.namespaceUri.isEmpty() || name.namespaceUri == XmpElement::XmlNamespace
            || index_.contains(name.namespaceUri))
            return;
        index_.insert(name.namespaceUri, int(uris_.size()));
        uris_.push_back(name.namespaceUri);
        wishes_.push_back(name.prefix);
    }

    QByteArray Choose(const QByteArray& uri, const QByteArray& wish)
    {
        const QByteArray registered = XmpToolkit::RegisteredPrefix(uri);
        if (!registered.isEmpty() && !taken_.contains(registered))
            return registered;
        if (IsUsablePrefix(wish) && !taken_.contains(wish) && !XmpToolkit::IsRegisteredPrefix(wish))
            return wish;
        for (int number = firstUntakenNumber;; ++number) {
            const QByteArray made = "ns" + QByteArray::number(number);
            const bool registeredElsewhere = XmpToolkit::IsRegisteredPrefix(made);
            if (registeredElsewhere && number == firstUntakenNumber)
                ++firstUntakenNumber;
            if (!registeredElsewhere && !taken_.contains(made))
                return made;
        }
    }

    std::vector<QByteArray> uris_;
    std::vector<QByteArray> wishes_;
    std::vector<QByteArray> prefixes_;
    QHash<QByteArray, int> index_;
    QSet<QByteArray> taken_;
};

// The written form of a character that needs another; null for one written as it is.
const char* Escaped(char c, bool inAttribute)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    // A reader turns a carriage return into a line break, and in an attribute these three
    // into spaces.
    case '\r':
        return "&#xD;";
    case '"':
        return inAttribute ? "&quot;" : nullptr;
    case '\n':
        return inAttribute ? "&#xA;" : nullptr;
    case '\t':
        return inAttribute ? "&#x9;" : nullptr;
    default:
        return nullptr;
    }
}

// Character data with the five escapes where the text needs them, and the characters a
// reader would not keep as they are by their numbers.
void AppendText(QByteArray& out, const QByteArray& text, bool inAttribute)
{
    const char* run = text.constData();
    const char* const end = run + text.size();
    for (const char* at = run; at < end; ++at) {
        if (const char* escaped = Escaped(*at, inAttribute)) {
            out.append(run, int(at - run));
            out.append(escaped);
            run = at + 1;
        }
    }
    out.append(run, int(end - run));
}

void AppendElement(QByteArray& out, const XmpElement& element, const Prefixes& prefixes, bool declares)
{
    out += '<';
    prefixes.AppendQualifiedName(out, element.name);
    for (std::size_t i = 0; declares && i < prefixes.Count(); ++i) {
        out += " xmlns:";
        out += prefixes.Prefix(i);
        out += "=\"";
        AppendText(out, prefixes.Uri(i), true);
        out += '"';
    }
    for (const XmpElement::Attribute& attribute : element.attributes) {
        out += ' ';
        prefixes.AppendQualifiedName(out, attribute.name);
        out += "=\"";
        AppendText(out, attribute.value, true);
        out += '"';
    }
    if (element.text.isEmpty() && element.children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    AppendText(out, element.text, false);
    for (const XmpElement& child : element.children)
        AppendElement(out, child, prefixes, false);
    out += "</";
    prefixes.AppendQualifiedName(out, element.name);
    out += '>';
}

} // namespace

const QByteArray* XmpElement::AttributeValue(const char* namespaceUri, const char* localName) const
{
    for (const Attribute& attribute : attributes)
        if (attribute.name.Is(namespaceUri, localName))
            return &attribute.value;
    return nullptr;
}

std::vector<QByteArray> XmpElement::Namespaces() const
{
    std::vector<QByteArray> namespaces;
    // Most elements use one or two: a look along them is cheaper than a set, which a
    // document's hundreds of thousands of properties would each make.
    constexpr std::size_t LookedAlong = 8;
    QSet<QByteArray> seen;
    ForEachName([&](const Name& used) {
        if (used.namespaceUri.isEmpty() || used.namespaceUri == XmlNamespace)
            return;
        const bool known = namespaces.size() <= LookedAlong
                               ? std::find(namespaces.begin(), namespaces.end(), used.namespaceUri) != namespaces.end()
                               : seen.contains(used.namespaceUri);
        if (known)
            return;
        namespaces.push_back(used.namespaceUri);
        if (namespaces.size() == LookedAlong + 1)
            seen = QSet<QByteArray>(namespaces.begin(), namespaces.end());
        else if (namespaces.size() > LookedAlong + 1)
            seen.insert(used.namespaceUri);
    });
    return namespaces;
}

QByteArray XmpElement::Write() const
{
    const Prefixes prefixes(*this);
    QByteArray out;
    AppendElement(out, *this, prefixes, true);
    return out;
}
