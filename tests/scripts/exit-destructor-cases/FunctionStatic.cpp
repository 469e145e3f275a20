// Destroyed at the end: a function's static with a destructor, made at its first call.
#include <string>

const std::string& FunctionStaticHeader()
{
    static const std::string header(64, 'h');
    return header;
}
