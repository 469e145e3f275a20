#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "formats/xmp/XmpElement.h"

// Reads an XMP text into a tree of elements with the bounded XML reader, without the
// comments, processing instructions and white space between elements that the tree has no
// place for. Text from a photo is read only within XmpBounds: a first look at its bytes
// refuses what the XML reader itself would take long over, and the tree is held to the
// rest (properties per element, namespaces, the nodes each value makes), properties beyond
// the bounds on their own left out of it.
class XmpTreeReader
{
public:
    struct Result
    {
        // The text was well-formed XML within the bounds.
        bool read = false;
        XmpElement root;
        // Why the text was not read, as a phrase ("its XMP metadata nests more than 128
        // levels deep"); empty when it was.
        QString refused;
        // The properties left out of a text read, each as a phrase ("its XMP property ...").
        QStringList leftOut;
    };

    // Text from outside, held to XmpBounds. Bytes that are no UTF-8 are taken as the
    // toolkit takes them, as Windows-1252 characters, and NUL bytes ending the text (the
    // padding of a segment) are left out; an encoding its declaration names is not taken.
    static Result ReadWithinBounds(const QByteArray& text);
    // Text the toolkit wrote of a packet read within the bounds, which its own forms can
    // take past them.
    static Result ReadOwn(const QByteArray& text);

private:
    // Bounded, the tree is held to XmpBounds as it is built (properties beyond them passed
    // over and named in leftOut) and keeps the first of a repeated property.
    template <typename Reader>
    static Result ReadTree(Reader& reader, bool bounded);
};
