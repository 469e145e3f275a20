#pragma once

#include <QString>
#include <cstdint>

// The role a directory under a photo's first one plainly has, heard from its entries one by
// one: the one more of its entries say than any other (a stray tag of another role does not
// make a directory lose its own). Entries that point at a directory, and tags of no role
// (padding, a maker's or a later standard's numbers), say nothing; a directory whose tags
// say nothing or are split evenly is then read in the role of the entry that led to it.
// Picture is a first or thumbnail directory's, which has none of the roles.
class DirectoryRole
{
public:
    enum class Kind { Exif, Gps, Interoperability, Picture, Unsaid };

    static Kind OfEntry(std::uint16_t tag, std::uint16_t type, std::uint64_t count);
    // Whether an entry's value is the place of a directory.
    static bool PointsAtADirectory(std::uint16_t tag, std::uint16_t type);
    // Whether an entry heard in a directory read in that role (one under the first) belongs
    // to another: its tag says a role (entry, from OfEntry), and not that one.
    static bool BelongsElsewhere(std::uint16_t tag, Kind entry, Kind directory);

    // What a copy says it left out: a directory an entry of that role leads to, read in no
    // role; count entries of a role found in a directory of another, carried in none.
    static QString UncarriedDirectory(Kind entry);
    static QString Misplaced(int count, Kind entries, Kind directory);

    void Hear(std::uint16_t tag, std::uint16_t type, std::uint64_t count);
    Kind Said() const;

private:
    // How many entries said each role, in the order of Kind up to Unsaid.
    int heard_[int(Kind::Unsaid)] = {};
};
