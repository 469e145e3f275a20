/*
 * Builds XMP packets and inserts them into a JPEG as APP1 segments straight after its two-byte
 * start marker. TestXmpPacket wraps a body in the packet's XML, without escaping or checking it.
 * WithTestXmp makes one standard segment of that, or with an extended body hands the wrapped text
 * to WithTestXmpText, which ties the chunks to the standard packet by an MD5 digest.
 */
#include "support/TestXmpFiles.h"

#include <QCryptographicHash>

namespace {

QByteArray Segment(const QByteArray& payload)
{
    // The length counts its own two bytes but not the marker: a payload of 300 bytes gives 302,
    // stored as 01 2E. Payloads may have at most 65533 bytes.
    const int length = payload.size() + 2;
    return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

QByteArray BigEndian(quint32 value)
{
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((value >> shift) & 0xFF);
    return bytes;
}

} // namespace

QByteArray TestXmpPacket(const QByteArray& body, const QByteArray& prologue)
{
    return QByteArray("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">")
           + prologue
           + "<rdf:Description rdf:about=\"\" "
             "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
             "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\" xmlns:t=\""
           + TestXmpNamespace + "\">" + body + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

QByteArray NestedTestXmpBody(int levels)
{
    return QByteArray("<t:Deep rdf:parseType=\"Resource\">").repeated(levels) + "<t:Leaf>bottom</t:Leaf>"
           + QByteArray("</t:Deep>").repeated(levels);
}

QByteArray ManyItemsTestXmpBody(int items)
{
    QByteArray body = "<t:Many><rdf:Bag>";
    // 17 bytes of tags and up to 7 digits an item, and room for the outer tags.
    body.reserve(items * 24 + 64);
    for (int i = 0; i < items; ++i)
        body += "<rdf:li>" + QByteArray::number(i) + "</rdf:li>";
    return body + "</rdf:Bag></t:Many>";
}

QByteArray RepeatedTestXmp(int count, const QByteArray& part)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray(part).replace('#', QByteArray::number(i));
    return text;
}

QByteArray WithTestXmp(const QByteArray& jpeg, const QByteArray& standardBody, const QByteArray& extendedBody,
                       int chunkBytes, int dropChunk)
{
    // The 29 bytes take in the literal's closing zero, which ends the segment's signature.
    if (extendedBody.isEmpty())
        return jpeg.left(2) + Segment(QByteArray("http://ns.adobe.com/xap/1.0/", 29) + TestXmpPacket(standardBody))
               + jpeg.mid(2);
    return WithTestXmpText(jpeg, standardBody, TestXmpPacket(extendedBody), chunkBytes, dropChunk);
}

QByteArray WithTestXmpText(const QByteArray& jpeg, const QByteArray& standardBody, const QByteArray& extended,
                           int chunkBytes, int dropChunk)
{
    const QByteArray digest = QCryptographicHash::hash(extended, QCryptographicHash::Md5).toHex().toUpper();
    QByteArray segments = Segment(QByteArray("http://ns.adobe.com/xap/1.0/", 29)
                                  + TestXmpPacket("<xmpNote:HasExtendedXMP>" + digest + "</xmpNote:HasExtendedXMP>"
                                                  + standardBody));
    // A dropped chunk still advances index and offset, so the others keep their true places around
    // the gap. Each chunk has 75 bytes before its text: signature 35, digest 32, total size 4,
    // offset 4. chunkBytes must be above 0, and at most 65458 to fit a segment.
    for (int offset = 0, index = 0; offset < extended.size(); offset += chunkBytes, ++index) {
        if (index == dropChunk)
            continue;
        segments += Segment(QByteArray("http://ns.adobe.com/xmp/extension/", 35) + digest
                            + BigEndian(quint32(extended.size())) + BigEndian(quint32(offset))
                            + extended.mid(offset, chunkBytes));
    }
    return jpeg.left(2) + segments + jpeg.mid(2);
}
