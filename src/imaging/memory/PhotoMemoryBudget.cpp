/*
 * Estimates how many bytes this Linux process can still take and refuses a photo whose peak need
 * exceeds a fixed share of that. AvailableMemory takes the least of three answers: the kernel's
 * figure, the room left in the control groups and the room under the process's own resource
 * limits. Each source reads small text files or system calls anew, and one that sets no bound
 * answers Unlimited, which drops out of the minimum. Refusal compares the caller's peak with the
 * share and turns a failure into a sentence. The only state kept between calls is the replaceable
 * query.
 */
#include "imaging/memory/PhotoMemoryBudget.h"
#include "imaging/memory/PhotoMemoryBudgetInternal.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::atomic<PhotoMemoryBudget::AvailableMemoryQuery> availableQuery{nullptr};

// Stands both for "no limit" and for "could not be read"; being the largest value, it never wins a
// std::min against a real bound.
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// A file that can't be opened gives empty bytes, in which the callers find no key and no number.
// At most 65536 bytes are read.
QByteArray ReadSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 16) : QByteArray();
}

// MemAvailable of /proc/meminfo (counts the page cache the kernel can drop); the free
// pages where the kernel does not say.
std::uint64_t KernelAvailable()
{
    for (const QByteArray& line : ReadSmallFile(QStringLiteral("/proc/meminfo")).split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        bool read = false;
        // 13 is the length of "MemAvailable:". A line "MemAvailable:   2048 kB" leaves "2048 kB",
        // whose first field gives 2048 * 1024 = 2097152 bytes.
        const std::uint64_t kib = line.mid(13).trimmed().split(' ').value(0).toULongLong(&read);
        if (read)
            return kib * 1024;
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf answers -1 on failure, so both signs are checked before the casts to unsigned.
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                                     : Unlimited;
}

std::uint64_t NumberIn(const QString& path)
{
    bool read = false;
    const std::uint64_t value = ReadSmallFile(path).trimmed().toULongLong(&read);
    return read ? value : Unlimited; // "max", or no such file
}

// A group's use less the file pages it can drop (its inactive page cache, statKey of its
// memory.stat): a batch that has read gigabytes of photos keeps them cached up to the
// limit, and the kernel gives that cache back before it would end the program.
std::uint64_t UsageLessDroppableCache(const QString& folder, const char* usageName, const char* statKey)
{
    const std::uint64_t usage = NumberIn(folder + QLatin1String(usageName));
    // Passed on unchanged, so that the caller can tell an unreadable use from a real one.
    if (usage == Unlimited)
        return usage;
    // The trailing space makes the whole name match, not just the start of a longer one.
    const QByteArray key = QByteArray(statKey) + ' ';
    for (const QByteArray& line : ReadSmallFile(folder + QStringLiteral("memory.stat")).split('\n')) {
        if (!line.startsWith(key))
            continue;
        bool read = false;
        const std::uint64_t droppable = line.mid(key.size()).trimmed().toULongLong(&read);
        // The two files are read at different moments, so the cache can exceed the use; the clamp
        // keeps the unsigned subtraction from wrapping.
        return read ? usage - std::min(usage, droppable) : usage;
    }
    return usage;
}

// The group's folder and those of the groups it lies in, innermost first: a limit set on
// a slice above the process's own group holds for it too.
QStringList GroupAndItsParents(const QString& root, QString group)
{
    QStringList folders;
    for (;;) {
        folders.append(root + group + '/');
        if (group.isEmpty() || group == QLatin1String("/"))
            return folders;
        // "/a/b" becomes "/a", then the empty text, which yields the root folder and ends the
        // loop. The max turns the -1 of a name without a slash into 0, so the loop still ends.
        group.truncate(std::max(0, group.lastIndexOf('/')));
    }
}

// The kibibytes a "Name:   1234 kB" line of /proc/self/status gives, in bytes; nothing
// where the status has no such line.
std::optional<std::uint64_t> StatusBytes(const QByteArray& processStatus, const QByteArray& name)
{
    const QByteArray key = name + ':';
    for (const QByteArray& line : processStatus.split('\n')) {
        if (!line.startsWith(key))
            continue;
        bool read = false;
        // simplified turns tabs and runs of spaces into single spaces, so the first field is the
        // number.
        const std::uint64_t kib = line.mid(key.size()).simplified().split(' ').value(0).toULongLong(&read);
        if (read)
            return kib * 1024;
    }
    return std::nullopt;
}

// The soft limit is the one the kernel enforces. A failed call counts as no limit.
std::uint64_t SoftLimit(int resource)
{
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return Unlimited;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

} // namespace

PhotoMemoryBudgetInternal::ProcessLimits PhotoMemoryBudgetInternal::OwnLimits()
{
    return ProcessLimits{SoftLimit(RLIMIT_AS), SoftLimit(RLIMIT_DATA)};
}

// Gives the smaller room under the two limits. A use missing from the status counts as 0, leaving
// the whole limit; a use above its limit leaves 0 rather than wrapping.
std::uint64_t PhotoMemoryBudgetInternal::LimitAvailable(const ProcessLimits& limits, const QByteArray& processStatus)
{
    const auto left = [&processStatus](std::uint64_t limit, const char* usedName) {
        if (limit == Unlimited)
            return Unlimited;
        const std::uint64_t used = StatusBytes(processStatus, usedName).value_or(0);
        return limit - std::min(limit, used);
    };
    return std::min(left(limits.addressSpace, "VmSize"), left(limits.data, "VmData"));
}

std::uint64_t PhotoMemoryBudgetInternal::GroupAvailable(const QByteArray& processGroups, const QString& groupRoot)
{
    std::uint64_t least = Unlimited;
    const auto consider = [&least](const QString& folder, const char* limitName, const char* usageName,
                                   const char* statKey) {
        const std::uint64_t limit = NumberIn(folder + QLatin1String(limitName));
        if (limit == Unlimited)
            return;
        const std::uint64_t usage = UsageLessDroppableCache(folder, usageName, statKey);
        // With a limit of 1000, a use of 900 and 300 of it droppable, 400 is left. Where a limit
        // is set but its use can't be read, nothing is taken to be left.
        least = std::min(least, usage == Unlimited || usage >= limit ? 0 : limit - usage);
    };
    // A container shows its own group as the root, where the group's folder named here
    // is not found: the root is among the folders looked at.
    for (const QByteArray& line : processGroups.split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() != 3)
            continue;
        const QString group = QString::fromLocal8Bit(fields.at(2));
        // A version 2 line looks like "0::/a/b", with no controllers named; a version 1 line looks
        // like "5:cpu,memory:/a" and counts only if "memory" is one of its controllers.
        if (fields.at(0) == "0" && fields.at(1).isEmpty()) {
            for (const QString& folder : GroupAndItsParents(groupRoot, group))
                consider(folder, "memory.max", "memory.current", "inactive_file");
        } else if (fields.at(1).split(',').contains("memory")) {
            for (const QString& folder : GroupAndItsParents(groupRoot + QStringLiteral("/memory"), group))
                consider(folder, "memory.limit_in_bytes", "memory.usage_in_bytes", "total_inactive_file");
        }
    }
    return least;
}

