#include "formats/xmp/XmpTreeReader.h"

#include <QHash>
#include <QSet>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "formats/xml/BoundedXmlReader.h"
#include "formats/xmp/XmpBounds.h"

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

// The UTF-8 of each byte from 0x80 as a Windows-1252 character.
const std::array<QByteArray, 128>& Windows1252Characters()
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static const std::array<QByteArray, 128>* const characters = [] {
        auto made = std::make_unique<std::array<QByteArray, 128>>();
        QTextCodec* const windows1252 = QTextCodec::codecForName("Windows-1252");
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char c = char(byte);
            (*made)[std::size_t(byte - 0x80)] = windows1252->toUnicode(&c, 1).toUtf8();
        }
        return made.release();
    }();
    return *characters;
}

// The text as UTF-8: well-formed sequences as they are, any other byte as the
// Windows-1252 character it is there (what the toolkit makes of text from older programs).
QByteArray AsUtf8(const QByteArray& text)
{
    const auto* const first = reinterpret_cast<const uchar*>(text.constData());
    const uchar* const end = first + text.size();
    QByteArray repaired;
    const uchar* copiedTo = first;
    const std::array<QByteArray, 128>& windows1252 = Windows1252Characters();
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
        if (repaired.isEmpty())
            repaired.reserve(text.size() + text.size() / 2);
        repaired.append(reinterpret_cast<const char*>(copiedTo), int(p - copiedTo));
        // Bytes below 0x80 are well-formed: only one from 0x80 can be no UTF-8.
        repaired.append(windows1252[std::size_t(*p - 0x80)]);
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
    return std::all_of(text.begin(), text.end(), XmpElement::IsWhiteSpace);
}

bool IsRdf(const XmpElement& element, const char* localName)
{
    return element.name.Is(XmpElement::RdfNamespace, localName);
}

QByteArray PropertyKey(const XmpElement::Name& name)
{
    return name.namespaceUri + '\n' + name.localName;
}

// Puts the elements of a reading together as they end. Bounded, it holds a text from a
// photo to the bounds a tree costs: a property that nests deeper than XmpBounds::MostDepth,
// holds more than XmpBounds::MostItems items on its own, or comes when the tree holds
// XmpBounds::MostItemsRead is passed over, only counted, and named; text outside the
// properties past those bounds refuses the whole.
class TreeBuilder
{
public:
    explicit TreeBuilder(bool bounded) : bounded_(bounded) {}

    // False when the text is refused whole, why in Refused().
    template <typename Reader>
    bool Start(Reader& reader)
    {
        // Within a property passed over only the count goes on: no element is made.
        if (passedOver_ > 0) {
            PassOver(reader.attributes());
            return true;
        }
        XmpElement element(NameOf(reader.namespaceUri(), reader.name(), reader.prefix()));
        // Held const: a loop over the reader's own copy would detach it, one allocation an
        // element of a list read by the hundred thousand.
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute& attribute : attributes)
            element.attributes.push_back(
                {NameOf(attribute.namespaceUri(), attribute.name(), attribute.prefix()), attribute.value().toUtf8()});
        if (bounded_ && !Admit(element))
            return refused_.isEmpty();
        read_ += bounded_ ? XmpBounds::OwnItemsOf(element, QByteArray()) : 0;
        open_.push_back(std::move(element));
        return true;
    }

    void Characters(const QStringRef& text)
    {
        if (passedOver_ > 0) {
            if (!passedText_.empty())
                passedText_.back().Add(text.toUtf8());
        } else if (!open_.empty()) {
            open_.back().text += text.toUtf8();
        }
    }

    void End()
    {
        if (passedOver_ > 0) {
            EndPassedOver();
            return;
        }
        XmpElement element = std::move(open_.back());
        open_.pop_back();
        if (!element.children.empty() && IsBlank(element.text))
            element.text.clear();
        if (bounded_) {
            const int textItems = XmpBounds::TextItemsOf(element.text);
            read_ += textItems;
            if (InProperty()) {
                propertyItems_ += textItems;
                propertyBuilt_ += textItems;
            }
            if (open_.size() == propertyAt_ && passing_) {
                // What was built of a property passed over goes with it.
                read_ -= propertyBuilt_;
                EndPassing();
                return;
            }
            if (open_.size() == propertyAt_) {
                propertyAt_ = NoProperty;
                properties_ += XmpBounds::IsSetBySave(propertyName_) ? 0 : 1;
            }
        }
        if (open_.empty())
            root_ = std::move(element);
        else
            open_.back().children.push_back(std::move(element));
    }

    XmpElement& Root() { return root_; }
    const QString& Refused() const { return refused_; }
    // The properties passed over, the first few each with why as a phrase in the text's
    // order, the rest counted; none that only repeated one before it, which would have gone
    // anyway. Those passed over because the tree was full come apart, after those of the tree
    // left out (XmpBounds) in the line: they lie later in the text.
    const QStringList& PassedOver() const { return passed_; }
    const QStringList& PassedPastItemsRead() const { return passedLate_; }
    int PassedOverMore() const { return passedMore_; }

