#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <vector>

// XMP in a JPEG file, as the format's convention stores it: the standard packet in an APP1
// segment of its own, and what does not fit one segment in extended chunks, APP1 segments
// that each name the digest of the whole extended packet, its length and the chunk's place
// in it. The standard packet names the digest of the extended one it goes with.
class JpegXmp
{
public:
    // The namespace and property by which the standard packet names its extended packet.
    static constexpr const char* NoteNamespace = "http://ns.adobe.com/xmp/note/";
    static constexpr const char* HasExtendedXmp = "HasExtendedXMP";

    // Takes an APP1 payload, in file order: the standard packet (the first one; a later one
    // is only noted), an extended chunk (of at most XmpBounds::MostBytes in all), or
    // nothing for any other.
    void Keep(const QByteArray& payload);

    // Whether an APP1 payload begins as a standard packet or an extended chunk does.
    static bool StartsAsPacket(const QByteArray& payload);

    // The extended packet of that digest put together from its chunks; empty, with the
    // reason in refused, when it is missing, incomplete or larger than XmpBounds::MostBytes.
    QByteArray Extended(const QByteArray& digest, QString& refused) const;
    // Whether the file holds extended chunks of another digest than that one (the one the
    // standard packet names; empty when it names none), which no reader puts together.
    bool HoldsChunksApartFrom(const QByteArray& digest) const;

    // The APP1 payloads that carry standard (a packet of at most MostStandardBytes) and,
    // unless it is empty, extended, whose digest the standard packet must name.
    static QList<QByteArray> Payloads(const QByteArray& standard, const QByteArray& extended);
    // The digest an extended packet is named by: 32 upper-case hexadecimal digits.
    static QByteArray Digest(const QByteArray& extended);
    static constexpr int MostStandardBytes = 0xFFFF - 2 - 29;
    static constexpr int DigestLength = 32;

    QByteArray standard;
    // The file holds standard packets after the first, which no reader takes.
    bool laterStandardPackets = false;

private:
    struct Chunk
    {
        quint32 offset;
        QByteArray data;
    };
    struct ExtendedChunks
    {
        quint32 length = 0;
        std::vector<Chunk> chunks;
    };
    QHash<QByteArray, ExtendedChunks> extended_;
    qint64 extendedBytes_ = 0;
    // Chunks were left out because all of them together passed the bound.
    bool extendedCut_ = false;
};
