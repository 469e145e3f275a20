// Destroyed at the end: an object with a destructor at namespace scope.
#include <string>

namespace {

const std::string Header(64, 'h');

} // namespace

std::size_t NamespaceObjectSize()
{
    return Header.size();
}
