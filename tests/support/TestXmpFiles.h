#pragma once

#include <QByteArray>

// XMP texts and JPEGs that carry them as the format's convention does (a standard packet
// in an APP1 segment, the rest in extended chunks), written here byte by byte rather than
// by the program's own writer. Properties live in the namespace TestXmpNamespace, prefix "t".
constexpr const char* TestXmpNamespace = "http://example.com/ombrel-test/";

// A packet whose description holds body (elements in the "t", "tiff" and "xmp" prefixes),
// with prologue (a comment, say) before that description.
QByteArray TestXmpPacket(const QByteArray& body, const QByteArray& prologue = QByteArray());
// A property t:Deep holding a structure nested levels deep.
QByteArray NestedTestXmpBody(int levels);
// A property t:Many holding a bag of items.
QByteArray ManyItemsTestXmpBody(int items);
// part written count times, each '#' in it the number of its repetition (from 0): many
// properties, attributes or declarations, each of its own name.
QByteArray RepeatedTestXmp(int count, const QByteArray& part);

// The JPEG with XMP segments after its start: a standard packet of standardBody, and when
// extendedBody is not empty, an extended packet of it in chunks of chunkBytes, named by
// the standard packet. Chunks listed in dropChunks (by index) are left out.
QByteArray WithTestXmp(const QByteArray& jpeg, const QByteArray& standardBody, const QByteArray& extendedBody,
                       int chunkBytes = 65000, int dropChunk = -1);
// The same with the extended packet's whole text given.
QByteArray WithTestXmpText(const QByteArray& jpeg, const QByteArray& standardBody, const QByteArray& extendedText,
                           int chunkBytes = 65000, int dropChunk = -1);
