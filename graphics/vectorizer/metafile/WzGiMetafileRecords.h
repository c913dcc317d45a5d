/*
 * Declares the classes that hold recorded conveyor calls, built on CBaseRecord with its play and
 * memoryUsage methods. Small records are plain members filled by a constructor. Polygon, polyline
 * and shell-run records have a private constructor and a static create function, because their
 * arrays need room behind the object. Mesh, shell, point-set and edge records own separate data
 * that their destructors release. The memoryUsage figures are literals or formulas written by
 * hand, so they do not follow a change of the fields by themselves.
 */
#pragma once
// The geometry records of recorded display lists. Each keeps copies of its
// arguments (in the record's own pool block where they are arrays) and plays
// the conveyor operation it was made from.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiMetafile.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiRasterImage.h"
#include "gi/WzGiShellData.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "gi/recorder/WzGiRPlPlineProc.h"
#include "runtime/objects/WzArray.h"

// A forward declaration is enough here, as the curves are held by pointer; code that copies or
// deletes them needs the full type.
class WzGeCurve2d;

// An optional vector kept inline: the pointer is null when none was given.
struct WzGiOptVector
{
    WzGeVector3d value;
    // Null or the address of value in this same object. A copied struct would still point into the
    // old one, so call set on the object that stays, as the records do.
    const WzGeVector3d* ptr = nullptr;
    void set(const WzGeVector3d* p) noexcept
    {
        if (p)
        {
            value = *p;
            ptr = &value;
        }
        else
            ptr = nullptr;
    }
};

// Base of the records that take an optional extrusion. Their play methods pass m_extrusion.ptr on,
// null or not.
class RecExtruded : public CBaseRecord
{
protected:
    explicit RecExtruded(const WzGeVector3d* pExtrusion) { m_extrusion.set(pExtrusion); }
    WzGiOptVector m_extrusion;
};

class RecCircle : public RecExtruded
{
public:
    RecCircle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d* pExtrusion)
        : RecExtruded(pExtrusion), m_center(center), m_radius(radius), m_normal(normal)
    {
    }
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 104; }

private:
    WzGePoint3d m_center;
    double m_radius;
    WzGeVector3d m_normal;
};

class RecCircle3pt : public RecExtruded
{
public:
    RecCircle3pt(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGeVector3d* pExtrusion)
        : RecExtruded(pExtrusion), m_p{a, b, c}
    {
    }
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 120; }

private:
    WzGePoint3d m_p[3];
};

class RecCircularArc : public RecExtruded
{
public:
    RecCircularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d& start,
                   double sweep, std::int32_t arcType, const WzGeVector3d* pExtrusion)
        : RecExtruded(pExtrusion), m_center(center), m_radius(radius), m_normal(normal), m_start(start),
          m_sweep(sweep), m_arcType(arcType)
    {
    }
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 144; }

private:
    WzGePoint3d m_center;
    double m_radius;
    WzGeVector3d m_normal, m_start;
    double m_sweep;
    std::int32_t m_arcType;
};

class RecCircularArc3pt : public RecExtruded
{
public:
    RecCircularArc3pt(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t arcType,
                      const WzGeVector3d* pExtrusion)
        : RecExtruded(pExtrusion), m_p{a, b, c}, m_arcType(arcType)
    {
    }
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 128; }

private:
    WzGePoint3d m_p[3];
    std::int32_t m_arcType;
};

class RecEllipArc : public RecExtruded
{
public:
    RecEllipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t arcType,
                const WzGeVector3d* pExtrusion);
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 120; }

private:
    WzGeEllipArc3d m_arc;
    // Hold the caller's points only when m_hasEnds is true.
    WzGePoint3d m_ends[2];
    bool m_hasEnds;
    std::uint32_t m_arcType;
};