private:
    static constexpr std::size_t NoProperty = std::size_t(-1);
    // Properties passed over are named up to this many, the rest counted: a text of the
    // largest size holds millions of them.
    static constexpr int MostPassedNamed = 64;

    // The value nodes of an element passed over, counted as XmpBounds counts a tree's.
    struct PassedText
    {
        int items = 0;
        bool blank = true;
        bool children = false;

        void Add(const QByteArray& text)
        {
            items += XmpBounds::TextItemsOf(text);
            blank = blank && IsBlank(text);
        }
    };

    bool InProperty() const { return propertyAt_ != NoProperty; }

    // Whether the element, opening now, is taken into the tree; false when it is passed
    // over or, with why in refused_, the whole text refused.
    bool Admit(XmpElement& element)
    {
        if (!open_.empty() && IsRdf(open_.back(), "RDF") && IsRdf(element, "Description"))
            KeepFirstOfEachAttribute(element);
        const int items = XmpBounds::OwnItemsOf(element, QByteArray());
        const bool property = open_.size() >= 2 && IsRdf(open_.back(), "Description")
                              && IsRdf(open_[open_.size() - 2], "RDF");
        if (property) {
            propertyAt_ = open_.size();
            propertyName_ = element.name;
            propertyItems_ = 0;
            propertyBuilt_ = 0;
            const QByteArray key = PropertyKey(element.name);
            propertyRepeats_ = keys_.contains(key);
            if (!propertyRepeats_ && (Named() < MostPassedNamed || read_ < XmpBounds::MostItemsRead))
                keys_.insert(key);
        }
        if (!InProperty()) {
            if (open_.size() >= std::size_t(XmpBounds::FrameDepth + XmpBounds::MostDepth))
                refused_ = QStringLiteral("its XMP metadata nests more than %1 levels deep")
                               .arg(XmpBounds::FrameDepth + XmpBounds::MostDepth);
            else if (read_ + items > XmpBounds::MostItemsRead)
                refused_ = XmpBounds::TooManyItems(XmpBounds::MostItemsRead);
            return refused_.isEmpty();
        }
        propertyItems_ += items;
        const bool deep = open_.size() - propertyAt_ + 1 > std::size_t(XmpBounds::MostDepth);
        // A property again is passed over in silence: the toolkit would refuse the packet
        // for it, and the first is kept.
        if (propertyRepeats_ || passing_ || deep || propertyItems_ > XmpBounds::MostItems
            || read_ + items > XmpBounds::MostItemsRead) {
            if (!passing_)
                propertiesBefore_ = properties_;
            passing_ = true;
            deep_ = deep_ || deep;
            passedOver_ = 1;
            if (!deep_)
                passedText_.emplace_back();
            return false;
        }
        propertyBuilt_ += items;
        return true;
    }

    // Keeps the first of each property a description's attributes give, among those of the
    // packet's descriptions before it.
    void KeepFirstOfEachAttribute(XmpElement& description)
    {
        auto& attributes = description.attributes;
        const auto counted = [](const XmpElement::Attribute& attribute) {
            return attribute.name.namespaceUri != XmpElement::RdfNamespace
                   && attribute.name.namespaceUri != XmpElement::XmlNamespace
                   && !XmpBounds::IsSetBySave(attribute.name);
        };
        attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                        [this](const XmpElement::Attribute& attribute) {
                                            if (attribute.name.namespaceUri == XmpElement::RdfNamespace
                                                || attribute.name.namespaceUri == XmpElement::XmlNamespace)
                                                return false;
                                            const QByteArray key = PropertyKey(attribute.name);
                                            if (keys_.contains(key))
                                                return true;
                                            keys_.insert(key);
                                            return false;
                                        }),
                         attributes.end());
        properties_ += int(std::count_if(attributes.begin(), attributes.end(), counted));
    }

    // An element opening within a property passed over, counted as XmpBounds counts one.
    void PassOver(const QXmlStreamAttributes& attributes)
    {
        ++passedOver_;
        propertyItems_ += 1 + int(attributes.size());
        for (const QXmlStreamAttribute& attribute : attributes)
            for (const QChar c : attribute.value())
                propertyItems_ += c == '&' || c == '<' || c == '>' || c == '\r' || c == '\n' || c == '"' || c == '\t';
        if (!passedText_.empty())
            passedText_.back().children = true;
        // Deeper only the depth is followed: the count is no longer told.
        if (passedOver_ + open_.size() - propertyAt_ > std::size_t(XmpBounds::MostDepth))
            deep_ = true;
        if (!deep_)
            passedText_.emplace_back();
    }

    void EndPassedOver()
    {
        --passedOver_;
        if (!passedText_.empty()) {
            const PassedText text = passedText_.back();
            passedText_.pop_back();
            if (!(text.children && text.blank))
                propertyItems_ += text.items;
        }
        // The property itself was passed over from its start.
        if (passedOver_ == 0 && open_.size() == propertyAt_) {
            read_ -= propertyBuilt_;
            EndPassing();
        }
    }

    // Each property passed over is named for its own reason: too deep or too large on its
    // own, or else it came when the tree was full.
    void EndPassing()
    {
        if (!propertyRepeats_ && Named() < MostPassedNamed) {
            if (deep_)
                passed_ << XmpBounds::NestsTooDeep(propertyName_);
            else if (propertyItems_ > XmpBounds::MostItems)
                passed_ << XmpBounds::OfTooManyItems(propertyName_, propertyItems_);
            else
                passedLate_ << XmpBounds::PastTheItemsRead(propertyName_, propertiesBefore_);
        } else if (!propertyRepeats_) {
            ++passedMore_;
        }
        passing_ = false;
        deep_ = false;
        passedText_.clear();
        propertyAt_ = NoProperty;
    }

    XmpElement::Name NameOf(const QStringRef& namespaceUri, const QStringRef& localName, const QStringRef& prefix)
    {
        return {addresses_.Of(namespaceUri), localName.toUtf8(), prefixes_.Of(prefix)};
    }

    // Addresses and prefixes come back on name after name: each is held once.
    struct SharedTexts
    {
        QHash<QString, QByteArray> held;
        // The one asked last, which the next name most often has too, found without a
        // look-up (a string made for the key costs an allocation).
        bool asked = false;
        QString lastKey;
        QByteArray last;

        QByteArray Of(const QStringRef& text)
        {
            if (asked && text == lastKey)
                return last;
            asked = true;
            lastKey = text.toString();
            auto found = held.constFind(lastKey);
            if (found == held.constEnd())
                found = held.insert(lastKey, lastKey.toUtf8());
            last = *found;
            return last;
        }
    };

    const bool bounded_;
    std::vector<XmpElement> open_;
    XmpElement root_;
    SharedTexts addresses_;
    SharedTexts prefixes_;
    QString refused_;
    // The items of the tree built.
    int read_ = 0;
    // The property open now: its place among the open elements, its name, its items so far
    // and those of them in the tree.
    std::size_t propertyAt_ = NoProperty;
    XmpElement::Name propertyName_;
    int propertyItems_ = 0;
    int propertyBuilt_ = 0;
    // The property open now is being passed over: the elements open in it that were not
    // built, the value nodes of each, and whether it nests too deep to count them.
    bool passing_ = false;
    bool deep_ = false;
    int passedOver_ = 0;
    std::vector<PassedText> passedText_;
    // The names of the properties of the tree and of those named passed over.
    QSet<QByteArray> keys_;
    bool propertyRepeats_ = false;
    QStringList passed_;
    QStringList passedLate_;
    int passedMore_ = 0;
    // The properties kept in the tree (but those a save sets), and of them those before the
    // property passed over now.
    int properties_ = 0;
    int propertiesBefore_ = 0;

    int Named() const { return passed_.size() + passedLate_.size(); }
};

