#pragma once

#include <QByteArray>
#include <QString>

// A document too large to hold in memory: a head, one piece repeated count times and a
// tail. Written to a file (or sent by FakeHttpServer) a slice at a time, so a test can
// hand a reader hundreds of megabytes while itself staying small.
struct RepeatedDocument
{
    QByteArray head;
    QByteArray piece;
    qint64 count = 0;
    QByteArray tail;

    qint64 Size() const { return head.size() + piece.size() * count + tail.size(); }
    // The bytes from offset on, at most about maximumBytes of them (whole pieces); empty
    // at the end.
    QByteArray Slice(qint64 offset, qint64 maximumBytes) const;
    // Writes the document to path (replacing a file there); false when that fails.
    bool WriteFile(const QString& path) const;
};
