#pragma once

#include <QByteArray>
#include <mutex>

#include "formats/xmp/XmpLock.h"

// The XMP toolkit is not safe to enter from two threads at once, and textures read their
// metadata on pool threads while photos load on the GUI thread. Every call into it goes
// through this class and XmpFile, which hold this one process-wide lock for the call.
// The toolkit only ever parses text the program wrote (XmpPacket): its parser's time and
// memory grow faster than the text, and its namespace table is the process's for good.
class XmpToolkit
{
public:
    // Recursive, so that a whole read or write may hold it around the single calls.
    static std::recursive_mutex& Mutex();
    // Starts the toolkit once (until Restart); false when it cannot start.
    static bool Initialize();
    // Shuts the toolkit down and starts it afresh, which empties its namespace table, when
    // nothing of it lives (no XmpFile); false, with the toolkit as it was, when something
    // does or it cannot start again. The caller holds the lock.
    static bool Restart();
    // An XmpFile's handle lives from FileMade to FileFreed: the toolkit is not restarted
    // beneath it.
    static void FileMade();
    static void FileFreed();
    // The toolkit's error code of the last failed call on this thread; 0 for none.
    static int LastError();

    // The toolkit's own serialisation (without the packet wrapper) of the packet it parses
    // from text; false when the text is no XMP to the toolkit. Every namespace the text
    // declares joins the toolkit's table.
    static bool Normalise(const QByteArray& text, QByteArray& normalised);
    // How many texts the toolkit has parsed in this process.
    static long long Parses();

    // The prefix the toolkit's table gives to a namespace address; empty when the address
    // is not in it.
    static QByteArray RegisteredPrefix(const QByteArray& namespaceUri);
    // Whether the toolkit's table gives the prefix to some address.
    static bool IsRegisteredPrefix(const QByteArray& prefix);
};
