/*
 * Reads recorded drawing calls from a stream and makes them again on a conveyor geometry. A record
 * is a 32-bit kind followed by its arguments, with no length, so each must be read to its exact
 * end for the next to be found. The plain player starts at the stream's position and refuses trait
 * records; the traits player rewinds, applies trait records itself and passes the geometry on to
 * the plain player's playGeometry. Source is the reading cursor both use, and Records decodes one
 * geometry record. Arrays handed to the destination may be overwritten by the next record.
 */
#include "gi/recorder/WzGiGeometryPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "gi/recorder/WzGiGeometryRecorder.h"
#include "gi/recorder/WzGiRPlPlineProc.h"
#include "gi/recorder/WzGiRecordLayout.h"
#include "gi/recorder/WzGiTraitRecords.h"
#include "gi/simplifier/WzGiShellDataCopy.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

using namespace WzGiRecordBits;

namespace
{
// Extrusions are always recorded; a zero one stands for none.
bool isRecordedZero(const WzGeVector3d& v) noexcept
{
    return v.isZeroLength();
}

// Kinds whose arrays go to the traits player's scratch holder.
bool usesScratch(std::uint32_t kind) noexcept
{
    using R = WzGiGeometryRecorder;
    // For the other kinds play passes no holder, and their arrays come from the stream's pages or
    // the player's buffers.
    return kind == R::kPolyline || kind == R::kPolygon || kind == R::kMesh || kind == R::kShell ||
           kind == R::kTtfPolyDraw;
}
}  // namespace

// A cursor over the stream. pos repeats the stream's own position so that the bounds can be tested
// without asking it; whatever moves the stream must move pos as well, and pos must not pass limit,
// or the subtractions here would wrap.
struct WzGiGeometryPlayer::Source
{
    WzStreamBuf& s;
    // Null for any other kind of stream; its arrays are then always copied.
    WzMemoryStream* pPaged;
    std::uint64_t pos;
    std::uint64_t end;  // records start before it
    std::uint64_t limit;  // the stream's size: a record straddling the end is read whole
    // These belong to the player and outlast this cursor, so their memory is used again by later
    // records and later plays.
    std::vector<std::vector<std::uint8_t>>& buffers;
    // The play loops set this back to 0 for each record, so within one record no two arrays share
    // a buffer.
    std::size_t slot = 0;

    void read(void* p, std::uint64_t n)
    {
        // Compared with what is left, because pos + n could wrap for a damaged length.
        if (n > limit - pos) throw WzError(eUnexpectedEndOfFile);
        auto* b = static_cast<std::uint8_t*>(p);
        while (n)
        {
            // k has 32 bits, so a long read goes in pieces of at most 1 GiB: 2.5 GiB is read as 1,
            // 1 and 0.5.
            const std::uint32_t k = static_cast<std::uint32_t>(n < 0x40000000u ? n : 0x40000000u);
            s.readBytes(b, k);
            b += k;
            n -= k;
            pos += k;
        }
    }
    // Copies the bytes as they lie, so the value's size, layout and byte order must be those it
    // was recorded with. Going through a local lets a record start at any address.
    template <class T>
    T get()
    {
        T v;
        read(&v, sizeof(T));
        return v;
    }
    WzGePoint3d point() { return get<WzGePoint3d>(); }
    WzGeVector3d vector() { return get<WzGeVector3d>(); }
    // A count of elements of `size` bytes must fit in what is left.
    void need(std::int64_t count, std::uint64_t size) const
    {
        // Divides instead of multiplying: 2^61 elements of 8 bytes would wrap to 0 bytes and pass.
        // Testing before any allocation also keeps a damaged count from asking for a huge buffer.
        if (count < 0 || static_cast<std::uint64_t>(count) > (limit - pos) / size) throw WzError(eInvalidInput);
    }
    // The next free copy buffer of at least `bytes` bytes.
    void* buffer(std::uint64_t bytes)
    {
        // Growing the outer vector moves the inner ones, but their bytes stay in place, so
        // pointers already handed out for this record hold.
        if (slot >= buffers.size()) buffers.resize(slot + 1);
        std::vector<std::uint8_t>& b = buffers[slot++];
        // Buffers grow and never shrink; a small array may sit in a large one left by an earlier
        // record.
        if (b.size() < bytes) b.resize(static_cast<std::size_t>(bytes));
        return b.data();
    }
    // n elements: in place when they lie wholly in the current page of a
    // paged memory stream at an address fit for T, else copied into `pInto`
    // (a scratch holder's array) or a buffer of the player. Null for none.
    template <class T>
    const T* array(std::uint64_t n, WzArray<T>* pInto)
    {
        need(static_cast<std::int64_t>(n), sizeof(T));
        if (n == 0) return nullptr;
        const std::uint64_t bytes = n * sizeof(T);
        if (pPaged)
        {
            const std::uint8_t* p = pPaged->contiguousBytes(bytes);
            // The stream packs its records, so an array may start anywhere: doubles at an address
            // that leaves 4 when divided by 8 are copied instead.
            if (p && reinterpret_cast<std::uintptr_t>(p) % alignof(T) == 0)
            {
                // Nothing was read, so both the stream and pos have to be moved past the array by
                // hand.
                s.seek(static_cast<std::int64_t>(bytes), kSeekFromCurrent);
                pos += bytes;
                return reinterpret_cast<const T*>(p);
            }
        }
        if (pInto)
        {
            // The length is set first, so that the pointer taken next has room for n elements.
            pInto->setLogicalLength(static_cast<std::uint32_t>(n));
            T* p = pInto->asArrayPtr();
            read(p, bytes);
            return p;
        }
        void* p = buffer(bytes);
        read(p, bytes);
        return static_cast<const T*>(p);
    }
    void readPolyline(WzGiRPlPlineProc& polyline)
    {
        polyline.readFrom(s, limit);
        // The polyline reads from the stream directly, past this cursor, so pos is fetched again;
        // otherwise all later bounds tests would be off.
        pos = s.position();
    }
};

