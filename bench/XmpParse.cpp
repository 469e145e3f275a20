// Reading a photo's XMP packet as the loader does (the bounded reader, then the toolkit on
// the program's own text of it), for a packet of every shape that costs a reader most, each
// at the bounds of XmpBounds with room for what a save adds: siblings, attributes,
// namespaces, references, items (and a property of as many as the reader takes, left out),
// nesting and size; and copying a packet at the bounds and
// writing it into a JPEG's segments, as every save does. Each must stay well under half a
// second; a shape the bounds refuse is reported as an error.
#include "measuring/Measurement.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <functional>

#include "formats/photo/PhotoXmp.h"
#include "formats/xmp/XmpBounds.h"
#include "formats/xmp/XmpPacket.h"

namespace {

const QByteArray Namespace = "http://example.com/bench/";

// What the packet's frame takes of the items: three elements and four attributes.
constexpr int FrameItems = 7;

QByteArray Packet(const QByteArray& body, const QByteArray& descriptionAttributes = QByteArray())
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:t=\""
           + Namespace + "\"" + descriptionAttributes + ">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta>";
}

QByteArray Number(int value)
{
    return QByteArray::number(value);
}

// Structures, each with as many fields as one element may hold by name, as many as the
// items allow: every field is looked for among all those before it.
QByteArray Siblings()
{
    const int structures = (XmpBounds::MostItems - FrameItems) / (XmpBounds::MostSiblings + 2);
    QByteArray body;
    for (int s = 0; s < structures; ++s) {
        body += "<t:S" + Number(s) + " rdf:parseType=\"Resource\">";
        for (int f = 0; f < XmpBounds::MostSiblings; ++f)
            body += "<t:f" + Number(f) + ">v</t:f" + Number(f) + ">";
        body += "</t:S" + Number(s) + ">";
    }
    return Packet(body);
}

// Structures written as descriptions with every field an attribute, as many as one element
// may have.
QByteArray Attributes()
{
    const int structures = (XmpBounds::MostItems - FrameItems) / (XmpBounds::MostSiblings + 2);
    QByteArray body;
    for (int s = 0; s < structures; ++s) {
        body += "<t:A" + Number(s) + "><rdf:Description";
        for (int a = 0; a < XmpBounds::MostSiblings; ++a)
            body += " t:a" + Number(a) + "=\"v\"";
        body += "/></t:A" + Number(s) + ">";
    }
    return Packet(body);
}

QByteArray BenchNamespace(int number)
{
    return Namespace + "ns/" + Number(number) + "/";
}

// As many namespaces as a text may use, all declared again and again as many times as a
// text may declare them, every declaration in force for a list of items up to the bound:
// a reader looks each item's prefix up among them. The toolkit learns the namespaces
// first, a photo's allowance at a time, as in a program that has read many photos.
QByteArray Namespaces()
{
    for (int first = 0; first < XmpBounds::MostNamespaces; first += XmpNamespaceLedger::MostNewPerPhoto) {
        QByteArray learnt;
        for (int n = first; n < first + XmpNamespaceLedger::MostNewPerPhoto - 1; ++n)
            learnt += "<p:v xmlns:p=\"" + BenchNamespace(n) + "\">x</p:v>";
        XmpPacket(Packet(learnt));
    }
    // The frame's three namespaces besides, and the three more a save adds.
    const int used = XmpBounds::MostNamespaces - 6;
    const auto declarations = [used](int from, int count) {
        QByteArray declared;
        for (int d = from; d < from + count; ++d)
            declared += " xmlns:p" + Number(d) + "=\"" + BenchNamespace(d % used) + "\"";
        return declared;
    };
    // The description's own two attributes besides.
    const int onDescription = XmpBounds::MostAttributes - 2;
    // The frame declares three.
    const int onList = XmpBounds::MostNamespaceDeclarations - 3 - onDescription;
    QByteArray body;
    for (int n = 0; n < used; ++n)
        body += "<p" + Number(n) + ":v>x</p" + Number(n) + ":v>";
    body += "<t:L" + declarations(onDescription, onList) + "><rdf:Bag>";
    const int items = XmpBounds::MostItems - FrameItems - (XmpBounds::MostNamespaceDeclarations - 3) - used - 2;
    for (int i = 0; i < items; ++i)
        body += "<rdf:li>" + Number(i) + "</rdf:li>";
    return Packet(body + "</rdf:Bag></t:L>", declarations(0, onDescription));
}

