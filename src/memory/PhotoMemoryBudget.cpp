/*
 * Measures how much more memory the process can take now, judges a photo's need against it, and
 * words the refusal when it does not fit. RoomNow gathers the figures: an installed query if there
 * is one, else the kernel's estimate, the control groups and the process's own limits, kept apart
 * as address space and resident pages. RoomFor adds to them what will give way, Shortfall picks
 * the kind that fails, and Refusal turns that into a sentence in matching amounts. The only state
 * held between calls is the two query pointers; the rest is read afresh from the system at each
 * call.
 */
#include "memory/PhotoMemoryBudget.h"
#include "memory/PhotoMemoryBudgetInternal.h"
#include "memory/KeptMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Both hooks are atomic so that one thread can set them while another measures. Null means not
// set, and where both are set roomQuery wins, because RoomNow looks at it first.
std::atomic<PhotoMemoryBudget::AvailableMemoryQuery> availableQuery{nullptr};
std::atomic<PhotoMemoryBudget::RoomQuery> roomQuery{nullptr};

// Stands for "no limit" and for "could not be read" alike. As the largest number it drops out of
// each minimum by itself, but it must be tested for before anything is subtracted from it, or it
// would turn into an ordinary figure.
constexpr std::uint64_t Unlimited = std::numeric_limits<std::uint64_t>::max();

// Reads at most 64 KiB. A file that cannot be opened gives an empty array, which the parsers below
// take as no matching line and no number, so none of them handles a missing file separately.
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
        // 13 is the length of "MemAvailable:". What is left is trimmed and cut at the first space,
        // so "MemAvailable:   2048 kB" gives 2048 and returns 2097152 bytes.
        const std::uint64_t kib = line.mid(13).trimmed().split(' ').value(0).toULongLong(&read);
        if (read)
            return kib * 1024;
    }
    // sysconf answers -1 where it cannot tell. The result is then Unlimited, so the system's free
    // memory sets no bound, rather than a failed query refusing every photo.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
                                     : Unlimited;
}

// The whole trimmed text must be a number. A plain 0 is therefore a real value, a limit that
// allows nothing, and differs from text that does not parse.
std::uint64_t NumberIn(const QString& path)
{
    bool read = false;
    const std::uint64_t value = ReadSmallFile(path).trimmed().toULongLong(&read);
    return read ? value : Unlimited; // "max", or no such file
}

// A group's use less the file pages it can drop (its page cache, active and inactive, the
// statKeys of its memory.stat): a batch that has read gigabytes of photos keeps them cached
// up to the limit, and the kernel gives all of that cache back, the pages read lately too,
// before it would end the program.
std::uint64_t UsageLessDroppableCache(const QString& folder, const char* usageName,
                                      std::initializer_list<const char*> statKeys)
{
    const std::uint64_t usage = NumberIn(folder + QLatin1String(usageName));
    // An unreadable use is handed on as it is, not as zero: GroupAvailable takes it to mean that
    // the group has no room left.
    if (usage == Unlimited)
        return usage;
    std::uint64_t droppable = 0;
    for (const QByteArray& line : ReadSmallFile(folder + QStringLiteral("memory.stat")).split('\n')) {
        for (const char* statKey : statKeys) {
            // The space after the key makes the match cover the whole name, so a longer key that
            // begins alike is not counted too. Matching from the start of the line likewise keeps
            // "active_file" from counting the "inactive_file" line a second time.
            const QByteArray key = QByteArray(statKey) + ' ';
            if (!line.startsWith(key))
                continue;
            bool read = false;
            // Despite the variable's name the figure is in bytes, as memory.stat gives it, and is
            // taken from the usage without conversion.
            const std::uint64_t pages = line.mid(key.size()).trimmed().toULongLong(&read);
            if (read)
                droppable += pages;
        }
    }
    // The usage and the statistics are read from two files at two moments, so the droppable sum
    // can exceed the usage. The minimum then makes the result 0 instead of letting the unsigned
    // subtraction wrap round.
    return usage - std::min(usage, droppable);
}

// The group's folder and those of the groups it lies in, innermost first: a limit set on
// a slice above the process's own group holds for it too.
QStringList GroupAndItsParents(const QString& root, QString group)
{
    // For "/a/b" the list is root/a/b/, root/a/ and root/. Each entry ends in a slash, so callers
    // append a file name directly. A group without any slash is cut to empty by the max with 0,
    // which also ends the loop.
    QStringList folders;
    for (;;) {
        folders.append(root + group + '/');
        if (group.isEmpty() || group == QLatin1String("/"))
            return folders;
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
        // simplified() turns the tabs and runs of spaces into single spaces, so the number is the
        // first field: "VmSize:    2048 kB" gives 2048, returned as 2097152 bytes.
        const std::uint64_t kib = line.mid(key.size()).simplified().split(' ').value(0).toULongLong(&read);
        if (read)
            return kib * 1024;
    }
    return std::nullopt;
}