// Units are decimal and whole numbers round to nearest: 499'999 bytes give "500 KB", 500'000 give
// "1 MB".
QString PhotoMemoryBudget::MemoryText(std::uint64_t bytes)
{
    // Under half a megabyte would round to "0 MB".
    if (bytes < 1'000)
        return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    if (bytes < 500'000)
        return QString::number((bytes + 500) / 1'000) + QStringLiteral(" KB");
    if (bytes < 1'000'000'000)
        return QString::number((bytes + 500'000) / 1'000'000) + QStringLiteral(" MB");
    // The C locale keeps the decimal point a dot whatever the user's locale.
    return QLocale::c().toString(static_cast<double>(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

std::uint64_t PhotoMemoryBudget::AvailableMemory()
{
    // Loaded once, so the pointer tested is the pointer called even if another thread stores null
    // in between.
    if (const AvailableMemoryQuery query = availableQuery.load())
        return query();
    const std::uint64_t machine = std::min(
        KernelAvailable(), PhotoMemoryBudgetInternal::GroupAvailable(ReadSmallFile(QStringLiteral("/proc/self/cgroup")),
                                                                     QStringLiteral("/sys/fs/cgroup")));
    const PhotoMemoryBudgetInternal::ProcessLimits limits = PhotoMemoryBudgetInternal::OwnLimits();
    // Without a limit of its own the process's status need not be read.
    if (limits.addressSpace == Unlimited && limits.data == Unlimited)
        return machine;
    return std::min(machine, PhotoMemoryBudgetInternal::LimitAvailable(
                                 limits, ReadSmallFile(QStringLiteral("/proc/self/status"))));
}

void PhotoMemoryBudget::SetAvailableMemoryQuery(AvailableMemoryQuery query)
{
    availableQuery.store(query);
}

std::uint64_t PhotoMemoryBudget::PeakBytes(int width, int height, int sampleBytes, std::uint64_t decoderBytes)
{
    // Three samples per pixel, widened to 64 bits before multiplying. Negative sides count as 0
    // and a sample as at least one byte: 6000 x 4000 at 2 bytes is 144'000'000 bytes.
    const std::uint64_t picture = static_cast<std::uint64_t>(std::max(width, 0))
                                  * static_cast<std::uint64_t>(std::max(height, 0)) * 3u
                                  * static_cast<std::uint64_t>(std::max(sampleBytes, 1));
    return picture * (1 + WorkingCopies) + decoderBytes;
}

QString PhotoMemoryBudget::Refusal(int width, int height, std::uint64_t peakBytes)
{
    const std::uint64_t available = AvailableMemory();
    // Dividing first keeps the product from overflowing when available is Unlimited. With
    // 8'000'000'000 bytes available the share is 6'000'000'000, and a peak of exactly that still
    // fits.
    const std::uint64_t share = available / ShareDenominator * ShareNumerator;
    if (peakBytes <= share)
        return QString();
    return RefusalSentence(width, height, peakBytes, share);
}

QString PhotoMemoryBudget::RefusalSentence(int width, int height, std::uint64_t peakBytes, std::uint64_t spareBytes)
{
    // Widened first, since 50'000 x 50'000 already overflows a 32-bit int.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    return QCoreApplication::translate("PhotoMemoryBudget",
                                       "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of "
                                       "memory to open, preview and render; this computer can spare %5 now.")
        .arg(width)
        .arg(height)
        .arg((pixels + 500'000) / 1'000'000)
        .arg(MemoryText(peakBytes), MemoryText(spareBytes));
}