// Keeps the first of the properties of that name among an element's attributes and
// elements; seen holds the names taken before (those of a packet's other descriptions).
void KeepFirstOfEach(XmpElement& element, QSet<QByteArray>& seen)
{
    const auto repeated = [&](const XmpElement::Name& name) {
        // The syntax's own attributes and the language's are no properties.
        if (name.namespaceUri == XmpElement::RdfNamespace || name.namespaceUri == XmpElement::XmlNamespace)
            return false;
        const QByteArray named = PropertyKey(name);
        if (seen.contains(named))
            return true;
        seen.insert(named);
        return false;
    };
    element.attributes.erase(std::remove_if(element.attributes.begin(), element.attributes.end(),
                                            [&](const XmpElement::Attribute& a) { return repeated(a.name); }),
                             element.attributes.end());
    element.children.erase(std::remove_if(element.children.begin(), element.children.end(),
                                          [&](const XmpElement& child) { return repeated(child.name); }),
                           element.children.end());
}

// The toolkit refuses a packet in which an element holds a property twice, and prints why
// on standard error; editors that write one again are read with the first of each, in a
// packet's descriptions together as the toolkit puts them together, and in every structure.
void KeepFirstOfEachProperty(XmpElement& element)
{
    // The tree's reading kept the first of each of the descriptions' properties (TreeBuilder)
    // as they came; an element of one property alone holds none twice.
    if (IsRdf(element, "RDF")) {
        for (XmpElement& description : element.children)
            for (XmpElement& property : description.children)
                KeepFirstOfEachProperty(property);
        return;
    }
    const bool items = IsRdf(element, "Bag") || IsRdf(element, "Seq") || IsRdf(element, "Alt");
    if (!items && element.attributes.size() + element.children.size() > 1) {
        QSet<QByteArray> seen;
        KeepFirstOfEach(element, seen);
    }
    for (XmpElement& child : element.children)
        KeepFirstOfEachProperty(child);
}

} // namespace

