// Walks arbitrary bytes as one extended-data block of the classic (R15) or the
// R21 item layout. Layout of an input: one byte of switches (bit 0 the R21
// layout, bit 1 layer items kept as handles), then the block's bytes.
// Every walk must end, move forward only and stay inside the block; items
// read must convert to the other layout and through DXF groups.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
std::unique_ptr<WzXDataIteratorImpl> newWalker(bool r21, WzArray<std::uint8_t>* pBytes, bool handles)
{
    const std::uint32_t end = pBytes->length();
    if (r21) return std::make_unique<WzXDataR21IteratorImpl>(pBytes, 0, end, handles);
    return std::make_unique<WzXDataIteratorImpl>(pBytes, 0, end, handles);
}

// A walk that stands still, moves back or leaves the block is a fault.
void requireProgress(std::uint32_t before, const WzXDataIteratorImpl& it, std::uint32_t end)
{
    if (it.position() <= before || it.position() > end) __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzResBuf::rxInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 65536) return 0;
    const bool r21 = data[0] & 1;
    const bool handles = (data[0] & 2) != 0;
    WzArray<std::uint8_t> block;
    for (std::size_t i = 1; i < size; ++i) block.append(data[i]);
    const std::uint32_t end = block.length();

    // 1. Plain walk.
    {
        const auto it = newWalker(r21, &block, handles);
        for (std::uint32_t steps = 0; !it->done(); ++steps)
        {
            if (steps > end) __builtin_trap();
            const std::uint32_t before = it->position();
            const bool more = it->next();
            requireProgress(before, *it, end);
            if (!more) break;
        }
    }
    // 2. Items as result buffers, written again in the other layout and as DXF groups.
    WzArray<std::uint8_t> converted;
    WzDxfGroupFiler groups;
    {
        const auto it = newWalker(r21, &block, handles);
        const auto out = newWalker(!r21, &converted, handles);
        for (std::uint32_t steps = 0; !it->done(); ++steps)
        {
            if (steps > end) __builtin_trap();
            const std::uint32_t before = it->position();
            try
            {
                {
                    const auto copy = newWalker(r21, &block, handles);
                    copy->setPosition(before);
                    copy->dxfOutItem(&groups);
                }
                WzResBufPtr p = it->getCurResBuf(nullptr);
                if (!p) __builtin_trap();
                if (out->setCurResBuf(p.get(), nullptr)) out->setPosition(converted.length());
            }
            catch (const WzError&)
            {
                // A damaged item ends the walk.
                break;
            }
            if (it->position() <= before && !it->done()) __builtin_trap();
        }
    }
    // 3. The DXF groups read back into a block of the original layout.
    {
        WzArray<std::uint8_t> back;
        const auto in = newWalker(r21, &back, handles);
        groups.rewind();
        for (std::uint32_t steps = 0; !groups.atEndOfFile() && steps <= end; ++steps)
        {
            try
            {
                if (!in->dxfInItem(&groups)) continue;
            }
            catch (const WzError&)
            {
            }
            in->setPosition(back.length());
        }
    }
    return 0;
}
