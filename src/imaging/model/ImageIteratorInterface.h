#pragma once

#include "imaging/model/IntRect.h"

class ProgressUpdateSink;

// The walk every image iterator offers. Concrete iterators are final, so loops that use
// them by their own type pay no virtual call per pixel. IsConst tells the read-only
// iterators' interface from the writable ones'.
template <typename T, bool IsConst>
class ImageIteratorInterface
{
public:
    virtual ~ImageIteratorInterface() = default;
    // Walks the whole image. Pass no sink and the range 0 to 1 for no progress.
    virtual void Start(ProgressUpdateSink* sink, double progressStart, double progressEnd) = 0;
    // Walks rect, which must lie inside the image; an empty rect leaves the iterator invalid.
    virtual void StartInRect(const IntRect& rect, ProgressUpdateSink* sink, double progressStart,
                             double progressEnd) = 0;
    virtual void Advance() = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsAtLineStart() const = 0;
};
