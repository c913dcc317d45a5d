// Feeds arbitrary bytes as the record of a wipeout (its image frame, clip
// boundary of any kind and count, display flags), as DWG bits or as the text
// of DXF groups, and uses what was read: drawn into a checking geometry,
// measured, moved, written and read back (see FuzzEntityRecord.h for the
// layout of an input and the checks). Byte 0: 0 wipeout, 1 raster image
// (the class it derives from).
//
// Seeds (fuzz/corpus/WipeoutRecordFuzzer): the DXF records of the wipeouts of
// the shared test drawings, and three records the harness found: an image
// naming an object of another class as its definition, and an image and a
// wipeout whose frames reach past the largest double.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntityRecord.h"

namespace
{
const WzDbClass::Id kWipeoutClasses[] = {WzDbClass::AcDbWipeout, WzDbClass::AcDbRasterImage};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzentity::initializeEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzentity::runEntityRecord(kWipeoutClasses, data, size);
}
