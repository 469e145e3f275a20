// Destroyed at the end: an array of objects with destructors, which the compiler hands over
// as one helper that destroys them all.
#include <string>

const std::string& StaticArrayName(int which)
{
    static const std::string names[] = {std::string(64, 'a'), std::string(64, 'b'), std::string(64, 'c')};
    return names[which % 3];
}
