// Feeds arbitrary bytes to the compound file view (the signature put in
// front, so that most inputs reach the tables). Every stream that reads must
// hold exactly the size its entry claims, within the file's own bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/ole/WzCompoundFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 20000) return 0;  // room for three 4096-byte sectors
    std::vector<std::uint8_t> file = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    file.insert(file.end(), data, data + size);
    wz::platform::WzCompoundFile cf;
    if (!cf.open(file.data(), file.size())) return 0;
    std::vector<std::uint8_t> bytes;
    for (const wz::platform::WzCompoundFile::Entry& e : cf.entries())
    {
        if (!cf.readStream(e, bytes)) continue;
        if (bytes.size() != e.size || bytes.size() > file.size()) std::abort();
    }
    (void)cf.child(0, u"\u0001Ole");
    (void)cf.child(0, u"\u0001CompObj");
    return 0;
}
