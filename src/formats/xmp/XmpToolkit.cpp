#include "formats/xmp/XmpToolkit.h"

#include <exempi/xmp.h>
#include <new>

#include "formats/xmp/XmpString.h"

namespace {

long long parses = 0;
// Guarded by the lock.
bool started = false;
int filesAlive = 0;

} // namespace

std::recursive_mutex& XmpToolkit::Mutex()
{
    // Never destroyed: work still running on other threads as the program ends uses it.
    static std::recursive_mutex* const mutex = new std::recursive_mutex;
    return *mutex;
}

bool XmpToolkit::Initialize()
{
    XmpLock lock(Mutex());
    // The toolkit counts its starts: one start is shut down by one Restart.
    if (!started)
        started = xmp_init();
    return started;
}

bool XmpToolkit::Restart()
{
    XmpLock lock(Mutex());
    if (filesAlive > 0)
        return false;
    if (started) {
        xmp_terminate();
        started = false;
    }
    return Initialize();
}

void XmpToolkit::FileMade()
{
    XmpLock lock(Mutex());
    ++filesAlive;
}

void XmpToolkit::FileFreed()
{
    XmpLock lock(Mutex());
    --filesAlive;
}

int XmpToolkit::LastError()
{
    return xmp_get_error();
}

bool XmpToolkit::Normalise(const QByteArray& text, QByteArray& normalised)
{
    XmpLock lock(Mutex());
    if (!Initialize())
        return false;
    XmpPtr packet = xmp_new_empty();
    if (!packet)
        throw std::bad_alloc();
    ++parses;
    const bool parsed = xmp_parse(packet, text.constData(), static_cast<size_t>(text.size()));
    XmpString serialised;
    const bool written = parsed && xmp_serialize(packet, serialised.get(), XMP_SERIAL_OMITPACKETWRAPPER, 0);
    xmp_free(packet);
    if (written)
        normalised = serialised.bytes();
    return written;
}

long long XmpToolkit::Parses()
{
    XmpLock lock(Mutex());
    return parses;
}

QByteArray XmpToolkit::RegisteredPrefix(const QByteArray& namespaceUri)
{
    XmpLock lock(Mutex());
    XmpString prefix;
    if (!Initialize() || !xmp_namespace_prefix(namespaceUri.constData(), prefix.get()))
        return QByteArray();
    // The toolkit answers with the colon that joins a prefix to a name.
    QByteArray bytes = prefix.bytes();
    if (bytes.endsWith(':'))
        bytes.chop(1);
    return bytes;
}

bool XmpToolkit::IsRegisteredPrefix(const QByteArray& prefix)
{
    XmpLock lock(Mutex());
    XmpString namespaceUri;
    // The toolkit keeps its prefixes with their colon.
    return Initialize() && xmp_prefix_namespace_uri((prefix + ':').constData(), namespaceUri.get());
}