// The soft limit is the one the kernel enforces; the hard limit is only the ceiling up to which
// the soft one may be raised. A failed query counts as no limit.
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

PhotoMemoryBudget::Availability PhotoMemoryBudgetInternal::LimitAvailable(const ProcessLimits& limits,
                                                                          const QByteArray& processStatus)
{
    // A limit can be lowered below what is already in use, so the use is capped at the limit and
    // the answer is then 0. Without a limit the use is not looked up at all.
    const auto left = [&processStatus](std::uint64_t limit, const char* usedName) {
        if (limit == Unlimited)
            return Unlimited;
        const std::uint64_t used = StatusBytes(processStatus, usedName).value_or(0);
        return limit - std::min(limit, used);
    };
    const std::uint64_t addressSpace = left(limits.addressSpace, "VmSize");
    const std::uint64_t data = left(limits.data, "VmData");
    // On a tie the address space is named. That also covers the case where neither limit is set:
    // both sides are Unlimited, and the caller gets Unlimited with a label that bounds nothing.
    if (data < addressSpace)
        return {data, PhotoMemoryBudget::Limit::DataSize};
    return {addressSpace, PhotoMemoryBudget::Limit::AddressSpace};
}

std::uint64_t PhotoMemoryBudgetInternal::GroupAvailable(const QByteArray& processGroups, const QString& groupRoot)
{
    std::uint64_t least = Unlimited;
    const auto consider = [&least](const QString& folder, const char* limitName, const char* usageName,
                                   std::initializer_list<const char*> statKeys) {
        const std::uint64_t limit = NumberIn(folder + QLatin1String(limitName));
        // A folder without a readable limit is passed over and leaves the least found so far as it
        // was. This is how folders that do not exist here drop out.
        if (limit == Unlimited)
            return;
        const std::uint64_t usage = UsageLessDroppableCache(folder, usageName, statKeys);
        // With a limit of 1000 MB and a use of 700 MB, 200 MB of it droppable cache, the usage is
        // 500 MB and 500 MB are left. A group at or over its limit leaves 0, and so does one whose
        // limit is known but whose use is not.
        least = std::min(least, usage == Unlimited || usage >= limit ? 0 : limit - usage);
    };
    // A container shows its own group as the root, where the group's folder named here
    // is not found: the root is among the folders looked at.
    for (const QByteArray& line : processGroups.split('\n')) {
        // A line reads "number:controllers:path". Lines that do not split into three fields are
        // skipped, among them the empty one after the last line break.
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() != 3)
            continue;
        const QString group = QString::fromLocal8Bit(fields.at(2));
        // The version 2 hierarchy is the line "0::/path", with no controllers named. A version 1
        // line such as "4:cpu,memory:/a" goes to the other branch, where /a is looked up below the
        // root's memory folder. Where both kinds of line occur, the least over all of them counts.
        if (fields.at(0) == "0" && fields.at(1).isEmpty()) {
            for (const QString& folder : GroupAndItsParents(groupRoot, group))
                consider(folder, "memory.max", "memory.current", {"active_file", "inactive_file"});
        } else if (fields.at(1).split(',').contains("memory")) {
            for (const QString& folder : GroupAndItsParents(groupRoot + QStringLiteral("/memory"), group))
                consider(folder, "memory.limit_in_bytes", "memory.usage_in_bytes",
                         {"total_active_file", "total_inactive_file"});
        }
    }
    return least;
}

