/*
 * Reads and writes the XMP inside a file through an exempi file handle, each member holding the
 * toolkit's lock for its whole call. What PutXmp hands over is written out when the handle is
 * closed, so a writer has to call Close and check its answer.
 */
#include "platform/XmpFile.h"

#include <QFile>
#include <exempi/xmp.h>
#include <new>

#include "platform/XmpPacket.h"
#include "platform/XmpToolkit.h"

namespace {

XmpFilePtr File(void* handle)
{
    return static_cast<XmpFilePtr>(handle);
}

XmpPtr Packet(const XmpPacket& packet)
{
    return static_cast<XmpPtr>(packet.Handle());
}

} // namespace

XmpFile::XmpFile()
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpToolkit::Initialize();
    handle_ = xmp_files_new();
    if (!handle_)
        throw std::bad_alloc();
}

XmpFile::~XmpFile()
{
    XmpLock lock(XmpToolkit::Mutex());
    // A close that fails here goes unreported; a handle never opened, or already closed, is only
    // freed.
    if (open_)
        xmp_files_close(File(handle_), XMP_CLOSE_NOOPTION);
    xmp_files_free(File(handle_));
}

bool XmpFile::Open(const QString& path, unsigned options)
{
    XmpLock lock(XmpToolkit::Mutex());
    open_ = xmp_files_open(File(handle_), QFile::encodeName(path).constData(),
                           static_cast<XmpOpenFileOptions>(options));
    return open_;
}

bool XmpFile::GetXmp(XmpPacket& packet) const
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_files_get_xmp(File(handle_), Packet(packet));
}

bool XmpFile::CanPutXmp(const XmpPacket& packet) const
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_files_can_put_xmp(File(handle_), Packet(packet));
}

bool XmpFile::PutXmp(const XmpPacket& packet)
{
    XmpLock lock(XmpToolkit::Mutex());
    return xmp_files_put_xmp(File(handle_), Packet(packet));
}

bool XmpFile::Close()
{
    XmpLock lock(XmpToolkit::Mutex());
    if (!open_)
        return false;
    // Cleared before the close, so that even after a failed one the destructor does not close the
    // handle again.
    open_ = false;
    return xmp_files_close(File(handle_), XMP_CLOSE_NOOPTION);
}
