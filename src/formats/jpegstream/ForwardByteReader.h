#pragma once

#include <QByteArray>
#include <atomic>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

// Reads a run of bytes from its start forward through a block of its own: a range of a file
// read with pread (the descriptor's offset stays where it was), or bytes already in memory,
// which a reader hands on to a library once they are judged. The cancel flag is looked at
// before every read, and reading on past the limit set throws.
class ForwardByteReader
{
public:
    // size bytes of the file open at descriptor, from its byte begin on.
    ForwardByteReader(int descriptor, qint64 begin, qint64 size, const std::atomic<bool>* cancel);
    // size bytes at bytes, which must outlive the reader.
    ForwardByteReader(const unsigned char* bytes, qint64 size, const std::atomic<bool>* cancel);

    // The offset reading may not pass, and why, as a phrase, where it would: throws
    // ImageCodecError (TooLarge) with that phrase.
    void SetLimit(qint64 limit, std::string why);

    // False at the end of the bytes.
    bool Next(unsigned char& byte)
    {
        if (at_ == filled_ && !Refill())
            return false;
        byte = block_[at_++];
        return true;
    }

    // The next count bytes, into bytes or past them when bytes is null; false when the
    // bytes end first.
    bool Take(qint64 count, QByteArray* bytes);
    // Moves past the next byte of that value; before counts the bytes passed over on the
    // way. False at the end of the bytes.
    bool SkipPast(unsigned char value, qint64& before);

    // Where reading is, from the start of the bytes.
    qint64 Offset() const { return blockAt_ + static_cast<qint64>(at_); }
    qint64 Size() const { return size_; }

private:
    static constexpr std::size_t BlockBytes = 1 << 16;

    void LookAtCancel() const;
    void LookAtLimit(qint64 reached) const;
    void MoveTo(qint64 offset);
    bool Refill();
    // Up to count bytes at offset (from the start of the bytes) into into: fewer at their
    // end, -1 where the file cannot be read.
    qint64 ReadAt(void* into, qint64 count, qint64 offset) const;

    int descriptor_ = -1;
    qint64 begin_ = 0;
    const unsigned char* memory_ = nullptr;
    qint64 size_;
    const std::atomic<bool>* cancel_;
    qint64 limit_ = std::numeric_limits<qint64>::max();
    std::string beyondLimit_;
    std::vector<unsigned char> block_;
    qint64 blockAt_ = 0;
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
};
