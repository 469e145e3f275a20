#pragma once

#include <QByteArray>
#include <QString>

// A photo's Exif block (an APP1 payload starting "Exif\0\0") read within its own bytes,
// as a saved copy carries it: an entry of a type no reader knows, whose values lie past the
// block's end, or that leads to a directory that does not fit, overlaps one read before or
// comes round again is left out of its directory, as is one whose values lie over the
// header or a directory (a saved copy writes some values anew), and a link to a next
// directory of that kind is cut; a block whose first directory does not fit is left out whole. An
// Exif and a GPS entry that each lead to the other's directory are turned round, and the one
// of them that leads to the other's directory where the photo has no entry of that role is
// made that role's. A directory read in a role keeps the entries of that role (and those of
// none): others found in it are left out, as is an entry leading to a directory whose tags
// plainly say another role, and both are named. Every other
// byte stays where it was: maker notes hold offsets into the block that moving anything
// would break. What is left out is said, as the other metadata a photo loses is.
class ValidExif
{
public:
    static ValidExif From(const QByteArray& block);

    // The block with what is broken left out; empty when none of it could be kept.
    QByteArray block;
    // Why part or all of it was left out, as a phrase ("its Exif metadata has 2 broken
    // entries"); empty when nothing was.
    QString leftOut;
};
