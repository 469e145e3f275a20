// Nothing destroyed at the end: <iostream> leaves only the standard streams' guard, which
// destroys nothing.
#include <iostream>

void StreamsAloneWrite()
{
    std::cerr << "line";
}