// One value of references, each a node of its own to the toolkit.
QByteArray References()
{
    const int references = XmpBounds::MostItems - FrameItems - 1;
    return Packet("<t:V>" + QByteArray("&amp;&lt;&#x26;").repeated(references / 3) + "</t:V>");
}

QByteArray Items()
{
    QByteArray body = "<t:L><rdf:Seq>";
    for (int i = 0; i < XmpBounds::MostItems - FrameItems - 2; ++i)
        body += "<rdf:li>" + Number(i) + "</rdf:li>";
    return Packet(body + "</rdf:Seq></t:L>");
}

// A list of as many items as the reader takes of a text, beside a value: the list is left
// out alone, and the value kept.
QByteArray ItemsRead()
{
    QByteArray body = "<t:V>kept</t:V><t:L><rdf:Seq>";
    for (int i = 0; i < XmpBounds::MostItemsRead - FrameItems - 4; ++i)
        body += "<rdf:li>" + Number(i) + "</rdf:li>";
    return Packet(body + "</rdf:Seq></t:L>");
}

// Structures nested as deep as a text may nest, as many as the items allow.
QByteArray Nesting()
{
    const int levels = XmpBounds::MostDepth - 4;
    const int towers = (XmpBounds::MostItems - FrameItems) / (2 * levels + 1);
    QByteArray body;
    for (int t = 0; t < towers; ++t) {
        body += "<t:D" + Number(t) + " rdf:parseType=\"Resource\">";
        body += QByteArray("<t:D rdf:parseType=\"Resource\">").repeated(levels - 1) + "<t:Leaf>x</t:Leaf>";
        body += QByteArray("</t:D>").repeated(levels - 1) + "</t:D" + Number(t) + ">";
    }
    return Packet(body);
}

// One value as large as a text may be, with room for the wrapper and what a save adds.
QByteArray Size()
{
    constexpr int room = 1024;
    const QByteArray frame = Packet("<t:V></t:V>");
    return Packet("<t:V>" + QByteArray(XmpBounds::MostBytes - frame.size() - room, 'a') + "</t:V>");
}

// Read as the loader reads a file's packet (a TIFF's, found by its wrapper); leftOut begins
// what it must say it left out.
void Parse(benchmark::State& state, const std::function<QByteArray()>& make, const QString& leftOut = QString())
{
    const QByteArray text = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + make()
                            + "<?xpacket end=\"w\"?>";
    QTemporaryFile file;
    if (!file.open() || file.write(text) != text.size() || !file.flush()) {
        state.SkipWithError("cannot write the packet's file");
        return;
    }
    for (auto _ : state) {
        const PhotoXmp read = PhotoXmp::Read(file.handle());
        if (read.refused.isEmpty() != leftOut.isEmpty() || !read.refused.startsWith(leftOut)) {
            state.SkipWithError(read.refused.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(read.packet.IsEmpty());
    }
    state.counters["bytes"] = text.size();
}

// What a save does with a packet read at the bound on items: a copy to stamp, and the
// segments of a JPEG.
void CopyAndWriteIntoJpeg(benchmark::State& state)
{
    const XmpPacket read(Items());
    for (auto _ : state) {
        XmpPacket copy = read;
        copy.SetInt(XmpPacket::TiffNamespace, "Orientation", 1);
        benchmark::DoNotOptimize(PhotoXmp::JpegPayloads(std::move(copy)).size());
    }
}

} // namespace

MEASURE_CAPTURE(Parse, Siblings, Siblings)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE_CAPTURE(Parse, Attributes, Attributes)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE_CAPTURE(Parse, Namespaces, Namespaces)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE_CAPTURE(Parse, References, References)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE_CAPTURE(Parse, Items, Items)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE_CAPTURE(Parse, ItemsRead, ItemsRead, QStringLiteral("its XMP property t:L, of "))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
MEASURE_CAPTURE(Parse, Nesting, Nesting)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE_CAPTURE(Parse, Size, Size)->Unit(benchmark::kMillisecond)->UseRealTime();
MEASURE(CopyAndWriteIntoJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

MEASUREMENTS_MAIN()
