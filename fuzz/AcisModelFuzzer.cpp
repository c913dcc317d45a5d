// Bytes to the ACIS model reader, as SAT or SAB by their first bytes. A model
// that reads is written back in its own form and at its version and must
// read again to as many records ("asmheader" records aside: before version
// 20800 they are not written, and the reader makes one); it is also written in the other form, which
// must not fail (reading that back is not required: a SAB word may hold
// blanks that SAT cannot keep in one token). Every failure of a read is its
// false result; a write of what was read never throws.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
std::size_t recordsBesidesAsmHeaders(const ACIS::File& file)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
        if (!dynamic_cast<const ACIS::Attrib_Unknown_AsmHeader*>(file.recordAt(std::int32_t(i)))) ++n;
    return n;
}

std::uint64_t writtenSize(ACIS::File& file, std::uint32_t format, WzMemoryStreamPtr& pOut)
{
    pOut = newMemoryStream(4096);
    if (!file.writeModel(pOut.get(), format)) std::abort();
    pOut->rewind();
    return pOut->size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    WzFlatMemStreamPtr pIn = newFlatMemStream(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    ACIS::File file;
    std::uint32_t format = 0;
    if (!file.read(pIn.get(), &format) || file.recordCount() == 0) return 0;
    const std::size_t records = recordsBesidesAsmHeaders(file);

    WzMemoryStreamPtr pSame;
    writtenSize(file, format, pSame);
    ACIS::File again;
    if (!again.read(pSame.get(), nullptr) || recordsBesidesAsmHeaders(again) != records) std::abort();

    const std::uint32_t other = (format & ACIS::File::kFormatSab) ? ACIS::File::kFormatSat : ACIS::File::kFormatSab;
    WzMemoryStreamPtr pOther;
    writtenSize(file, other | (format & ACIS::File::kVersionMask), pOther);
    ACIS::File crossed;
    crossed.read(pOther.get(), nullptr);
    return 0;
}
