#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "formats/xmp/XmpElement.h"

// What an XMP text from a photo may hold for the program to read it (XmpTreeReader) and
// hand the toolkit its own text of it. The toolkit's parser descends one call per level of
// nesting, so a deep enough packet ends the process with a stack overflow; it looks for
// every property among its siblings, so its time grows with the square of their number;
// it starts a new node of a value at each reference and each line break, a few hundred bytes
// each; and it keeps every namespace address it meets for the rest of
// the process. The bounds lie far above the XMP that cameras and editors write: a few
// levels of nesting (an editor's region or mask lists reach about 15), some thousands of
// elements (an editor's full history), some hundreds of properties on one description (an
// editor's development settings), a few dozen namespaces, a few megabytes (a depth map
// stored as text in extended XMP). Within all of them the toolkit parses the program's
// text of a packet in well under half a second (bench_XmpParse shows each at its bound).
// The bounds on a packet's items hold per property where they can: a property that holds
// more than the packet may (an editor's list of a document's ancestors grows without end)
// is left out alone, and the rest of the packet taken, and so in every bound but those
// that guard the reading of the text itself (its size, attributes and declarations, and
// the nesting and items of what lies outside any property), which hold for the whole
// text. What the
// program's own text of a packet uses and what a save sets in it (the packet's frame, the
// creator tool, the orientation, the note that names an extended packet) counts against
// none of them, so that a packet read within them is saved and read back whole.
class XmpBounds
{
public:
    static constexpr int MostBytes = 16 * 1024 * 1024;
    // The levels a property nests, itself the first: the packet's frame above it (its root,
    // RDF and description, FrameDepth levels) is not counted.
    static constexpr int MostDepth = 128;
    static constexpr int FrameDepth = 3;
    // Elements, attributes, and the references and line breaks in values: each becomes a
    // node of the toolkit's tree.
    static constexpr int MostItems = 50'000;
    // The items the reader builds a tree of from a text from a photo, of which properties
    // beyond MostItems are then left out: the longest lists editors write (a document's
    // ancestors, about 60 bytes an item, reach some tens of thousands) several times over,
    // their tree taking some tens of megabytes for that moment. Properties past it, and
    // any of more than MostItems on its own, are only counted as the reader passes them.
    static constexpr int MostItemsRead = 200'000;
    // The properties (elements and attributes) one element holds by name, those of all the
    // descriptions of a packet counted together (but those a save sets): the toolkit looks
    // among them for each one it adds. Array items are added without a look and count as
    // items only.
    static constexpr int MostSiblings = 1'000;
    // On one element, its namespace declarations not counted (they have their own bound);
    // XML readers, Qt's among them, compare each with those before it. The toolkit writes a
    // packet's simple properties as attributes of one description, so the bound admits all
    // a packet may hold, the few a save sets (SetBySave) and the syntax's own (rdf:about,
    // xml:lang): the program's own copy of a packet is read back whole.
    static constexpr int SetBySave = 3;
    static constexpr int MostAttributes = MostSiblings + SetBySave + 4;
    // Declarations in the whole text: a reader looks a prefix up among all in force.
    static constexpr int MostNamespaceDeclarations = 2'000;
    // Different namespace addresses the text's names use, but those of the program's own
    // text of a packet and of what a save sets.
    static constexpr int MostNamespaces = 256;
    // The bytes of one namespace address. Addresses are short names of a vocabulary (under a
    // hundred bytes), and the toolkit keeps every new one for the rest of the process:
    // addresses of 240 KB, 63 in each of 32 photos, held 1.4 GB for good.
    static constexpr int LongestNamespace = 1'000;

    // Empty when a first look at the bytes finds the text within the bounds on its size,
    // attributes and namespace declarations, else why it does not, in a phrase the user can
    // read. Text holding a document type
    // declaration is refused too: XMP has none, and its entities can multiply the text the
    // parser builds, and so is text in UTF-16 or UTF-32, which XMP in a photo never is and
    // which this look cannot read. Linear in the text: what an XML reader would need longer
    // for is refused before one sees it. Whether the text is well-formed XMP, and the
    // bounds that need its names or hold per property, are the reader's to find out.
    static QString Check(const QByteArray& text);
    // The same for the tree of a text, with the bounds that need its names: the properties
    // of each element, the namespaces, and the items counted as the program writes the
    // tree (with each reference and line break in a value).
    static QString Check(const XmpElement& document);
    // Why a text of that many bytes lies beyond the bounds; empty when it does not.
    static QString CheckSize(qint64 bytes);

    // Leaves out of a document read from a photo the properties of its descriptions (their
    // elements, and their attributes in the compact form) that lie beyond the bounds,
    // so that the rest can be taken: in the text's order each that names a namespace
    // address longer than LongestNamespace, or takes the packet past MostNamespaces or
    // MostSiblings, or holds an element of more than MostSiblings properties; then the
    // largest while the document holds more than MostItems items with room more (what a
    // save adds). Answers why, a phrase each ("its
    // XMP property photoshop:DocumentAncestors, of 60,002 elements, ..."), all of them:
    // Summarised shortens them for a line.
    static QStringList LeaveOutPropertiesBeyondBounds(XmpElement& document, int room = 0);
    // The same for a packet's properties, which its document holds with otherItems more.
    static QStringList LeaveOutPropertiesBeyondBounds(std::vector<XmpElement>& properties, int otherItems);
    // Leaves out of a document, in its order, each property for which refuse answers why
    // (the end of a phrase, "which ..."), handed the namespaces the property uses that
    // neither the packet's frame nor a property kept before it uses; answers why, a phrase
    // each.
    using Refusal = std::function<QString(const std::vector<QByteArray>& newNamespaces)>;
    // The namespaces a document's names use outside its descriptions' properties (its
    // frame, typed nodes, the attributes of its RDF element): no property can go without
    // them, so they are the whole packet's.
    static QSet<QByteArray> FrameNamespaces(XmpElement& document);
    static QStringList LeaveOutPropertiesRefused(XmpElement& document, const Refusal& refuse);
    // The items of an element and all inside it, as Check counts them.
    static int ItemsOf(const XmpElement& element);
    // The items an element adds on its own: itself, its attributes and the nodes of their
    // values, and those of its text (given apart, as a reader may not have kept it).
    static int OwnItemsOf(const XmpElement& element, const QByteArray& text);
    static int TextItemsOf(const QByteArray& text);

    // Why a property is left out, as a phrase.
    static QString OfTooManyItems(const XmpElement::Name& property, int items);
    static QString NestsTooDeep(const XmpElement::Name& property);
    // Why a property the reader passed over, only counted, once the tree held MostItemsRead
    // is left out, given the properties the tree held before it.
    static QString PastTheItemsRead(const XmpElement::Name& property, int propertiesBefore);
    // The properties a save sets in every packet (the creator tool, the orientation, the note
    // that names an extended packet): a photo's own, if it has them, are replaced.
    static bool IsSetBySave(const XmpElement::Name& name);
    // The phrases, past a few only counted: the names would fill the line that tells them.
    // Phrases of MoreProperties among them add their count.
    static QStringList Summarised(const QStringList& why);
    // The phrase that counts properties left out unnamed.
    static QString MoreProperties(int count);

    // Why a text is refused whole for its items, as a phrase.
    static QString TooManyItems(int bound = MostItems);
};