// Points follow the record in its pool block.
class RecPolygon : public RecExtruded
{
public:
    // The constructor is private because a plain new would leave no room for the points that play
    // reads behind the object.
    static RecPolygon* create(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                              const WzGeVector3d* pExtrusion);
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    // Four points give 24*4 + 72 = 168.
    std::uint64_t memoryUsage() const override { return 24ull * m_count + 72; }

private:
    RecPolygon(std::uint32_t count, const WzGeVector3d* pNormal, const WzGeVector3d* pExtrusion);
    const WzGePoint3d* points() const noexcept;
    // Optional like the extrusion: its ptr is null when no normal was given.
    WzGiOptVector m_normal;
    std::uint32_t m_count;
};

// A run of polylines of one normal, extrusion and marker: points, then the
// per-polyline counts when there are several, after the record.
class RecPolylineArray : public RecExtruded
{
public:
    // counts null: one polyline of total points.
    static RecPolylineArray* create(std::uint32_t total, const WzGePoint3d* pPoints, std::uint32_t numPolylines,
                                    const std::uint32_t* pCounts, const WzGeVector3d* pNormal,
                                    const WzGeVector3d* pExtrusion, std::int64_t marker);
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 24ull * m_total + 80; }
    // Without stored counts the answer is 1, whatever number create was given.
    std::uint32_t polylines() const noexcept { return m_counts ? m_numPolylines : 1; }
    // i must be below polylines(). It is ignored when no counts are stored, as the single polyline
    // has all the points.
    std::uint32_t countAt(std::uint32_t i) const noexcept { return m_counts ? counts()[i] : m_total; }

private:
    RecPolylineArray(std::uint32_t total, std::uint32_t numPolylines, bool withCounts, const WzGeVector3d* pNormal,
                     const WzGeVector3d* pExtrusion, std::int64_t marker);
    const WzGePoint3d* points() const noexcept;
    const std::uint32_t* counts() const noexcept;
    WzGiOptVector m_normal;
    // One marker for the run, sent again with each polyline.
    std::int64_t m_marker;
    std::uint32_t m_total;
    std::uint32_t m_numPolylines;
    // Tells whether a counts array lies behind the points; counts() may be read only when this is
    // true.
    bool m_counts;
};

// Copies of the per-edge, per-face and per-vertex arrays of a shell or
// mesh, in one pool block; absent arrays stay null.
class WzGiRecordShellData
{
public:
    WzGiRecordShellData() = default;
    // Copying is ruled out because the data objects point into m_pBlock, and two owners would both
    // free it.
    WzGiRecordShellData(const WzGiRecordShellData&) = delete;
    WzGiRecordShellData& operator=(const WzGiRecordShellData&) = delete;
    ~WzGiRecordShellData() { wzGiRecordFree(m_pBlock); }
    // The counts are the lengths of the arrays in each group. The caller derives them, from the
    // grid for a mesh and from the face list for a shell.
    void copy(const WzGiEdgeData* pEdges, std::uint64_t edges, const WzGiFaceData* pFaces, std::uint64_t faces,
              const WzGiVertexData* pVertices, std::uint64_t vertices);
    // Null means that no edge data was given at all, which differs from edge data that has no
    // arrays.
    const WzGiEdgeData* edges() const noexcept { return m_hasEdges ? &m_edges : nullptr; }
    const WzGiFaceData* faces() const noexcept { return m_hasFaces ? &m_faces : nullptr; }
    const WzGiVertexData* vertices() const noexcept { return m_hasVertices ? &m_vertices : nullptr; }

private:
    // Backs the arrays of the three data objects below, so it has to live as long as they are in
    // use.
    void* m_pBlock = nullptr;
    WzGiEdgeData m_edges;
    WzGiFaceData m_faces;
    WzGiVertexData m_vertices;
    bool m_hasEdges = false, m_hasFaces = false, m_hasVertices = false;
};

// A grid of vertices with optional data per edge, face and vertex. The vertices have a block of
// their own, apart from the one in m_data.
class RecMesh : public CBaseRecord
{
public:
    RecMesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdges,
            const WzGiFaceData* pFaces, const WzGiVertexData* pVertexData);
    ~RecMesh() override;
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override;

