#pragma once
// The metafiler: the conveyor node that records instead of drawing. Every
// primitive that reaches it becomes a record of the current metafile, and
// every change of traits the owner reports becomes trait records, so that
// playing the metafile later reproduces the same calls. Runs of polylines
// with equal settings and of plain shells join into single records; curves,
// text and shapes the node does not record are reduced by its simplifier.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/vectorizer/metafile/WzGiMetafileRecords.h"
#include "graphics/vectorizer/metafile/WzGiTraitsRecorder.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"

class WzGiDeviation;
class WzGiSubEntityTraitsData;

// Coordinate spaces of the geometry reaching the node, for the extents of
// shell runs.
enum WzGiExtentsSpace : std::int32_t
{
    kWzGiExtentsNone = 0,
    kWzGiExtentsModel = 1,
    kWzGiExtentsWorld = 2,
    kWzGiExtentsEye = 3,
    kWzGiExtentsDevice = 4,
};

class WzGiMetafiler : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiMetafiler)

    virtual void setMetafile(WzGiGeometryMetafile* pMetafile) = 0;
    virtual WzGiGeometryMetafile* metafile() const = 0;
    virtual void addToMetafile(WzGiGeometryMetafile* pMetafile) = 0;
    virtual void setDeviation(const WzGiDeviation* pDeviation) = 0;
    virtual void setDeviation(const WzArray<double>& deviations) = 0;
    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    virtual void setExtentsSpace(std::int32_t space) = 0;
    virtual std::int32_t extentsSpace() const = 0;
    // The context's effective traits, without by-block traits.
    virtual bool saveTraits() = 0;
    virtual bool saveTraits(const WzGiSubEntityTraitsData* pByBlock) = 0;
    // False while no metafile is current.
    virtual bool saveTraits(const WzGiSubEntityTraitsData* pTraits, const WzGiSubEntityTraitsData* pByBlock) = 0;
    virtual void flush(bool force) = 0;
    // Appends a record (its link null); answers the previous last record,
    // null when the record became the first.
    virtual WzGiGeometryMetafile::Record* addRecord(WzGiGeometryMetafile::Record* pRecord) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiMetafilerPtr = WzSmartPtr<WzGiMetafiler>;