// Amounts are decimal, 1 MB being 1,000,000 bytes, and round to the nearest unit: 1,499 gives "1
// KB" and 499,999 gives "500 KB".
QString PhotoMemoryBudget::MemoryText(std::uint64_t bytes)
{
    // Under half a megabyte would round to "0 MB".
    if (bytes < 1'000)
        return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    if (bytes < 500'000)
        return QString::number((bytes + 500) / 1'000) + QStringLiteral(" KB");
    if (bytes < 1'000'000'000)
        return QString::number((bytes + 500'000) / 1'000'000) + QStringLiteral(" MB");
    // The C locale fixes the decimal point whatever the user's locale is: 1,234,000,000 gives "1.2
    // GB".
    return QLocale::c().toString(static_cast<double>(bytes) / 1e9, 'f', 1) + QStringLiteral(" GB");
}

std::pair<QString, QString> PhotoMemoryBudget::AskedAndSpareTexts(std::uint64_t asked, std::uint64_t spare)
{
    std::pair<QString, QString> texts{MemoryText(asked), MemoryText(spare)};
    using Unit = std::pair<std::uint64_t, const char*>;
    // Tries finer units until the two texts differ. 1,334,000,000 and 1,290,000,000 both read "1.3
    // GB", so the first round makes them "1334 MB" and "1290 MB" and the second stops. Equal
    // amounts run through to bytes and stay alike.
    for (const auto& [unit, name] : {Unit{1'000'000, " MB"}, Unit{1'000, " KB"}, Unit{1, " bytes"}}) {
        if (texts.first != texts.second)
            break;
        // The bindings are copied into captures of their own, since C++ before C++20 does not let
        // a lambda capture a structured binding by name.
        const auto inUnits = [unit = unit, name = name](std::uint64_t bytes) {
            return QString::number((bytes + unit / 2) / unit) + QLatin1String(name);
        };
        texts = {inUnits(asked), inUnits(spare)};
    }
    return texts;
}

PhotoMemoryBudget::Room PhotoMemoryBudget::RoomNow()
{
    if (const RoomQuery query = roomQuery.load())
        return query();
    // The single figure is given for both kinds under the same label, so a need fails when either
    // its mapped or its resident part exceeds it.
    if (const AvailableMemoryQuery query = availableQuery.load()) {
        const Availability asked{query(), Limit::SystemMemory};
        return {asked, asked};
    }
    // Address space starts unbounded, because free pages say nothing about how much may be mapped;
    // only the process's own limits further down can narrow it.
    Room room{{Unlimited, Limit::AddressSpace}, {KernelAvailable(), Limit::SystemMemory}};
    const std::uint64_t group = PhotoMemoryBudgetInternal::GroupAvailable(
        ReadSmallFile(QStringLiteral("/proc/self/cgroup")), QStringLiteral("/sys/fs/cgroup"));
    // Only a group that is tighter than the system takes over the figure and the label, so that a
    // refusal names what really stops the photo.
    if (group < room.resident.bytes)
        room.resident = {group, Limit::ControlGroup};
    const PhotoMemoryBudgetInternal::ProcessLimits limits = PhotoMemoryBudgetInternal::OwnLimits();
    // The status file is read only when at least one limit is set; otherwise the mapped room stays
    // Unlimited.
    if (limits.addressSpace != Unlimited || limits.data != Unlimited)
        room.mapped =
            PhotoMemoryBudgetInternal::LimitAvailable(limits, ReadSmallFile(QStringLiteral("/proc/self/status")));
    return room;
}

PhotoMemoryBudget::Availability PhotoMemoryBudget::Available()
{
    const Room room = RoomNow();
    return room.mapped.bytes < room.resident.bytes ? room.mapped : room.resident;
}

std::uint64_t PhotoMemoryBudget::AvailableMemory()
{
    return Available().bytes;
}

// Takes effect with the next RoomNow; a measurement already running goes on with the pointer it
// loaded.
void PhotoMemoryBudget::SetAvailableMemoryQuery(AvailableMemoryQuery query)
{
    availableQuery.store(query);
}

void PhotoMemoryBudget::SetRoomQuery(RoomQuery query)
{
    roomQuery.store(query);
}

PhotoMemoryBudget::Room PhotoMemoryBudget::RoomFor(const MemoryNeed& need, const MemoryNeed& givesWay)
{
    const auto credited = [](Room room, const MemoryNeed& more) {
        const auto add = [](std::uint64_t bytes, std::uint64_t added) {
            // The sum stops at the largest number, so an Unlimited room stays Unlimited after the
            // credit instead of wrapping to a small one.
            return bytes + std::min(added, std::numeric_limits<std::uint64_t>::max() - bytes);
        };
        room.mapped.bytes = add(room.mapped.bytes, more.mapped);
        room.resident.bytes = add(room.resident.bytes, more.resident);
        return room;
    };
    const Room now = credited(RoomNow(), givesWay);
    // Kept memory is asked about only when the need does not fit without it. The room returned may
    // still be too small, so the caller has to put it to Shortfall, as Refusal does.
    if (!Shortfall(need, now))
        return now;
    return credited(now, KeptMemory::Keeping());
}

std::optional<PhotoMemoryBudget::Availability> PhotoMemoryBudget::Shortfall(const MemoryNeed& need, const Room& room)
{
    // A need exactly equal to the room fits. The address space is looked at first, so where both
    // kinds fall short it is the one reported.
    if (need.mapped > room.mapped.bytes)
        return room.mapped;
    if (need.resident > room.resident.bytes)
        return room.resident;
    return std::nullopt;
}

// Refusal runs both the photo's need and the other work's through this, so that the amounts in the
// sentence are of the same kind as the limit it names.
std::uint64_t PhotoMemoryBudget::NeedAgainst(const MemoryNeed& need, Limit limit)
{
    return limit == Limit::AddressSpace || limit == Limit::DataSize ? need.mapped : need.resident;
}

QString PhotoMemoryBudget::Refusal(int width, int height, const MemoryNeed& need, Work work)
{
    return Refusal(width, height, need, work, MemoryNeed{});
}

QString PhotoMemoryBudget::Refusal(int width, int height, const MemoryNeed& need, Work work,
                                   const MemoryNeed& besides, const MemoryNeed& givesWay)
{
    // The two needs are weighed as one sum, since both are to be held at the same time; each could
    // fit alone and still fail together. readLater stays zero here, as the comparison does not use
    // it.
    const MemoryNeed whole{need.mapped + besides.mapped, need.resident + besides.resident};
    const Room room = RoomFor(whole, givesWay);
    const std::optional<Availability> tooLittle = Shortfall(whole, room);
    if (!tooLittle)
        return QString();
    // The other work's share comes off the room before it is shown. With a need of 400 MB, 300 MB
    // besides and 600 MB of room, the sentence says 400 MB needed and 300 MB left. Where the other
    // work alone exceeds the room, 0 is shown.
    const std::uint64_t taken = NeedAgainst(besides, tooLittle->limit);
    return RefusalSentence(width, height, NeedAgainst(need, tooLittle->limit),
                           tooLittle->bytes - std::min(tooLittle->bytes, taken), tooLittle->limit, work);
}

// Only words the refusal; whether the photo fits is for the caller to have judged. The rows of the
// table follow the order of Work and its columns that of Limit, both used as indices, so a new or
// moved enumerator needs the table changed with it.
QString PhotoMemoryBudget::RefusalSentence(int width, int height, std::uint64_t peakBytes, std::uint64_t spareBytes,
                                           Limit limit, Work work)
{
    // Whole sentences, one for each work and limit, so that a translation can say each its
    // own way.
    static const char* const sentences[3][4] = {
        {
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "open, preview and render it; the system has %5 of memory free now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "open, preview and render it; the control group it runs in allows it %5 more now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "open, preview and render it; the program's own address-space limit (ulimit -v) "
                              "leaves it %5 now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "open, preview and render it; the program's own data limit (ulimit -d) leaves it %5 "
                              "now."),
        },
        {
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "render and save it; the system has %5 of memory free now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "render and save it; the control group it runs in allows it %5 more now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "render and save it; the program's own address-space limit (ulimit -v) leaves it %5 "
                              "now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "render and save it; the program's own data limit (ulimit -d) leaves it %5 now."),
        },
        {
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "read it for its thumbnail; the system has %5 of memory free now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "read it for its thumbnail; the control group it runs in allows it %5 more now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "read it for its thumbnail; the program's own address-space limit (ulimit -v) "
                              "leaves it %5 now."),
            QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                              "The photo is %1 x %2 pixels (%3 megapixels) and would need about %4 of memory to "
                              "read it for its thumbnail; the program's own data limit (ulimit -d) leaves it %5 "
                              "now."),
        },
    };
    // Widened before multiplying, because the product of two ints can overflow: 50000 x 50000 is
    // 2.5 billion, more than a 32-bit int holds. The megapixels are rounded to the nearest, so
    // 6000 x 4000 gives 24.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const auto [needed, spare] = AskedAndSpareTexts(peakBytes, spareBytes);
    // The context given here has to equal the one in the QT_TRANSLATE_NOOP entries, or the lookup
    // finds no translation. Each arg call fills the lowest marker still open, so their order is
    // that of %1 to %3; the last fills %4 and %5 in one go.
    return QCoreApplication::translate("PhotoMemoryBudget",
                                       sentences[static_cast<int>(work)][static_cast<int>(limit)])
        .arg(width)
        .arg(height)
        .arg((pixels + 500'000) / 1'000'000)
        .arg(needed, spare);
}

// The phrases are indexed by Limit in its declared order, like the columns in RefusalSentence.
// They begin in lower case and have no full stop, so the result is a clause to be set into a
// longer message, not a sentence of its own.
QString PhotoMemoryBudget::ReadingRefusal(std::uint64_t neededBytes, std::uint64_t spareBytes, Limit limit)
{
    // As RefusalSentence names each limit, one whole phrase for each.
    static const char* const phrases[4] = {
        QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                          "it would need about %1 of memory to read; the system has %2 of memory free now"),
        QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                          "it would need about %1 of memory to read; the control group it runs in allows it %2 "
                          "more now"),
        QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                          "it would need about %1 of memory to read; the program's own address-space limit "
                          "(ulimit -v) leaves it %2 now"),
        QT_TRANSLATE_NOOP("PhotoMemoryBudget",
                          "it would need about %1 of memory to read; the program's own data limit (ulimit -d) "
                          "leaves it %2 now"),
    };
    // The two amounts are worded as a pair, so that a need just above what is spare does not read
    // the same as it.
    const auto [needed, spare] = AskedAndSpareTexts(neededBytes, spareBytes);
    return QCoreApplication::translate("PhotoMemoryBudget", phrases[static_cast<int>(limit)]).arg(needed, spare);
}
