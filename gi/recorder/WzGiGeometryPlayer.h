#pragma once
// Plays a recording of the geometry recorders back: each record (a 32-bit
// kind and the arguments of one primitive or trait change) becomes the
// matching call on a destination geometry, and, for the traits player, on a
// sub-entity traits object and the conveyor context.
//
// Recordings are made in this process, but they are read as untrusted
// bytes: a count that is negative or needs more bytes than are left before
// the end throws WzError 5 before anything is sized, a field past the end
// WzError 46, an unknown kind WzError 5. Arrays lying wholly in the current
// page of a paged memory stream, suitably aligned, are handed on in place;
// anything else is copied. Pointers handed on are valid only during the call.

#include <cstdint>
#include <vector>

#include "runtime/objects/WzArray.h"

class WzGeCurve2d;
class WzGiConveyorContext;
class WzGiConveyorGeometry;
class WzGiSubEntityTraits;
class WzStreamBuf;
struct WzGiShellDataCopy;

class WzGiGeometryPlayer
{
public:
    WzGiGeometryPlayer(WzStreamBuf& stream, WzGiConveyorGeometry& destination) noexcept;
    ~WzGiGeometryPlayer();
    WzGiGeometryPlayer(const WzGiGeometryPlayer&) = delete;
    WzGiGeometryPlayer& operator=(const WzGiGeometryPlayer&) = delete;

    // Plays geometry records from the stream's position while it is below
    // `end` (a record straddling it is read whole); trait records are
    // refused. Returns the position reached.
    std::uint64_t play(std::uint64_t end);

private:
    friend class WzGiGeometryPlayerTraits;
    struct Source;
    struct Records;
    // Plays one geometry record whose kind was read; arrays of polylines,
    // polygons, meshes, shells and outlines go to the scratch holder when
    // one is given.
    void playGeometry(Source& src, std::uint32_t kind, WzGiShellDataCopy* pScratch);

    WzStreamBuf& m_stream;
    WzGiConveyorGeometry& m_destination;
    // Copies of the arrays of one record; they keep their capacity.
    std::vector<std::vector<std::uint8_t>> m_buffers;
    WzArray<WzGeCurve2d*> m_curves;
};

class WzGiGeometryPlayerTraits
{
public:
    // Null traits with a context take the context's traits; a null scratch
    // holder reads shells and polylines into the player's own copies.
    WzGiGeometryPlayerTraits(WzStreamBuf& stream, WzGiConveyorGeometry& destination, WzGiConveyorContext* pContext,
                             WzGiSubEntityTraits* pTraits, WzGiShellDataCopy* pScratch);

    // Rewinds the stream, then plays every record while the position is
    // below `end`. Trait records go to the traits (dropped without them),
    // kind 35 to the context's traits-changed notification.
    std::uint64_t play(std::uint64_t end);
    std::uint64_t playAll();

private:
    bool playTrait(WzGiGeometryPlayer::Source& src, std::uint32_t kind);

    WzGiGeometryPlayer m_player;
    WzStreamBuf& m_stream;
    WzGiConveyorContext* m_pContext;
    WzGiSubEntityTraits* m_pTraits;
    WzGiShellDataCopy* m_pScratch;
};
