// Destroyed at the end: a function's static, beside the standard streams' guard of <iostream>.
#include <iostream>
#include <string>

void StreamsAndStaticWrite()
{
    static const std::string line(64, 'l');
    std::cerr << line;
}
