#pragma once

#include <QString>

class XmpPacket;

// A file opened by the XMP toolkit, which finds the packet through its smart handlers or
// by scanning: only ever a file the program wrote (a packet is put as the program's own
// text of it). Writes happen at Close; a file still open on destruction is closed
// without writing.
class XmpFile
{
public:
    // The toolkit's open options.
    enum OpenOption : unsigned {
        ForReading = 0x1,
        ForUpdate = 0x2,
        UseSmartHandler = 0x20,
        UsePacketScanning = 0x40,
    };

    XmpFile();
    ~XmpFile();
    XmpFile(const XmpFile&) = delete;
    XmpFile& operator=(const XmpFile&) = delete;

    // The toolkit works out the file's format itself.
    bool Open(const QString& path, unsigned options);
    // Replaces the packet's contents with the file's XMP, read as any text from outside;
    // false, leaving the packet alone, when the file holds none.
    bool GetXmp(XmpPacket& packet) const;
    bool CanPutXmp(const XmpPacket& packet) const;
    bool PutXmp(const XmpPacket& packet);
    // Writes what was put (when opened for update) and closes.
    bool Close();

private:
    void* handle_;
    bool open_ = false;
};