// Keeps references alone, so the stream and the destination must outlive the player.
WzGiGeometryPlayer::WzGiGeometryPlayer(WzStreamBuf& stream, WzGiConveyorGeometry& destination) noexcept
    : m_stream(stream), m_destination(destination)
{
}

WzGiGeometryPlayer::~WzGiGeometryPlayer() = default;

std::uint64_t WzGiGeometryPlayer::play(std::uint64_t end)
{
    // pos starts where the stream stands, so the caller chooses the first record by seeking there
    // before the call.
    Source src{m_stream, dynamic_cast<WzMemoryStream*>(&m_stream), m_stream.position(), end, m_stream.size(),
               m_buffers};
    while (src.pos < src.end)
    {
        const std::uint32_t kind = src.get<std::uint32_t>();
        src.slot = 0;
        // This player has no traits to set, and skipping the record is not possible without
        // decoding it.
        if (isWzGiTraitRecord(kind)) throw WzError(eInvalidInput);
        playGeometry(src, kind, nullptr);
    }
    // May lie past end: with end = 100, a record that starts at 96 and takes 40 bytes is read
    // whole and gives 136.
    return src.pos;
}

// Given traits win over the context's own. With neither, m_pTraits is null, and trait records are
// read and dropped while the geometry still plays.
WzGiGeometryPlayerTraits::WzGiGeometryPlayerTraits(WzStreamBuf& stream, WzGiConveyorGeometry& destination,
                                                   WzGiConveyorContext* pContext, WzGiSubEntityTraits* pTraits,
                                                   WzGiShellDataCopy* pScratch)
    : m_player(stream, destination),
      m_stream(stream),
      m_pContext(pContext),
      m_pTraits(pTraits ? pTraits : pContext ? &pContext->subEntityTraits() : nullptr),
      m_pScratch(pScratch)
{
}

std::uint64_t WzGiGeometryPlayerTraits::playAll()
{
    return play(m_stream.size());
}

std::uint64_t WzGiGeometryPlayerTraits::play(std::uint64_t end)
{
    // Each call plays from the start of the stream, unlike the plain player. The cursor's starting
    // position of 0 below relies on this.
    m_stream.rewind();
    // The plain player's buffers are borrowed, as its playGeometry works on this same cursor.
    WzGiGeometryPlayer::Source src{m_stream, dynamic_cast<WzMemoryStream*>(&m_stream), 0, end, m_stream.size(),
                                   m_player.m_buffers};
    while (src.pos < src.end)
    {
        const std::uint32_t kind = src.get<std::uint32_t>();
        src.slot = 0;
        if (isWzGiTraitRecord(kind))
        {
            // False means a kind in the trait range that playTrait has no case for; its length is
            // unknown, so the play cannot go on.
            if (!playTrait(src, kind)) throw WzError(eInvalidInput);
            continue;
        }
        if (!m_pScratch || !usesScratch(kind))
        {
            m_player.playGeometry(src, kind, nullptr);
            continue;
        }
        // The holder lends its arrays for this record only.
        struct Release
        {
            WzGiShellDataCopy& holder;
            ~Release()
            {
                // In a destructor this also runs when playGeometry throws, so the holder does not
                // keep the arrays of a record that failed.
                holder.unbind();
                holder.clear(nullptr, nullptr, nullptr);
            }
        } release{*m_pScratch};
        m_player.playGeometry(src, kind, m_pScratch);
    }
    return src.pos;
}

