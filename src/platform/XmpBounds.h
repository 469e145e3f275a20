#pragma once

#include <QByteArray>
#include <QString>

// What the XMP toolkit is given to parse. Its parser descends one call per level of
// nesting, so a deep enough packet ends the process with a stack overflow, and its time
// and memory grow faster than the number of elements. The bounds lie far above the XMP
// that cameras and editors write: a few levels of nesting (an editor's region or mask
// lists reach about 15), some thousands of elements (an editor's full history), a few
// megabytes (a depth map stored as text in extended XMP); the toolkit parses what lies
// within them in well under a second (50,000 elements take it about 0.6 s).
class XmpBounds
{
public:
    static constexpr int MostBytes = 16 * 1024 * 1024;
    static constexpr int MostDepth = 128;
    // Elements and attributes together: each becomes a node of the toolkit's tree.
    static constexpr int MostItems = 50'000;

    // Empty when the text lies within the bounds, else why it does not, in a phrase the
    // user can read. Text holding a document type declaration is refused too: XMP has none,
    // and its entities can multiply the text the parser builds, and so is text in UTF-16 or
    // UTF-32, which XMP in a photo never is and which the bounds cannot read. Only looks at the text:
    // whether it is well-formed XMP is for the toolkit to find out.
    static QString Check(const QByteArray& text);
};
