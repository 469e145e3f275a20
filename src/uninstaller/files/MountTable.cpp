#include "uninstaller/files/MountTable.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Far more than any table holds: a larger one is not read whole into memory.
constexpr size_t LargestTable = 64 * 1024 * 1024;

// The table's text; empty when it cannot be read.
std::string TableText()
{
    std::string text;
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || text.size() + static_cast<size_t>(got) > LargestTable)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

// A field of the table with the system's escapes undone: a space, tab, line break or backslash
// in a path is written as "\" and three octal digits.
std::string Unescaped(const std::string& field)
{
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' && field[i + 2] >= '0' && field[i + 2] <= '7'
            && field[i + 3] >= '0' && field[i + 3] <= '7') {
            path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

// The fifth field of a line of the table, the mount point.
std::string MountPointOf(const std::string& line)
{
    size_t start = 0;
    for (int field = 0; field < 4; ++field) {
        start = line.find(' ', start);
        if (start == std::string::npos)
            return std::string();
        ++start;
    }
    const size_t end = line.find(' ', start);
    return Unescaped(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

} // namespace

namespace MountTable {

std::vector<std::string> PointsBelow(const std::string& folder)
{
    std::vector<std::string> points;
    const std::string text = TableText();
    const std::string start = folder == "/" ? folder : folder + "/";
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string point = MountPointOf(text.substr(at, end - at));
        if (point.size() > start.size() && point.compare(0, start.size(), start) == 0)
            points.push_back(point);
        at = end + 1;
    }
    return points;
}

} // namespace MountTable
