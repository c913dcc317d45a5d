// Command-line client of the engine. Until the converter exists it reports
// what the engine is and can do.
#include "runtime/WzVersion.h"

#include <cstdio>

int main(int, char**)
{
    std::printf("%s\n", wzVersionLine());
    return 0;
}
