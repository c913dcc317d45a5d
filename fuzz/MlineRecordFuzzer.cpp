// Feeds arbitrary bytes as the record of a multiline (its vertices, their
// element parameters and fill parameters, the style it names), as DWG bits
// or as the text of DXF groups, and uses what was read: drawn into a
// checking geometry, measured, moved, written and read back (see
// FuzzEntityRecord.h for the layout of an input and the checks). Byte 0 is
// not used (one class).
//
// Seeds (fuzz/corpus/MlineRecordFuzzer): the DXF records of the multilines
// of the shared test drawings.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntityRecord.h"

namespace
{
const WzDbClass::Id kMlineClasses[] = {WzDbClass::AcDbMline};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzentity::initializeEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzentity::runEntityRecord(kMlineClasses, data, size);
}
