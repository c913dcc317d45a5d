// Every abstract class's table of virtual functions names this function:
// defined in the client, those thousands of entries are bound when it is
// linked instead of each being looked up in the C++ library at start-up.
// It does what the library's does: it says a pure virtual function was
// called and ends the process through the terminate handler.

#include <exception>

#include <unistd.h>

extern "C" [[noreturn]] void __cxa_pure_virtual()
{
    static const char kText[] = "pure virtual method called\n";
    (void)!::write(2, kText, sizeof kText - 1);
    std::terminate();
}