private:
    // The edge and face counts are worked out from these two when needed and are not stored.
    std::uint32_t m_rows, m_columns;
    WzGePoint3d* m_pVertices = nullptr;
    WzGiRecordShellData m_data;
};

// A shell given by vertices and a face list, which share one block; the optional data lies in the
// block of m_data.
class RecShell : public CBaseRecord
{
public:
    RecShell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
             const std::int32_t* pFaceList, const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
             const WzGiVertexData* pVertexData);
    ~RecShell() override;
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override;

private:
    std::uint32_t m_numVertices;
    // The number of integers in the list, loop lengths included, and not the number of faces: two
    // triangles take 8.
    std::int32_t m_faceListSize;
    // Counted from the face list in the constructor. They size the copied edge and face data and
    // feed memoryUsage.
    std::uint32_t m_edges = 0, m_faces = 0;
    // The start of the shared block, and so the pointer the destructor frees.
    WzGePoint3d* m_pVertices = nullptr;
    // Lies inside the block of m_pVertices, so it must not be freed by itself.
    std::int32_t* m_pFaceList = nullptr;
    WzGiRecordShellData m_data;
};

// Edges (sum of loop lengths) and faces (positive loops) of a face list
// already checked to parse.
void wzGiCountShellLoops(std::int32_t faceListSize, const std::int32_t* pFaceList, std::uint32_t& edges,
                         std::uint32_t& faces);

// One entry per shell of a joined run.
struct WzGiShellEntry
{
    // These are counts and not offsets, so a shell's position comes from adding up the entries
    // before it. Zero normals means the shell has none. A nonzero flagBytes makes play send it to
    // ttfPolyDrawProc instead of shellProc.
    std::uint32_t vertices, faceListSize, normals, flagBytes;
};

// Many shells kept as one record with joined arrays, which play takes apart again by the entries.
class RecShellArray : public CBaseRecord
{
public:
    // The blocks follow the record: vertices, normals, face lists, flag bytes.
    static RecShellArray* create(const WzGiShellEntry* pEntries, std::uint32_t numEntries,
                                 const WzGePoint3d* pVertices, std::uint32_t numVertices,
                                 const WzGeVector3d* pNormals, std::uint32_t numNormals, const std::int32_t* pFaces,
                                 std::uint32_t numFaceInts, const std::uint8_t* pFlags, std::uint32_t numFlags,
                                 const WzGeExtents3d& extents, std::int32_t extentsSpace);
    ~RecShellArray() override;
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override;
    std::uint32_t shells() const noexcept { return m_numEntries; }
    // In world coordinates, as play puts them through the view's world-to-device matrix.
    const WzGeExtents3d& extents() const noexcept { return m_extents; }

private:
    // Private, since create has to reserve the room behind the object and set the pointers.
    RecShellArray() = default;
    // A separate block owned by the record, and the one the destructor has to free.
    WzGiShellEntry* m_pEntries = nullptr;
    std::uint32_t m_numEntries = 0;
    // This pointer and the next three lead into the record's own block.
    const WzGePoint3d* m_pVertices = nullptr;
    const WzGeVector3d* m_pNormals = nullptr;
    const std::int32_t* m_pFaces = nullptr;
    const std::uint8_t* m_pFlags = nullptr;
    WzGeExtents3d m_extents;
    // Chooses the coordinates of the quad that replaces a tiny run; the full shells are drawn
    // without looking at it.
    std::int32_t m_space = 0;
};

// Points with up to five optional arrays, each as long as the points when present.
class RecPolypoint : public CBaseRecord
{
public:
    RecPolypoint(std::uint32_t n, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                 const std::uint32_t* pTransparency, const WzGeVector3d* pNormals, const WzGeVector3d* pExtrusions,
                 const std::int64_t* pMarkers, std::int32_t pointSize);
    ~RecPolypoint() override;
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override;

private:
    // Holds the points and the optional arrays. The pointers below lead into it, and a null one
    // means the array was not given.
    void* m_pBlock = nullptr;
    std::uint32_t m_n;
    const WzGePoint3d* m_pPoints = nullptr;
    const WzCmEntityColor* m_pColors = nullptr;
    const std::uint32_t* m_pTransparency = nullptr;
    const WzGeVector3d* m_pNormals = nullptr;
    const WzGeVector3d* m_pExtrusions = nullptr;
    const std::int64_t* m_pMarkers = nullptr;
    std::int32_t m_pointSize;
};

