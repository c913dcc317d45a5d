#pragma once
// Reads a recording of the geometry recorder back and makes the recorded
// calls on a destination, in order. The plain form refuses trait records
// ("Invalid input", like any kind that is not a geometry record); the
// traits-aware form hands them to a destination traits object and context.
//
// Reading stays within the recording: a count that is negative or needs more
// bytes than are left fails with WzError 5 before anything is sized, a field
// beyond the end with WzError 46. The destination keeps the calls made before
// a failure. Scratch arrays keep their capacity, so repeated replays do not
// allocate.

#include <cstdint>
#include <vector>

#include "runtime/WzArray.h"

class WzStreamBuf;
class WzGiConveyorGeometry;
class WzGiConveyorContext;
class WzGiSubEntityTraits;
class WzGeCurve2d;

class WzGiRecordingReader
{
public:
    WzGiRecordingReader();
    ~WzGiRecordingReader();
    WzGiRecordingReader(const WzGiRecordingReader&) = delete;
    WzGiRecordingReader& operator=(const WzGiRecordingReader&) = delete;

    // Replays the records from the stream's position up to `end`.
    void play(WzStreamBuf& stream, std::uint64_t end, WzGiConveyorGeometry& destination);
    // The same with trait records: setters of `pTraits` and the
    // traits-modified notification of `pContext` (each may be null).
    void playWithTraits(WzStreamBuf& stream, std::uint64_t end, WzGiConveyorGeometry* pDestination,
                        WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext);

private:
    struct Source;
    void run(Source& src, WzGiConveyorGeometry& geom, bool bTraits, WzGiSubEntityTraits* pTraits,
             WzGiConveyorContext* pContext);
    void playGeometry(Source& src, std::uint32_t kind, WzGiConveyorGeometry& geom);
    bool playTrait(Source& src, std::uint32_t kind, WzGiSubEntityTraits* pTraits, WzGiConveyorContext* pContext);
    // Scratch buffer number `slot` sized for n elements of `size` bytes.
    void* scratch(std::size_t slot, std::uint64_t n, std::uint32_t size);

    std::vector<std::vector<std::uint8_t>> m_scratch;
    WzArray<WzGeCurve2d*> m_edges;
};
