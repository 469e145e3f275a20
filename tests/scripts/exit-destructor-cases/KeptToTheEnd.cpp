// Nothing destroyed at the end: constants as literals, what is made once made with new and
// never destroyed, and a thread's own, which goes with its thread.
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Header("header\0", 7);

} // namespace

std::size_t KeptToTheEndSizes(std::size_t wanted)
{
    static const std::string* const kept = new std::string(64, 'k');
    thread_local std::vector<char> scratch;
    if (scratch.size() < wanted)
        scratch.resize(wanted);
    return Header.size() + kept->size() + scratch.size();
}