// Applies one trait record, or answers false for a kind it does not know. Each case reads its data
// before it tests t, since the bytes must be consumed even when there are no traits to set. The
// width read has to match the record: one byte more or less and the next kind is read from the
// wrong place.
bool WzGiGeometryPlayerTraits::playTrait(WzGiGeometryPlayer::Source& src, std::uint32_t kind)
{
    WzGiSubEntityTraits* t = m_pTraits;
    // An id is recorded as the 64-bit value of its stub pointer, so it means something only in the
    // process that recorded it, while the object still exists.
    auto id = [&] { return WzDbObjectId(reinterpret_cast<WzDbStub*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>()))); };
    // Mappers, modifiers and fills are recorded by address, not by content: they must still be
    // alive at playback.
    auto ptr = [&] { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>())); };
    switch (kind)
    {
    case kTraitColor:
    {
        // The first byte chooses the form: 0 is followed by a 16-bit colour index, any other value
        // by a 32-bit true colour.
        if (src.get<std::uint8_t>() == 0)
        {
            const std::uint16_t index = src.get<std::uint16_t>();
            if (t) t->setColor(index);
        }
        else
        {
            const WzCmEntityColor c(src.get<std::uint32_t>());
            if (t) t->setTrueColor(c);
        }
        return true;
    }
    case kTraitLayer: { const WzDbObjectId v = id(); if (t) t->setLayer(v); return true; }
    case kTraitLinetype: { const WzDbObjectId v = id(); if (t) t->setLineType(v); return true; }
    case kTraitSelectionMarker: { const auto v = src.get<std::int64_t>(); if (t) t->setSelectionMarker(v); return true; }
    case kTraitFillType: { const auto v = src.get<std::int32_t>(); if (t) t->setFillType(v); return true; }
    case kTraitFillPlane:
    {
        const bool bPresent = src.get<std::uint8_t>() != 0;
        WzGeVector3d v;
        // The vector is stored only when the byte before it says so; without it the traits get
        // null.
        if (bPresent) v = src.vector();
        if (t) t->setFillPlane(bPresent ? &v : nullptr);
        return true;
    }
    case kTraitLineweight: { const auto v = src.get<std::int32_t>(); if (t) t->setLineWeight(v); return true; }
    case kTraitLinetypeScale: { const auto v = src.get<double>(); if (t) t->setLineTypeScale(v); return true; }
    case kTraitThickness: { const auto v = src.get<double>(); if (t) t->setThickness(v); return true; }
    case kTraitPlotStyle:
    {
        const auto type = src.get<std::int32_t>();
        const WzDbObjectId v = id();
        if (t) t->setPlotStyleName(type, v);
        return true;
    }
    case kTraitModified:
        // The record has no data and goes to the context, not to the traits.
        if (m_pContext) m_pContext->onTraitsModified();
        return true;
    case kTraitMaterial: { const WzDbObjectId v = id(); if (t) t->setMaterial(v); return true; }
    case kTraitMapper: { const void* p = ptr(); if (t) t->setMapper(static_cast<const WzGiMapper*>(p)); return true; }
    case kTraitVisualStyle: { const WzDbObjectId v = id(); if (t) t->setVisualStyle(v); return true; }
    case kTraitTransparency: { const auto v = src.get<std::uint32_t>(); if (t) t->setTransparency(v); return true; }
    case kTraitDrawFlags: { const auto v = src.get<std::uint32_t>(); if (t) t->setDrawFlags(v); return true; }
    case kTraitSelectionGeom: { const auto v = src.get<std::uint8_t>(); if (t) t->setSelectionGeom(v != 0); return true; }
    case kTraitShadowFlags: { const auto v = src.get<std::uint32_t>(); if (t) t->setShadowFlags(v); return true; }
    case kTraitSectionable: { const auto v = src.get<std::uint8_t>(); if (t) t->setSectionable(v != 0); return true; }
    case kTraitSelectionFlags:
    {
        // All four bytes are read though the setter takes one; reading a single byte would leave
        // three to be taken for the next kind.
        const auto v = src.get<std::uint32_t>();
        if (t) t->setSelectionFlags(static_cast<std::uint8_t>(v));
        return true;
    }
    case kTraitSecondaryColor:
    {
        const WzCmEntityColor c(src.get<std::uint32_t>());
        if (t) t->setSecondaryTrueColor(c);
        return true;
    }
    case kTraitLineStyleModifiers:
    {
        const void* p = ptr();
        if (t) t->setLineStyleModifiers(static_cast<const WzGiLineStyleModifiers*>(p));
        return true;
    }
    case kTraitFill: { const void* p = ptr(); if (t) t->setFill(static_cast<const WzGiFill*>(p)); return true; }
    default: return false;
    }
}

