/*
 * Serves bytes in order from a block that Refill loads through ReadAt, the one place where file
 * and memory differ. The block holds filled_ bytes from blockAt_ on and at_ is the next to hand
 * out, so at_ may not pass filled_. Next and SkipPast read through the block; Take uses up what is
 * left in it and fetches the rest straight into the caller's array. Cancelling and the limit are
 * reported by exceptions, the end of the bytes by false.
 */
#include "formats/jpegstream/ForwardByteReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "formats/codec/ImageCodecError.h"

namespace {

// A block no larger than the bytes: a TIFF's strips are read each by a reader of its own, and
// there may be thousands of small ones.
std::size_t BlockFor(qint64 size, std::size_t most)
{
    return static_cast<std::size_t>(std::clamp<qint64>(size, 1, static_cast<qint64>(most)));
}

} // namespace

ForwardByteReader::ForwardByteReader(int descriptor, qint64 begin, qint64 size, const std::atomic<bool>* cancel)
    : descriptor_(descriptor), begin_(begin), size_(size), cancel_(cancel), block_(BlockFor(size, BlockBytes))
{
}

ForwardByteReader::ForwardByteReader(const unsigned char* bytes, qint64 size, const std::atomic<bool>* cancel)
    : memory_(bytes), size_(size), cancel_(cancel), block_(BlockFor(size, BlockBytes))
{
}

void ForwardByteReader::SetLimit(qint64 limit, std::string why)
{
    limit_ = limit;
    beyondLimit_ = std::move(why);
}

bool ForwardByteReader::Take(qint64 count, QByteArray* bytes)
{
    // Nothing has moved yet when this fails, so reading still stands where it was.
    if (Offset() + count > size_)
        return false;
    LookAtLimit(Offset() + count);
    // Passing over needs no read: with 90 bytes buffered and 300 to skip, the block is used up and
    // MoveTo goes 210 further.
    if (!bytes) {
        const qint64 buffered = std::min<qint64>(count, static_cast<qint64>(filled_ - at_));
        at_ += static_cast<std::size_t>(buffered);
        if (buffered < count)
            MoveTo(Offset() + (count - buffered));
        return true;
    }
    bytes->resize(static_cast<int>(count));
    const auto buffered = static_cast<std::size_t>(std::min<qint64>(count, static_cast<qint64>(filled_ - at_)));
    std::memcpy(bytes->data(), block_.data() + at_, buffered);
    at_ += buffered;
    const qint64 rest = count - static_cast<qint64>(buffered);
    if (rest > 0) {
        LookAtCancel();
        if (ReadAt(bytes->data() + buffered, rest, Offset()) != rest)
            return false;
        MoveTo(Offset() + rest);
    }
    return true;
}

bool ForwardByteReader::SkipPast(unsigned char value, qint64& before)
{
    before = 0;
    for (;;) {
        if (at_ == filled_ && !Refill())
            return false;
        const auto* from = block_.data() + at_;
        const auto* found = static_cast<const unsigned char*>(std::memchr(from, value, filled_ - at_));
        if (found) {
            before += found - from;
            at_ += static_cast<std::size_t>(found - from) + 1;
            return true;
        }
        // 40 bytes left here without the value and a match at index 5 of the next block make
        // before 45.
        before += static_cast<qint64>(filled_ - at_);
        at_ = filled_;
    }
}

void ForwardByteReader::LookAtCancel() const
{
    if (cancel_ && cancel_->load(std::memory_order_relaxed))
        throw ImageCodecError(ImageCodecError::Kind::Cancelled, ECANCELED, "the decoding was cancelled");
}

void ForwardByteReader::LookAtLimit(qint64 reached) const
{
    if (reached > limit_)
        throw ImageCodecError(ImageCodecError::Kind::TooLarge, EFBIG, beyondLimit_);
}

void ForwardByteReader::MoveTo(qint64 offset)
{
    blockAt_ = offset;
    at_ = filled_ = 0;
}

bool ForwardByteReader::Refill()
{
    LookAtCancel();
    LookAtLimit(Offset());
    // Offset() is worked out before MoveTo clears at_, so the new block starts where the old one
    // was used up.
    MoveTo(Offset());
    const qint64 got = ReadAt(block_.data(), static_cast<qint64>(block_.size()), blockAt_);
    // A read error and the end of the bytes both leave the block empty, and the caller sees false
    // for either.
    filled_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    return filled_ > 0;
}

qint64 ForwardByteReader::ReadAt(void* into, qint64 count, qint64 offset) const
{
    count = std::min(count, size_ - offset);
    if (count <= 0)
        return 0;
    if (memory_) {
        std::memcpy(into, memory_ + offset, static_cast<std::size_t>(count));
        return count;
    }
    qint64 done = 0;
    // pread may return fewer bytes than asked, so it is repeated until count is reached, the file
    // ends or a read fails; bytes got before a failure are still returned.
    while (done < count) {
        const ssize_t got = ::pread(descriptor_, static_cast<unsigned char*>(into) + done,
                                    static_cast<std::size_t>(count - done), begin_ + offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}
