#pragma once
// A conveyor sink that draws nothing: every primitive it receives is appended
// as one binary record to its own paged memory stream (pages of 4096 bytes),
// to be replayed later, call for call, into another conveyor geometry. The
// records hold raw addresses (styles, images, metafiles, 2D curves, object-id
// stubs): a recording is replayed only inside the process that made it,
// while those objects live.
//
// Records are written at the stream's position, so after rewind new records
// overwrite old ones; only what lies before the position is played.

#include <cstdint>

#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "runtime/streams/WzStreamBuf.h"

class WzGiGeometryRecorder : public WzGiConveyorGeometry
{
public:
    static constexpr std::uint32_t kPageSize = 4096;

    // Record kinds of the primitives (trait kinds are the traits recorder's).
    enum RecordKind : std::uint32_t
    {
#define WZ_GI_PRIMITIVE(name, params, args, Kind, number) k##Kind = number,
#define WZ_GI_PRIMITIVE_DEFAULTED(name, params, args, Kind, number) k##Kind = number,
#define WZ_GI_OPERATION_RECORDED(name, params, args, Kind, number) k##Kind = number,
#include "gi/WzGiPrimitives.def"
    };

    // Pages of pageSize bytes (small pages make records straddle them).
    explicit WzGiGeometryRecorder(std::uint32_t pageSize = kPageSize);
    ~WzGiGeometryRecorder() override;
    WzGiGeometryRecorder(const WzGiGeometryRecorder&) = delete;
    WzGiGeometryRecorder& operator=(const WzGiGeometryRecorder&) = delete;

    // The stream: the end of what was recorded since the last rewind, and the
    // usual moves and reads.
    std::uint64_t position() { return m_pStream->position(); }
    void rewind() { m_pStream->rewind(); }
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) { return m_pStream->seek(offset, origin); }
    std::uint64_t size() { return m_pStream->size(); }
    void readBytes(void* pDest, std::uint32_t n) { m_pStream->readBytes(pDest, n); }
    WzStreamBuf& stream() const noexcept { return *m_pStream; }

    // Every primitive and the extents, each as one record of its kind.
#define WZ_GI_OVERRIDE_RECORDED
#include "gi/WzGiPrimitives.def"

protected:
    void bytes(const void* p, std::uint32_t n) { m_pStream->writeBytes(p, n); }
    template <class T>
    void put(const T& v)
    {
        bytes(&v, sizeof(T));
    }
    void putKind(std::uint32_t kind) { put(kind); }
    void putPoint(const WzGePoint3d& p) { bytes(&p, 24); }
    void putVector(const WzGeVector3d& v) { bytes(&v, 24); }
    // The vector, or three zeros for none.
    void putOptVector(const WzGeVector3d* p);
    void putPoints(std::uint32_t n, const WzGePoint3d* p);
    void putString(const char16_t* pMsg, std::int32_t length);
    void putPointer(const void* p) { put(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    void putEdgeBlock(std::uint32_t count, const WzGiEdgeData* p);
    void putFaceBlock(std::uint32_t count, const WzGiFaceData* p);
    void putVertexBlock(std::uint32_t count, const WzGiVertexData* p);

private:
    WzMemoryStreamPtr m_pStream;
};

// Element counts of a shell face list: entries n > 0 open a face, n <= 0 a
// hole of the face before; every entry adds abs(n) edges. An entry that runs
// past the list ends the walk.
struct WzGiFaceListCounts
{
    std::uint64_t edges = 0;
    std::uint64_t faces = 0;
};
WzGiFaceListCounts wzGiCountFaceList(std::int64_t faceListSize, const std::int32_t* pFaceList) noexcept;