// Keeps the count, start and step as given and not one point per dot, so its size does not grow
// with n.
class RecRowOfDots : public CBaseRecord
{
public:
    RecRowOfDots(std::uint32_t n, const WzGePoint3d& start, const WzGeVector3d& step)
        : m_n(n), m_start(start), m_step(step)
    {
    }
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 72; }

private:
    std::uint32_t m_n;
    WzGePoint3d m_start;
    WzGeVector3d m_step;
};

// An image with the outline of the part shown. The record keeps its own
// copy of the pixels: a clone may share the caller's pixel block, which
// need not outlive the metafile.
class RecRasterImage : public CBaseRecord
{
public:
    // WzError 9 when the pixels cannot be copied; WzError 5 for an image
    // whose size its rows cannot hold.
    RecRasterImage(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                   const WzGiRasterImage& image, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                   bool transparency);
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    // The record and the copy it keeps: rows, palette and colours.
    std::uint64_t memoryUsage() const override;
    // Borrowed from the record, so it must not be used after the record is gone.
    const WzGiRasterImage* image() const noexcept { return m_pImage.get(); }
    // Has at least three points, as the constructor turns shorter input into a rectangle of four.
    const WzArray<WzGePoint2d>& boundary() const noexcept { return m_boundary; }

private:
    WzGePoint3d m_origin;
    WzGeVector3d m_u, m_v;
    WzGiRasterImagePtr m_pImage;
    WzArray<WzGePoint2d> m_boundary;
    bool m_transparency;
};

// A device metafile object, kept as a clone.
class RecMetafile : public CBaseRecord
{
public:
    // The caller makes the clone. The record takes the pointer over by move and does not clone
    // again.
    RecMetafile(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, WzGiMetafilePtr pClone,
                bool dcAligned, bool allowClipping)
        : m_origin(origin), m_u(u), m_v(v), m_pMetafile(std::move(pClone)), m_dcAligned(dcAligned),
          m_allowClipping(allowClipping)
    {
    }
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    std::uint64_t memoryUsage() const override { return 104; }

private:
    WzGePoint3d m_origin;
    WzGeVector3d m_u, m_v;
    WzGiMetafilePtr m_pMetafile;
    bool m_dcAligned, m_allowClipping;
};

// Owns copies of the edge curves and deletes them in its destructor.
class RecEdge : public CBaseRecord
{
public:
    RecEdge(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform);
    ~RecEdge() override;
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    // Charges 24 per entry, null ones included, and does not ask the curves for their size. Three
    // entries give 224.
    std::uint64_t memoryUsage() const override { return 24ull * m_curves.length() + 152; }

private:
    // Entries can be null where the recorded list had null.
    WzArray<WzGeCurve2d*> m_curves;
    // Set from the caller only when m_hasXform is true; otherwise play passes null in its place.
    WzGeMatrix3d m_xform;
    bool m_hasXform;
};

class RecPline : public CBaseRecord
{
public:
    // Fills the record's own polyline object from the argument, so play does not need the caller's
    // polyline.
    RecPline(const WzGiPolyline& polyline, const WzGeMatrix3d* pXform, std::uint32_t from, std::uint32_t count);
    void play(WzGiConveyorGeometry& g, WzGiConveyorContext& c) const override;
    // Ten vertices give 64*10 + 152 = 792.
    std::uint64_t memoryUsage() const override { return 64ull * m_polyline.numVerts() + 152; }

private:
    WzGiRPlPlineProc m_polyline;
    WzGeMatrix3d m_xform;
    bool m_hasXform;
    // Kept as given and handed to plineProc unchanged; the whole polyline is stored whatever they
    // say.
    std::uint32_t m_from, m_count;
};
