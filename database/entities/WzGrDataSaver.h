#pragma once
// Proxy-graphics recorders: draw contexts that, instead of drawing, write one
// record per primitive and per trait change into a byte block, for programs
// that do not know an entity's class. The plain saver records what it is
// given; the transformer first transforms every primitive by a matrix; the
// R14 form (version code 21 and older) has no transform records, so pushed
// model transforms are applied to the primitives instead. Made on the stack
// (as WzStaticRxObject) for one recording.
//
// Records: a 32-bit size (its 8-byte header included), a 32-bit opcode, the
// data; all little-endian, points and vectors three doubles. Traits are
// written as records before the next primitive when they changed, so an
// entity that draws nothing records nothing. Meshes, shells, lightweight
// polylines, clip boundaries, images and elliptical arcs have records of
// their own (older versions get lightweight polylines and elliptical arcs as
// polylines and arcs); NURBS curves are recorded as polylines through their
// samples. A record that would pass 2^31 bytes fails the capture with 5
// "Invalid input".

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDummyDraw.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbEntity;

class WzGrDataSaver : public WzGiDummySubEntityTraits,
                      public WzGiDummyCommonDraw<WzGiWorldDraw>,
                      public WzGiDummyGeometry<WzGiWorldGeometry>
{
public:
    // Record opcodes.
    enum Opcode : std::int32_t
    {
#define WZ_GRDATA_OP(code, name, read) k##name = code,
#include "database/proxies/WzGrDataOpcodes.def"
#undef WZ_GRDATA_OP
        kOpcodeCount
    };
    // Nested drawables deeper than this are not drawn.
    static constexpr int kMaxNesting = 64;

    WzGrDataSaver() = default;
    // Binds the recorder to the output (appended to), the database whose
    // tables give layer, linetype and plot style indices, and the version
    // code of the target format (33 when not told).
    void prepare(WzArray<std::uint8_t>* pOut, WzDbDatabase* pDb, int version = 33);
    // Draws the entity: its attributes, then its world draw.
    void drawEntity(WzDbEntity* pEntity);
    std::int32_t recordCount() const noexcept { return m_count; }

    using WzGiSubEntityTraits::addReference;
    using WzGiSubEntityTraits::releaseReference;
    using WzGiSubEntityTraits::referenceCount;

    // --- traits: each change is a record ----------------------------------------------
    void setColor(std::uint16_t colorIndex) override;
    void setTrueColor(const WzCmEntityColor& color) override;
    void setLayer(WzDbObjectId layerId) override;
    void setLineType(WzDbObjectId linetypeId) override;
    void setSelectionMarker(std::int64_t marker) override;
    void setFillType(std::int32_t fillType) override;
    void setLineWeight(std::int32_t lineweight) override;
    void setLineTypeScale(double scale) override;
    void setThickness(double thickness) override;
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override;
    void setMaterial(WzDbObjectId materialId) override;
    void setMapper(const WzGiMapper* pMapper) override;

    // --- world draw ----------------------------------------------------------------------
    WzGiRegenType regenType() const override { return WzGiRegenType(6); }
    WzGiSubEntityTraits& subEntityTraits() const override { return *const_cast<WzGrDataSaver*>(this); }
    WzGiGeometry* rawGeometry() const override { return const_cast<WzGrDataSaver*>(this); }
    WzGiWorldGeometry& geometry() const override { return *const_cast<WzGrDataSaver*>(this); }

    // --- geometry ------------------------------------------------------------------------
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void popModelTransform() override;
    void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) override;
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override;
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                     std::int32_t arcType) override;
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType) override;
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal = nullptr,
                  std::int64_t = -1) override;
    using WzGiDummyGeometry<WzGiWorldGeometry>::polygon;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              double height, double width, double oblique, const WzString& text) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pText, std::int32_t length, bool raw, const WzGiTextStyle& style) override;
    void xline(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void ray(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs) override;
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
              const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override;
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
               const WzGiVertexData* pVertexData) override;
    void nurbs(const WzGeNurbCurve3d& curve) override;
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::int32_t arcType) override;
    using WzGiDummyGeometry<WzGiWorldGeometry>::pushClipBoundary;
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override;
    void popClipBoundary() override;
    void image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
               const WzGeVector3d& vVec, std::int32_t transparencyMode) override;
    void draw(WzGiDrawable* pDrawable) override;
    void setExtents(const WzGeExtents3d& extents) override;

