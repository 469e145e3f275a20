/*
 * Wraps one toolkit file handle, from its making in the constructor to its freeing in the
 * destructor. Each public call takes the toolkit's lock first. XMP crosses in both directions as
 * text: GetXmp has the toolkit serialise what it found and gives that to XmpPacket::Parse, while
 * CanPutXmp and PutXmp hand over the packet's own serialised text.
 */
#include "formats/xmp/XmpFile.h"

#include <QFile>
#include <exempi/xmp.h>
#include <new>

#include "formats/xmp/XmpPacket.h"
#include "formats/xmp/XmpString.h"
#include "formats/xmp/XmpToolkit.h"

namespace {

XmpFilePtr File(void* handle)
{
    return static_cast<XmpFilePtr>(handle);
}

} // namespace

// The file is counted only once its handle exists: a constructor that throws runs no destructor,
// so a count made earlier would stay up and keep XmpToolkit::Restart refusing.
XmpFile::XmpFile()
{
    XmpLock lock(XmpToolkit::Mutex());
    XmpToolkit::Initialize();
    handle_ = xmp_files_new();
    if (!handle_)
        throw std::bad_alloc();
    XmpToolkit::FileMade();
}

XmpFile::~XmpFile()
{
    XmpLock lock(XmpToolkit::Mutex());
    if (open_)
        xmp_files_close(File(handle_), XMP_CLOSE_NOOPTION);
    xmp_files_free(File(handle_));
    XmpToolkit::FileFreed();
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
    // The handler's packet, with what it takes from the file's own tags.
    XmpPtr read = xmp_new_empty();
    if (!read)
        throw std::bad_alloc();
    XmpString text;
    const bool found = xmp_files_get_xmp(File(handle_), read)
                       && xmp_serialize(read, text.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
    // The toolkit's packet has been turned into text by now, so it can go before Parse builds the
    // program's own tree.
    xmp_free(read);
    if (found)
        packet.Parse(text.bytes());
    return found;
}

bool XmpFile::CanPutXmp(const XmpPacket& packet) const
{
    XmpLock lock(XmpToolkit::Mutex());
    const QByteArray text = packet.Serialise();
    return xmp_files_can_put_xmp_cstr(File(handle_), text.constData(), static_cast<size_t>(text.size()));
}

bool XmpFile::PutXmp(const XmpPacket& packet)
{
    XmpLock lock(XmpToolkit::Mutex());
    const QByteArray text = packet.Serialise();
    return xmp_files_put_xmp_cstr(File(handle_), text.constData(), static_cast<size_t>(text.size()));
}

bool XmpFile::Close()
{
    XmpLock lock(XmpToolkit::Mutex());
    if (!open_)
        return false;
    // Cleared whatever the toolkit answers, so that the destructor does not close the file a
    // second time.
    open_ = false;
    return xmp_files_close(File(handle_), XMP_CLOSE_NOOPTION);
}
