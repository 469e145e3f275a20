#pragma once

#include <QFile>
#include <sys/resource.h>

// While it lives, the process may map at most this many bytes more than it has mapped
// now: an allocation beyond that fails with std::bad_alloc instead of succeeding on paper.
// Shows that a reader refuses a file before it asks for the memory the file declares.
// Each test runs in a process of its own, so the limit reaches no other test.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t moreBytes)
    {
        getrlimit(RLIMIT_AS, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = MappedBytes() + moreBytes;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &previous_); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    static rlim_t MappedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                return static_cast<rlim_t>(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
        return 0;
    }

    rlimit previous_{};
};
