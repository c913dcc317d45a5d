#pragma once
// A clip of a block reference: a rectangle or polygon in a plane of the
// block, optional front and back planes, optionally inverted so that the
// inside is cut away. It lives under "SPATIAL" in the "ACAD_FILTER"
// dictionary of the reference's extension dictionary. An inverted clip is
// handed to drawing as one keyhole polygon that runs round a rectangle about
// everything the reference shows and, through a narrow cut, round the
// boundary the other way.

#include <cstdint>

#include "database/blockref/WzDbFilter.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiClipBoundary.h"
#include "runtime/objects/WzArray.h"

class WzDbBlockReference;

class WzDbSpatialFilterImpl : public WzDbObjectImpl
{
public:
    WzGeVector3d m_normal{0.0, 0.0, 0.0};
    WzGePoint3d m_origin;
    WzArray<WzGePoint2d> m_boundary;
    WzGeMatrix3d m_clipSpace;
    WzGeMatrix3d m_inverseBlock;
    double m_frontDistance = 1e300;
    double m_backDistance = 1e300;
    bool m_frontOn = false;
    bool m_backOn = false;
    WzGeExtents3d m_boundaryExtents;
    bool m_boundaryExtentsValid = false;
    bool m_inverted = false;
    WzArray<WzGePoint2d> m_keyhole;
    bool m_enabled = true;
    // Set once the host was told that the inverted clip has no simple keyhole.
    bool m_plainKeyholeWarned = false;

    // An inverted clip written as its keyhole comes back: the round-trip
    // record's boundary when its compare points are the boundary read.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Saved for an R13 or later file (SAVEROUNDTRIP on), an inverted clip
    // keeps its boundary and keyhole in the round-trip record and becomes a
    // plain filter whose boundary is the keyhole, which any reader clips to.
    void decomposeForSave(WzDbObject* pObject, int format, int version);
};

class WzDbSpatialFilter : public WzDbFilter
{
    WZ_RX_DECLARE_MEMBERS(WzDbSpatialFilter)

    static WzSmartPtr<WzDbSpatialFilter> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Stores the transform (origin and normal follow from it), the points
    // and the planes (a distance of 1e300 turns a plane off); drops the
    // derived boundary extents and keyhole polygon.
    void setDefinition(const WzArray<WzGePoint2d>& points, const WzGeMatrix3d& clipSpace, double frontDistance,
                       double backDistance, bool enabled);
    WzArray<WzGePoint2d> boundary() const;
    bool isEnabled() const;
    bool isInverted() const;
    void setInverted(bool inverted);
    double frontClipDistance() const;
    double backClipDistance() const;
    bool isFrontClipOn() const;
    bool isBackClipOn() const;
    // The stored matrices, or the identity for a singular one.
    WzGeMatrix3d clipSpaceTransform() const;
    WzGeMatrix3d inverseBlockTransform() const;
    void setInverseBlockTransform(const WzGeMatrix3d& xform);

    // The record drawing uses: the keyhole polygon for an inverted filter,
    // else the boundary; the frame is drawn as XCLIPFRAME says.
    void clipBoundaryRecord(WzGiClipBoundary& record, bool& enabled, bool plotting) const;
    // The keyhole polygon of an inverted filter, built once and kept; the
    // boundary itself where no simple keyhole can be made.
    WzArray<WzGePoint2d> invertedBoundary() const;
    // Builds the keyhole polygon, when none is kept, round a box in clip
    // coordinates (what the reference shows, already widened by its
    // measurement) joined with the boundary's.
    void buildKeyholeAround(const WzGeExtents3d& clipBox) const;
    // Whether buildKeyholeAround would build one: none kept yet, and a
    // boundary to build it from (so the reference is measured only then).
    bool needsKeyhole() const;
    // Whether the kept keyhole is the plain boundary (no simple keyhole could
    // be made); the first answer of true per filter also warns the host.
    bool keyholeIsPlainBoundary() const;
    // The box of the boundary with the z range of the planes; 255 "Not
    // initialized yet" for fewer than 2 points.
    WzGeExtents3d boundaryExtents() const;

    // The spatial index.
    const WzRxClass* matchingIndexClass() const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbSpatialFilter(WzDbSpatialFilterImpl* pImpl) noexcept;
};

using WzDbSpatialFilterPtr = WzSmartPtr<WzDbSpatialFilter>;

// The keyhole polygon of boundary B around rectangle (min x, min y, max x,
// max y): at most n + 7 points. True when the result is a simple polygon.
bool buildKeyholePolygon(const WzArray<WzGePoint2d>& boundary, const double rectangle[4],
                         WzArray<WzGePoint2d>& output);

// Whether two edges of the closed polygon of n points that are not
// neighbours meet (within tol); only edges whose boxes overlap are tested.
// A boundary that would take more than kBoundaryPairBudget box comparisons
// answers true without a full test.
inline constexpr std::uint64_t kBoundaryPairBudget = std::uint64_t(1) << 26;
bool boundaryCrossesItself(const WzGePoint2d* pPoints, std::size_t n, double tol);

// The true boundary of an inverted clip kept in the object's round-trip
// record ("ACAD_XREC_ROUNDTRIP"): true with the points when the record's
// compare points equal `current`. The record is erased either way, and the
// extension dictionary when it is left empty.
bool readInvertedClipRoundTrip(WzDbObject* pObject, const WzArray<WzGePoint2d>& current,
                               WzArray<WzGePoint2d>& points);
// Writes that record: the boundary as given, then the keyhole as the points
// to compare with on reading. False (nothing written) for fewer than 2
// boundary or 3 keyhole points.
bool writeInvertedClipRoundTrip(WzDbObject* pObject, const WzArray<WzGePoint2d>& boundary,
                                const WzArray<WzGePoint2d>& keyhole);

// The filter under "ACAD_FILTER"/"SPATIAL" of an object's extension
// dictionary; null when there is none or the entry is of another class.
WzDbSpatialFilterPtr openSpatialFilterOf(const WzDbObject* pObject, WzDb::OpenMode mode = WzDb::kForRead);
// Makes the keyhole of the reference's filter, once, round what the
// reference shows measured unclipped (the boundary's own box when nothing
// is measured). Drawing, saving and the filter's own request need it.
void buildKeyholeOfReference(const WzDbBlockReference* pReference, const WzDbSpatialFilter* pFilter);
// The save-time conversion of the filter that clips a reference, when it
// has one; the reference's own conversion runs it, as the filter sits in
// its extension dictionary, which no other save step reaches.
void decomposeSpatialFilterForSave(const WzDbObject* pReference, int format, int version);
