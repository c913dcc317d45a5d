// Feeds arbitrary bytes as the record of a leader or a multileader (its
// context data, leader lines, text and block content), as DWG bits or as
// the text of DXF groups, and uses what was read: drawn into a checking
// geometry, measured, moved, written and read back (see FuzzEntityRecord.h
// for the layout of an input and the checks). Byte 0: 0 leader, 1
// multileader.
//
// Seeds (fuzz/corpus/LeaderRecordFuzzer): the DXF records of the leaders and
// multileaders of the shared test drawings.

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntityRecord.h"

namespace
{
const WzDbClass::Id kLeaderClasses[] = {WzDbClass::AcDbLeader, WzDbClass::AcDbMLeader};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzentity::initializeEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzentity::runEntityRecord(kLeaderClasses, data, size);
}
