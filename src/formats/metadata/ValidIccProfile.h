#pragma once

#include <QByteArray>
#include <QString>

// A photo's ICC profile read within its own bytes before the colour engine builds a
// transform from it or a saved copy carries it: its header must give the profile's size
// within the bytes there are and the profile's signature, its tag table and every tag must
// lie inside that size, and every lookup table (the 8- and 16-bit tables and the A-to-B and
// B-to-A tables) and every tabulated curve must hold the grid and entries it declares. The
// colour engine allocates a table's grid from its declared dimensions before reading a byte
// of it: a profile of 420 bytes declaring a grid of 255 points a side with 15 outputs made
// it take 490 MB. A profile that fails is left out whole, and that is said, as the other
// metadata a photo loses is; one that passes is kept byte for byte up to the size it
// declares.
class ValidIccProfile
{
public:
    static ValidIccProfile From(const QByteArray& bytes);

    // The profile, without bytes past the size it declares; empty when there is none or it
    // was left out.
    QByteArray profile;
    // Why it was left out, as a phrase ("its ICC profile is broken"); empty when it was not.
    QString leftOut;
};