protected:
    // The transformer's hooks: points and vectors as recorded, and the factor
    // of lengths (text heights and widths, radii).
    virtual WzGePoint3d mapPoint(const WzGePoint3d& point) const { return point; }
    virtual WzGeVector3d mapVector(const WzGeVector3d& vector) const { return vector; }
    virtual double mapLength(double length) const { return length; }

    // A trait's record data, written before the next primitive when it differs
    // from what was written last for that trait.
    void setTrait(std::int32_t opcode, std::vector<std::uint8_t> data);
    void flushTraits();
    // One record: begin (a primitive first writes the changed traits), the
    // data, end (the size is filled in then).
    void beginPrimitive(std::int32_t opcode);
    void begin(std::int32_t opcode);
    void end();
    void putInt32(std::int32_t value);
    void putDouble(double value);
    void putPoint(const WzGePoint3d& point);
    void putVector(const WzGeVector3d& vector);
    // A string with a terminator, padded with zero bytes to whole words: in
    // UTF-16 for wide records, else in the drawing's code page.
    void putString(const WzString& text, bool wide);
    WzAnsiString narrowForm(const WzString& text) const;
    // A size that fits a record's 32-bit fields; 5 "Invalid input" thrown
    // past them.
    static std::uint32_t checkedSize(std::uint64_t size);
    // The matrix the recorder maps points by (the identity for the plain one).
    virtual WzGeMatrix3d mappingMatrix() const { return WzGeMatrix3d::kIdentity; }
    // The edge, face and vertex arrays of a mesh or shell.
    void putShellAttributes(std::uint64_t edges, std::uint64_t faces, std::uint64_t vertices,
                            const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                            const WzGiVertexData* pVertexData);
    // The position of a record of a symbol table or dictionary entry; -1 when
    // it is not in the database.
    std::int32_t indexInTable(const WzDbObjectId& tableId, const WzDbObjectId& id) const;

    WzArray<std::uint8_t>* m_pOut = nullptr;
    WzDbDatabase* m_pDb = nullptr;
    int m_version = 33;
    std::int32_t m_count = 0;
    // Traits by opcode: set since the last primitive, and last written.
    std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> m_pendingTraits, m_writtenTraits;
    std::uint32_t m_recordStart = 0;
    int m_depth = 0;
};

// Records every primitive transformed by a matrix (the identity when none is
// given); lengths scale by the matrix's uniform scale.
class WzGrDataTransformer : public WzGrDataSaver
{
public:
    explicit WzGrDataTransformer(const WzGeMatrix3d& xform = WzGeMatrix3d::kIdentity) : m_xform(xform) {}
    const WzGeMatrix3d& transform() const noexcept { return m_xform; }

protected:
    WzGePoint3d mapPoint(const WzGePoint3d& point) const override;
    WzGeVector3d mapVector(const WzGeVector3d& vector) const override;
    double mapLength(double length) const override;
    WzGeMatrix3d mappingMatrix() const override { return m_xform; }

    WzGeMatrix3d m_xform;
};

// The form of version code 21 and older: model transforms are not records;
// a push multiplies the current matrix (saved on a stack), a pop takes it back.
class WzGrDataSaverR14 : public WzGrDataTransformer
{
public:
    using WzGrDataTransformer::WzGrDataTransformer;
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void popModelTransform() override;

private:
    std::vector<WzGeMatrix3d> m_saved;
};