// The decoding of one geometry record: a member per record kind of
// gi/WzGiPrimitives.def (play + the kind), each reading the
// arguments in the order the recorder wrote them and making the one call.
struct WzGiGeometryPlayer::Records
{
    // The cursor is shared with the play loop, so what is read here moves that loop to the next
    // record.
    Source& src;
    WzGiConveyorGeometry& geom;
    // Arrays of polylines, polygons, meshes, shells and outlines go here when given.
    WzGiShellDataCopy* s;
    // The player's own list, emptied and filled again by each edge record.
    WzArray<WzGeCurve2d*>& curves;

    // Reads the vector into the caller's v and answers its address, or null for a zero one. v must
    // stay in scope until the geometry call is made.
    const WzGeVector3d* extrusion(WzGeVector3d& v)
    {
        v = src.vector();
        return isRecordedZero(v) ? nullptr : &v;
    }
    // A recorded address, neither owned nor checked here; the object must still exist when the
    // record plays.
    const void* ptr() { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>())); }
    // A block of per-element data: its count is 0 or the element count, so
    // that the destination never reads past an array.
    std::uint32_t blockCount(std::uint64_t expected)
    {
        const std::uint32_t count = src.get<std::uint32_t>();
        if (count != 0 && count != expected) throw WzError(eInvalidInput);
        return count;
    }
    const WzGiEdgeData* edgeBlock(std::uint64_t expected, WzGiEdgeData& d)
    {
        const std::uint32_t n = blockCount(expected);
        // An absent block is its count alone: no mask follows it.
        if (!n) return nullptr;
        // The mask says which arrays follow. They are stored in the order of these tests, so the
        // tests cannot change places. d stores the arrays' addresses and is the caller's, so that
        // it lasts until the geometry call.
        const std::uint16_t m = src.get<std::uint16_t>();
        if (m & kEdgeColors) d.setColors(src.array(n, s ? &s->edgeColors : nullptr));
        if (m & kEdgeTrueColors) d.setTrueColors(src.array(n, s ? &s->edgeTrueColors : nullptr));
        if (m & kEdgeLayers) d.setLayers(src.array(n, s ? &s->edgeLayers : nullptr));
        if (m & kEdgeLinetypes) d.setLinetypes(src.array(n, s ? &s->edgeLinetypes : nullptr));
        if (m & kEdgeMarkers) d.setSelectionMarkers(src.array(n, s ? &s->edgeSelectionMarkers : nullptr));
        if (m & kEdgeVisibility) d.setVisibility(src.array(n, s ? &s->edgeVisibility : nullptr));
        return &d;
    }
    const WzGiFaceData* faceBlock(std::uint64_t expected, WzGiFaceData& d)
    {
        const std::uint32_t n = blockCount(expected);
        if (!n) return nullptr;
        // The same scheme as edgeBlock with face arrays. With a holder each array goes to its own
        // member; without one each takes the next free buffer.
        const std::uint16_t m = src.get<std::uint16_t>();
        if (m & kFaceColors) d.setColors(src.array(n, s ? &s->faceColors : nullptr));
        if (m & kFaceTrueColors) d.setTrueColors(src.array(n, s ? &s->faceTrueColors : nullptr));
        if (m & kFaceLayers) d.setLayers(src.array(n, s ? &s->faceLayers : nullptr));
        if (m & kFaceMarkers) d.setSelectionMarkers(src.array(n, s ? &s->faceSelectionMarkers : nullptr));
        // Normals come before the visibilities in the stream.
        if (m & kFaceNormals) d.setNormals(src.array(n, s ? &s->faceNormals : nullptr));
        if (m & kFaceVisibility) d.setVisibility(src.array(n, s ? &s->faceVisibility : nullptr));
        if (m & kFaceMaterials) d.setMaterials(src.array(n, s ? &s->faceMaterials : nullptr));
        if (m & kFaceMappers) d.setMappers(src.array(n, s ? &s->faceMappers : nullptr));
        if (m & kFaceTransparency) d.setTransparency(src.array(n, s ? &s->faceTransparencies : nullptr));
        return &d;
    }
    const WzGiVertexData* vertexBlock(std::uint64_t expected, WzGiVertexData& d)
    {
        const std::uint32_t n = blockCount(expected);
        if (!n) return nullptr;
        const std::uint16_t m = src.get<std::uint16_t>();
        // Stored in every block that is present, between the mask and the arrays, even when no
        // array follows.
        d.setOrientationFlag(src.get<std::int16_t>());
        if (m & kVertexNormals) d.setNormals(src.array(n, s ? &s->vertexNormals : nullptr));
        if (m & kVertexTrueColors) d.setTrueColors(src.array(n, s ? &s->vertexTrueColors : nullptr));
        if (m & kVertexMappingCoords) d.setMappingCoords(src.array(n, s ? &s->vertexMappingCoords : nullptr));
        return &d;
    }
    const WzGePoint3d* points(std::int64_t n)
    {
        // Tested while n is still signed: a negative count is refused before the cast below makes
        // it a huge one.
        src.need(n, sizeof(WzGePoint3d));
        return src.array(std::uint64_t(n), s ? &s->vertices : nullptr);
    }
    // Text: a negative stored length plays back as -1 with the stored characters.
    const char16_t* text(std::int32_t& length)
    {
        const std::int32_t stored = src.get<std::int32_t>();
        // Negated in 64 bits, because the lowest 32-bit value has no positive counterpart. A
        // stored -5 reads 5 characters and gives a length of -1.
        const std::int64_t n = stored < 0 ? -static_cast<std::int64_t>(stored) : stored;
        src.need(n, 2);
        // Two more bytes than the text needs leave room for the terminating zero, which the stream
        // does not hold. A reader given the length -1 finds the end by it.
        auto* p = static_cast<char16_t*>(src.buffer(std::uint64_t(n) * 2 + 2));
        src.read(p, std::uint64_t(n) * 2);
        p[n] = 0;
        length = stored < 0 ? -1 : stored;
        return p;
    }
    // Arrays that are always copied.
    void* copied(std::uint64_t n, std::uint32_t size)
    {
        // A count of ~0, which playNurbs passes for a negative one, turns into -1 here and is
        // refused before n * size is worked out.
        src.need(static_cast<std::int64_t>(n), size);
        void* p = src.buffer(n * size);
        src.read(p, n * size);
        return p;
    }

    void playExtents()
    {
        // Arguments are read into locals before the call. Variables in one declaration are set
        // from left to right, so a is read before b; inside a call's argument list C++ leaves that
        // order open.
        const WzGePoint3d a = src.point(), b = src.point();
        const bool flag = src.get<std::uint8_t>() != 0;
        geom.extentsProc(WzGeExtents3d(a, b), flag);
    }
    void playCircle()
    {
        const WzGePoint3d c = src.point();
        const double r = src.get<double>();
        const WzGeVector3d n = src.vector();
        WzGeVector3d e;
        // The extrusion is always stored, so it is read even when it is zero and null is passed
        // on.
        const WzGeVector3d* pE = extrusion(e);
        geom.circleProc(c, r, n, pE);
    }
    void playCircle3pt()
    {
        const WzGePoint3d a = src.point(), b = src.point(), c = src.point();
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circle3ptProc(a, b, c, pE);
    }
    void playCircArc()
    {
        const WzGePoint3d c = src.point();
        const double r = src.get<double>();
        const WzGeVector3d n = src.vector(), start = src.vector();
        const double sweep = src.get<double>();
        // The arc type takes 16 bits in the stream, here and in the other arc records.
        const std::uint16_t type = src.get<std::uint16_t>();
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circArcProc(c, r, n, start, sweep, type, pE);
    }
    void playCircArc3pt()
    {
        const WzGePoint3d a = src.point(), b = src.point(), c = src.point();
        const std::uint16_t type = src.get<std::uint16_t>();
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.circArc3ptProc(a, b, c, type, pE);
    }
    void playPolyline()
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        const WzGePoint3d* p = points(n);
        const std::uint16_t m = src.get<std::uint16_t>();
        WzGeVector3d nv, ev;
        if (m & kPolyNormal) nv = src.vector();
        if (m & kPolyExtrusion) ev = src.vector();
        // The marker has 64 bits and is stored only when its bit is set; a record without one
        // plays with -1.
        const std::int64_t marker = (m & kPolyMarker) ? src.get<std::int64_t>() : -1;
        geom.polylineProc(n, p, (m & kPolyNormal) ? &nv : nullptr, (m & kPolyExtrusion) ? &ev : nullptr, marker);
    }
    void playPline()
    {
        WzGiRPlPlineProc pl;
        // The polyline reads itself from the stream; the matrix flag follows right after it.
        src.readPolyline(pl);
        const bool bXfm = src.get<std::uint8_t>() != 0;
        WzGeMatrix3d m;
        // 128 bytes are 16 doubles, read straight into the matrix object, so its members must lie
        // in memory as they did when recorded.
        if (bXfm) src.read(&m, 128);
        const std::uint32_t from = src.get<std::uint32_t>();
        const std::uint32_t count = src.get<std::uint32_t>();
        geom.plineProc(pl, bXfm ? &m : nullptr, from, count);
    }
    void playPolygon()
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        const WzGePoint3d* p = points(n);
        // One byte here, where the polyline record has a 16-bit mask with the same bits; the two
        // readers cannot be swapped.
        const std::uint8_t m = src.get<std::uint8_t>();
        WzGeVector3d nv, ev;
        if (m & kPolyNormal) nv = src.vector();
        if (m & kPolyExtrusion) ev = src.vector();
        geom.polygonProc(n, p, (m & kPolyNormal) ? &nv : nullptr, (m & kPolyExtrusion) ? &ev : nullptr);
    }
    void playMesh()
    {
        // Held in 64 bits so that the product does not wrap: 65536 rows by 65536 columns would
        // give 0 vertices in 32 bits and pass the test below.
        const std::uint64_t rows = src.get<std::uint32_t>(), cols = src.get<std::uint32_t>();
        const std::uint64_t nVerts = rows * cols;
        if (nVerts > 0x7FFFFFFFu) throw WzError(eInvalidInput);
        const WzGePoint3d* p = points(static_cast<std::int64_t>(nVerts));
        // A grid of 3 rows and 4 columns has 3 * 3 + 4 * 2 = 17 edges and 2 * 3 = 6 faces. An
        // empty grid is handled apart, because 0 - 1 wraps for unsigned values.
        const std::uint64_t nEdges = rows && cols ? rows * (cols - 1) + cols * (rows - 1) : 0;
        const std::uint64_t nFaces = rows && cols ? (rows - 1) * (cols - 1) : 0;
        WzGiEdgeData ed;
        WzGiFaceData fd;
        WzGiVertexData vd;
        // The blocks are stored as edges, faces, vertices, and each count is checked against the
        // grid's own.
        const WzGiEdgeData* pE = edgeBlock(nEdges, ed);
        const WzGiFaceData* pF = faceBlock(nFaces, fd);
        const WzGiVertexData* pV = vertexBlock(nVerts, vd);
        geom.meshProc(static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(cols), p, pE, pF, pV);
    }
    // What shells and glyph outlines share: vertices, then the face list.
    struct FaceList
    {
        std::uint32_t numVertices;
        const WzGePoint3d* pVertices;
        std::uint32_t size;
        const std::int32_t* pList;
        WzGiFaceListCounts counts;
    };
    // Reads the vertices and the face list, then counts the list's edges and faces. It has to come
    // first, since the blocks after it are checked against those counts.
    FaceList faceList()
    {
        FaceList f{};
        f.numVertices = src.get<std::uint32_t>();
        f.pVertices = points(f.numVertices);
        f.size = src.get<std::uint32_t>();
        // playShell passes the size on as a signed 32-bit number, so a larger one would turn
        // negative.
        if (f.size > 0x7FFFFFFFu) throw WzError(eInvalidInput);
        f.pList = src.array(f.size, s ? &s->faceList : nullptr);
        f.counts = wzGiCountFaceList(f.size, f.pList);
        return f;
    }
    void playShell()
    {
        const FaceList f = faceList();
        WzGiFaceData fd;
        WzGiEdgeData ed;
        WzGiVertexData vd;
        // The same block order as in a mesh, but the edge and face counts come from the face list.
        const WzGiEdgeData* pE = edgeBlock(f.counts.edges, ed);
        const WzGiFaceData* pF = faceBlock(f.counts.faces, fd);
        const WzGiVertexData* pV = vertexBlock(f.numVertices, vd);
        geom.shellProc(f.numVertices, f.pVertices, static_cast<std::int32_t>(f.size), f.pList, pE, pF, pV);
    }
    void playTtfPolyDraw()
    {
        const FaceList f = faceList();
        WzGiFaceData fd;
        // One type byte per vertex, stored between the face list and the face block. No holder
        // array is named for them, so when they cannot be used in place they go to a player
        // buffer.
        const std::uint8_t* pTypes = src.array<std::uint8_t>(f.numVertices, nullptr);
        const WzGiFaceData* pF = faceBlock(f.counts.faces, fd);
        geom.ttfPolyDrawProc(f.numVertices, f.pVertices, f.size, f.pList, pTypes, pF);
    }
    // What both text records start with.
    struct TextHead
    {
        WzGePoint3d position;
        WzGeVector3d direction, up;
        std::int32_t length = 0;
        const char16_t* pMsg = nullptr;
        bool raw = false;
        const WzGiTextStyle* pStyle = nullptr;
    };
    // Reads the common start of both text records. The message lies in a player buffer and the
    // style is a recorded address, so the result is good for this record only.
    TextHead textHead()
    {
        TextHead t;
        t.position = src.point();
        t.direction = src.vector();
        t.up = src.vector();
        t.pMsg = text(t.length);
        t.raw = src.get<std::uint8_t>() != 0;
        t.pStyle = static_cast<const WzGiTextStyle*>(ptr());
        return t;
    }
    void playText()
    {
        const TextHead t = textHead();
        WzGeVector3d e;
        // A plain text record always stores its extrusion, with zero for none, and has no mask.
        const WzGeVector3d* pE = extrusion(e);
        geom.textProc(t.position, t.direction, t.up, t.pMsg, t.length, t.raw, t.pStyle, pE);
    }
    void playTextBox()
    {
        const TextHead t = textHead();
        WzGeVector3d e;
        // Here a mask says whether an extrusion and a box follow, so an absent one takes no bytes;
        // its variable is then passed as null.
        const std::uint16_t m = src.get<std::uint16_t>();
        if (m & kTextExtrusion) e = src.vector();
        WzGePoint3d box[2];
        // 48 bytes are two points of three doubles.
        if (m & kTextExtentsBox) src.read(box, 48);
        geom.textProc2(t.position, t.direction, t.up, t.pMsg, t.length, t.raw, t.pStyle,
                       (m & kTextExtrusion) ? &e : nullptr, (m & kTextExtentsBox) ? box : nullptr);
    }
    void playShape()
    {
        const WzGePoint3d pos = src.point();
        const WzGeVector3d dir = src.vector(), up = src.vector();
        const std::int32_t number = src.get<std::int32_t>();
        const auto* pStyle = static_cast<const WzGiTextStyle*>(ptr());
        WzGeVector3d e;
        const WzGeVector3d* pE = extrusion(e);
        geom.shapeProc(pos, dir, up, number, pStyle, pE);
    }
    void playNurbs()
    {
        const std::int32_t degree = src.get<std::int32_t>();
        const std::int32_t nKnots = src.get<std::int32_t>();
        // Knots, control points and weights are each preceded by their own count. Each call of
        // copied takes another buffer, so all three arrays are still there when the curve is built
        // below.
        const auto* pKnots = static_cast<const double*>(copied(nKnots < 0 ? ~0ull : std::uint64_t(nKnots), 8));
        const std::int32_t nCtrl = src.get<std::int32_t>();
        const auto* pCtrl = static_cast<const WzGePoint3d*>(copied(nCtrl < 0 ? ~0ull : std::uint64_t(nCtrl), 24));
        const std::int32_t nWeights = src.get<std::int32_t>();
        const auto* pWeights = static_cast<const double*>(copied(nWeights < 0 ? ~0ull : std::uint64_t(nWeights), 8));
        const WzGeKnotVector knots(nKnots, pKnots, 1e-9);
        // With no weights the curve gets null and not the address of an empty buffer.
        const WzGeNurbCurve3d curve(degree, knots, pCtrl, nCtrl, nWeights ? pWeights : nullptr, nWeights, false);
        geom.nurbsProc(curve);
    }
    void playEllipArc()
    {
        // The axes are stored with their lengths, which are the radii: a major axis of (3, 4, 0)
        // gives the radius 5 and the direction (0.6, 0.8, 0).
        const WzGePoint3d c = src.point();
        const WzGeVector3d major = src.vector(), minor = src.vector();
        const double start = src.get<double>(), end = src.get<double>();
        const std::uint16_t type = src.get<std::uint16_t>();
        const std::uint16_t m = src.get<std::uint16_t>();
        WzGeVector3d e;
        if (m & kEllipExtrusion) e = src.vector();
        WzGePoint3d ends[2];
        // Two points of three doubles, stored only when the mask says so; otherwise the
        // destination gets null.
        if (m & kEllipEndPoints) src.read(ends, 48);
        const double rMajor = major.length(), rMinor = minor.length();
        // A zero axis keeps a direction of its own so the arc can be built.
        const WzGeVector3d uMajor = rMajor > 0 ? major / rMajor : WzGeVector3d(1, 0, 0);
        // Taken from uMajor, which has a length even when the recorded major axis is zero.
        const WzGeVector3d uMinor = rMinor > 0 ? minor / rMinor : uMajor.perpVector();
        const WzGeEllipArc3d arc(c, uMajor, uMinor, rMajor, rMinor, start, end);
        geom.ellipArcProc(arc, (m & kEllipEndPoints) ? ends : nullptr, type, (m & kEllipExtrusion) ? &e : nullptr);
    }
    void playRaster()
    {
        const WzGePoint3d o = src.point();
        const WzGeVector3d u = src.vector(), v = src.vector();
        // The image is recorded by address, so whoever recorded it has to keep it alive until
        // playback.
        const auto* pImage = static_cast<const WzGiRasterImage*>(ptr());
        const std::uint32_t n = src.get<std::uint32_t>();
        // An empty boundary gives null with a count of 0.
        const WzGePoint2d* pBoundary = src.array<WzGePoint2d>(n, nullptr);
        const bool transparency = src.get<std::uint8_t>() != 0;
        const double a = src.get<double>(), b = src.get<double>(), f = src.get<double>();
        geom.rasterProc(o, u, v, pImage, pBoundary, n, transparency, a, b, f);
    }
    void playMetafile()
    {
        const WzGePoint3d o = src.point();
        const WzGeVector3d u = src.vector(), v = src.vector();
        // Recorded by address like the image of a raster, with its two flags stored after it as
        // one byte each.
        const auto* pMeta = static_cast<const WzGiMetafile*>(ptr());
        const bool f1 = src.get<std::uint8_t>() != 0;
        const bool f2 = src.get<std::uint8_t>() != 0;
        geom.metafileProc(o, u, v, pMeta, f1, f2);
    }
    void playXline()
    {
        const WzGePoint3d a = src.point(), b = src.point();
        geom.xlineProc(a, b);
    }
    void playRay()
    {
        const WzGePoint3d a = src.point(), b = src.point();
        geom.rayProc(a, b);
    }
    void playXlineDir()
    {
        const WzGePoint3d a = src.point();
        const WzGeVector3d d = src.vector();
        geom.xlineDirProc(a, d);
    }
    void playRayDir()
    {
        const WzGePoint3d a = src.point();
        const WzGeVector3d d = src.vector();
        geom.rayDirProc(a, d);
    }
    void playPolypoint()
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        // Stored before the points, although the call takes it last.
        const std::int32_t size = src.get<std::int32_t>();
        const WzGePoint3d* p = points(n);
        // The mask is stored even for no points and must be read then too. Arrays whose bit is
        // clear are passed as null; the others follow in the order of the lines below.
        const std::uint32_t m = src.get<std::uint32_t>();
        const bool any = n != 0;
        const auto* pColors = any && (m & kPointColors) ? src.array<WzCmEntityColor>(n, nullptr) : nullptr;
        const auto* pTransp = any && (m & kPointTransparency) ? src.array<std::uint32_t>(n, nullptr) : nullptr;
        const auto* pNormals = any && (m & kPointNormals) ? src.array<WzGeVector3d>(n, nullptr) : nullptr;
        const auto* pExtr = any && (m & kPointExtrusions) ? src.array<WzGeVector3d>(n, nullptr) : nullptr;
        const auto* pMarkers = any && (m & kPointMarkers) ? src.array<std::int64_t>(n, nullptr) : nullptr;
        geom.polypointProc(n, p, pColors, pTransp, pNormals, pExtr, pMarkers, size);
    }
    void playRowOfDots()
    {
        const std::int32_t n = src.get<std::int32_t>();
        const WzGePoint3d start = src.point();
        const WzGeVector3d step = src.vector();
        geom.rowOfDotsProc(static_cast<std::uint32_t>(n), start, step);
    }
    void playEdges()
    {
        const std::uint32_t n = src.get<std::uint32_t>();
        // Each curve takes 8 bytes, so a damaged count is refused before the list starts to grow.
        src.need(n, 8);
        // The list still has the curves of the last edge record, which would otherwise be played
        // again. It stores recorded addresses and does not own the curves.
        curves.setLogicalLength(0);
        for (std::uint32_t i = 0; i < n; ++i)
            curves.append(reinterpret_cast<WzGeCurve2d*>(static_cast<std::uintptr_t>(src.get<std::uint64_t>())));
        // As in a pline record, a byte says whether a matrix of 16 doubles follows; without one
        // the destination gets null.
        const bool bXfm = src.get<std::uint8_t>() != 0;
        WzGeMatrix3d m;
        if (bXfm) src.read(&m, 128);
        geom.edgeProc(curves, bXfm ? &m : nullptr);
    }
};

void WzGiGeometryPlayer::playGeometry(Source& src, std::uint32_t kind, WzGiShellDataCopy* pScratch)
{
    using R = WzGiGeometryRecorder;
    // Built anew for each record; it just joins references, and the buffers and the curve list
    // stay with the player.
    Records records{src, m_destination, pScratch, m_curves};
    switch (kind)
    {
// The included list calls one of these three macros per entry, and each makes a case that calls
// the member named play plus the kind. A new entry in the list therefore needs such a member in
// Records, or this switch does not compile.
#define WZ_GI_PRIMITIVE(name, params, args, Kind, number) \
    case R::k##Kind: records.play##Kind(); return;
#define WZ_GI_PRIMITIVE_DEFAULTED(name, params, args, Kind, number) \
    case R::k##Kind: records.play##Kind(); return;
#define WZ_GI_OPERATION_RECORDED(name, params, args, Kind, number) \
    case R::k##Kind: records.play##Kind(); return;
#include "gi/WzGiPrimitives.def"
    // The length of an unknown record cannot be told, so there is no way to skip it and go on with
    // the next.
    default: throw WzError(eInvalidInput);
    }
}
