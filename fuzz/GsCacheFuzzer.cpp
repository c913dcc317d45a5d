// Feeds arbitrary bytes to the graphics cache filer as a saved cache: the
// header, then every section, read as the tag chooses (strings, counted
// arrays, ids, nested sections, class names) and ended or skipped. A load
// either fails with a WzError or reads to the end; it never reads outside
// the stream or allocates from an unchecked count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
void readPayload(WzGsFilerV100Impl& f, std::int32_t tag, int depth)
{
    switch (std::uint32_t(tag) % 6)
    {
    case 0:
        f.readString();
        f.readAnsiString();
        break;
    case 1:
    {
        std::vector<std::uint32_t> a;
        f.readUInt32Array(a);
        std::vector<WzGePoint3d> p;
        f.readPoint3dArray(p);
        break;
    }
    case 2:
        // A nested section, as the device's settings hold its views.
        if (depth < 8)
        {
            const std::int32_t inner = f.readSection();
            if (inner >= 0)
            {
                readPayload(f, inner, depth + 1);
                f.readSectionEnd();
            }
        }
        break;
    case 3:
        f.readClass(nullptr);
        break;
    case 4:
    {
        WzGeMatrix3d m;
        f.readMatrix3d(m);
        WzGeExtents3d e;
        f.readExtents3d(e);
        f.checkDbHash();
        break;
    }
    default:
        f.skipSection();
        return;
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const WzMemoryStreamPtr stream = newMemoryStream();
    if (size) stream->writeBytes(data, std::uint32_t(size));
    stream->rewind();
    WzGsFilerV100Impl f;
    try
    {
        if (!f.setStream(stream.get(), false)) return 0;
        // Each section moves the stream forward: the loop ends.
        for (std::int32_t tag = f.readSection(); tag >= 0; tag = f.readSection())
        {
            readPayload(f, tag, 0);
            if (std::uint32_t(tag) % 6 != 5) f.readSectionEnd();
        }
    }
    catch (const WzError&)
    {
        // A damaged stream: refused, which is what is checked.
    }
    return 0;
}