XmpTreeReader::Result XmpTreeReader::ReadWithinBounds(const QByteArray& text)
{
    const QByteArray input = AsUtf8(WithoutEndingNuls(text));
    Result refusal;
    refusal.refused = XmpBounds::Check(input);
    if (!refusal.refused.isEmpty())
        return refusal;
    // Handed as text, the reader reads the characters the first look saw, whatever encoding
    // a declaration names: as bytes, a declaration of UTF-7 made it read markup the look
    // took for character data ("+ADw-" is a '<'), nesting without bound.
    BoundedXmlReader reader(QString::fromUtf8(input), 2 * qint64(XmpBounds::MostBytes));
    Result read = ReadTree(reader, true);
    if (!read.read)
        return read;
    read.leftOut = XmpBounds::Summarised(read.leftOut);
    read.refused = XmpBounds::Check(read.root);
    if (read.refused.isEmpty())
        return read;
    refusal.refused = read.refused;
    return refusal;
}

// Qt's reader alone: the toolkit's text needs none of the bounded reader's checks, which
// cost a packet of the largest size a third of its reading time.
XmpTreeReader::Result XmpTreeReader::ReadOwn(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    return ReadTree(reader, false);
}

template <typename Reader>
XmpTreeReader::Result XmpTreeReader::ReadTree(Reader& reader, bool bounded)
{
    TreeBuilder tree(bounded);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            rootSeen = true;
            if (!tree.Start(reader))
                reader.raiseError();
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
    Result result;
    if (!tree.Refused().isEmpty() || reader.hasError() || !rootSeen) {
        result.refused =
            tree.Refused().isEmpty() ? QStringLiteral("its XMP metadata is not valid XMP") : tree.Refused();
        return result;
    }
    result.read = true;
    result.root = std::move(tree.Root());
    if (!bounded)
        return result;
    KeepFirstOfEachProperty(result.root);
    // Properties of the tree beyond the bounds go, for the rest to be held to them again:
    // named after those passed over alone and before those passed over later in the text.
    result.leftOut = tree.PassedOver() + XmpBounds::LeaveOutPropertiesBeyondBounds(result.root)
                     + tree.PassedPastItemsRead();
    if (tree.PassedOverMore() > 0)
        result.leftOut << XmpBounds::MoreProperties(tree.PassedOverMore());
    return result;
}
