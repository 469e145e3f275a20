#include "platform/WriteFileAtomically.h"

#include <QFile>
#include <system_error>

#include "platform/AtomicFileReplacement.h"

// One unbuffered write, so that a short write is seen here: a buffered one would fail only
// in the final flush, unnoticed by whoever then moves the file into place.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes)
{
    try {
        AtomicFileReplacement replacement(path, AtomicFileReplacement::LinkAtTarget::Follow);
        // Through the descriptor that made the file: its name may by now be another's.
        QFile file;
        if (!file.open(replacement.Descriptor(), QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
            || file.write(bytes) != bytes.size())
            return false;
        file.close();
        if (file.error() != QFileDevice::NoError)
            return false;
        replacement.Commit();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}