class WzGiMetafilerImpl : public WzGiConveyorNodeImpl<WzGiMetafilerImpl, WzGiMetafiler>,
                          public WzGiGeometrySimplifier
{
    using NodeBase = WzGiConveyorNodeImpl<WzGiMetafilerImpl, WzGiMetafiler>;

public:
    WzGiMetafilerImpl();
    ~WzGiMetafilerImpl() override;

    void setMetafile(WzGiGeometryMetafile* pMetafile) override;
    WzGiGeometryMetafile* metafile() const override { return m_pMetafile.get(); }
    void addToMetafile(WzGiGeometryMetafile* pMetafile) override;
    void setDeviation(const WzGiDeviation* pDeviation) override { WzGiGeometrySimplifier::setDeviation(pDeviation); }
    void setDeviation(const WzArray<double>& deviations) override { WzGiGeometrySimplifier::setDeviation(deviations); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setExtentsSpace(std::int32_t space) override { m_extentsSpace = space; }
    std::int32_t extentsSpace() const override { return m_extentsSpace; }
    bool saveTraits() override;
    bool saveTraits(const WzGiSubEntityTraitsData* pByBlock) override;
    bool saveTraits(const WzGiSubEntityTraitsData* pTraits, const WzGiSubEntityTraitsData* pByBlock) override;
    void flush(bool force) override;
    WzGiGeometryMetafile::Record* addRecord(WzGiGeometryMetafile::Record* pRecord) override;
    void replaceDestination(WzGiConveyorGeometry& destination) override { NodeBase::replaceDestination(destination); }
    using WzGiGeometrySimplifier::drawContext;

    WzGiTraitsRecorder& subEntityRecorder() noexcept { return m_subRecorder; }
    WzGiTraitsRecorder& byBlockRecorder() noexcept { return m_byBlockRecorder; }
    // Shells dropped because their face lists did not hold.
    std::uint32_t droppedShells() const noexcept { return m_droppedShells; }

    // Bits of flushParts.
    enum : std::uint32_t
    {
        kFlushTraits = 1,
        kFlushPolylines = 2,
        kFlushShells = 4,
    };
    void flushParts(std::uint32_t mask);

    // --- conveyor geometry ---------------------------------------------------------------
    // The primitives the list declares, all but those this node keeps.
#define WZ_GI_Metafiler_KEEPS_xlineProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_rayProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_nurbsProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_textProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_textProc2 WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_shapeProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_rasterProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_metafileProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_xlineDirProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_rayDirProc WZ_GI_KEEP
#define WZ_GI_Metafiler_KEEPS_extentsProc WZ_GI_KEEP
#define WZ_GI_OVERRIDE_PRIMITIVES Metafiler
#include "gi/WzGiPrimitives.def"
    void xlineProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void rayProc(const WzGePoint3d&, const WzGePoint3d&) override {}
    void xlineDirProc(const WzGePoint3d&, const WzGeVector3d&) override {}
    void rayDirProc(const WzGePoint3d&, const WzGeVector3d&) override {}
    // Kept as a copy of the image; adjustments of brightness, contrast and
    // fade need the raster processor and are not applied without it.
    void rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                    bool transparency, double brightness, double contrast, double fade) override;
    // Kept as a clone; WzError_NotThatKindOfClass when the clone is not a
    // device metafile object.
    void metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override;
    void extentsProc(const WzGeExtents3d&, bool) override {}
    void boundaryInfoProc(const WzGeBoundBlock3d&, std::uint32_t&) override {}

private:
    // Traits before the next primitive: the pending ones (copied), recorded
    // when a primitive flushes them.
    void recordPendingTraits();
    void recordElementDataTraits(const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
                                 const WzGiVertexData* pVertices);
    bool appendPolyline(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                        const WzGeVector3d* pExtrusion, std::int64_t marker);
    bool appendShell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                     const std::int32_t* pFaceList, const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
                     const WzGiVertexData* pVertexData, const std::uint8_t* pFlags);
    void clearPolylines() noexcept;
    void clearShells() noexcept;
    // Adds a record made by the caller; deletes it when there is no metafile.
    void add(WzGiGeometryMetafile::Record* pRecord);

    WzGiGeometryMetafilePtr m_pMetafile;
    WzGiGeometryMetafile::Record** m_ppTail = nullptr;
    WzGiGeometryMetafile::Record* m_pLast = nullptr;
    WzGiTraitsRecorder m_subRecorder{false};
    WzGiTraitsRecorder m_byBlockRecorder{true};
    WzGiSubEntityTraitsData m_pendingTraits;
    WzGiSubEntityTraitsData m_pendingByBlock;
    bool m_hasPending = false;
    bool m_hasPendingByBlock = false;
    std::int32_t m_extentsSpace = kWzGiExtentsNone;
    std::uint32_t m_droppedShells = 0;
    // Polyline run.
    WzGiPoolArray<WzGePoint3d> m_plinePoints;
    WzGiPoolArray<std::uint32_t> m_plineCounts;
    WzGiOptVector m_plineNormal;
    WzGiOptVector m_plineExtrusion;
    std::int64_t m_plineMarker = -1;
    // Shell run.
    WzGiPoolArray<WzGePoint3d> m_shellVertices;
    WzGiPoolArray<std::int32_t> m_shellFaces;
    WzGiPoolArray<WzGiShellEntry> m_shellEntries;
    WzGiPoolArray<WzGeVector3d> m_shellNormals;
    WzGiPoolArray<std::uint8_t> m_shellFlags;
};

// A new metafiler, for the graphics interface's class row (bound when the
// geometry metafile, which every user of recorded display lists links, starts).
WzRxObjectPtr wzGiNewMetafilerObject();
