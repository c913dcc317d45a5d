#pragma once
// A bounded piece of a surface: the next face of the shell, the first loop,
// the shell, the kept subshell and the surface record, its sense against
// the surface and, from version 105, its sidedness and containment.

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "modeler/acis/records/ColoredEntity.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/brep/WzIBrFace.h"

class WzGeKnotVector;

namespace ACIS
{
class Loop;
class Shell;
class Surface;

class Face : public ColoredEntity, public WzIBrFace
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kRecordName = "face";

    using ColoredEntity::ColoredEntity;
    // The builder's face: forward, double-sided, every loop of the chain
    // from pLoop names it.
    Face(Loop* pLoop, Surface* pSurface);
    std::string recordName(std::int32_t) const override { return kRecordName; }

    Face* nextFace() const;
    Loop* loop() const;
    Shell* shell() const override;
    Surface* surfaceRecord() const;
    AUXPointer& nextFaceRef() noexcept { return m_nextFace; }
    AUXPointer& loopRef() noexcept { return m_loop; }
    bool isReversed() const noexcept { return m_sense.value(); }
    bool isDoubleSided() const noexcept { return m_doubleSided.value(); }
    bool containment() const noexcept { return m_containment.value(); }

    // The B-rep access of the record.
    bool isEqualTo(const WzIBrEntity* pOther) const override { return pOther == this; }
    bool isNull() const override { return false; }
    WzIBrFile* file() const override;
    bool getSubentId(std::int32_t& type, std::int32_t& index) const override;
    std::uint32_t displayFlags() const override { return 0; }
    void releaseDisplayFlags() override {}
    // The face's surface over the surface's own ranges.
    bool getSurfaceAsNurb(WzGeNurbSurface& surface) const override;
    WzGeSurface* surface() const override;
    bool surfaceKind(WzGeEntityKind& kind) const override;
    bool orientToSurface() const override;
    WzIBrLoop* nextLoop(WzIBrLoop* pFirst, WzIBrLoop* pCurrent) const override;
    // The colour and material attributes of the chain.
    bool trueColor(std::uint32_t& color) const override;
    bool colorIndex(std::uint16_t& index) const override { return attachedColorIndex(index); }
    bool materialName(WzString&) const override { return false; }
    bool materialReference(std::uint64_t& reference) const override;
    bool attributeId(std::uint64_t&) const override { return false; }
    bool perFaceValues(double&, double&) const override { return false; }
    bool materialMapper(WzGeMatrix3d& xfm, std::uint8_t& projection, std::uint8_t& tiling,
                        std::uint8_t& autoTransform) const override;
    // Replaces every material attribute of the chain with one of the
    // identifier (the mapping alike); true when it was made.
    bool setMaterial(std::uint64_t materialId);
    bool setMaterialMapping(const WzGeMatrix3d& transform, std::uint8_t projection, std::uint8_t tiling,
                            std::uint8_t autoTransform);

    // On a surface whose definition is planar.
    bool isPlanar() const;
    // The parameter box cached by bounding the face (unbounded before).
    const WzGeInterval& uRange() const noexcept { return m_uRange; }
    const WzGeInterval& vRange() const noexcept { return m_vRange; }
    void setRanges(const WzGeInterval& u, const WzGeInterval& v) const noexcept
    {
        m_uRange = u;
        m_vRange = v;
    }
    // The NURBS data of a face on a spline surface with an approximation:
    // 0, or 5 (nothing written) for any other face. Counts by which: 0 and 1
    // control points in u and v, 2 and 3 knots, 4 and 5 degrees, 6 and 7
    // closed in u and v, 8 rational.
    std::int32_t nurbsCount(std::int32_t which, std::int32_t& out) const;
    std::int32_t nurbsPeriod(bool& periodic, double& period, bool inU) const;
    std::int32_t nurbsKnots(WzGeKnotVector& knots, bool inU) const;
    std::int32_t nurbsControlPoints(std::int32_t& countU, std::int32_t& countV, WzArray<WzGePoint3d>& points,
                                    WzArray<double>& weights) const;
    std::int32_t nurbsDefinition(std::int32_t& degreeU, std::int32_t& degreeV, bool& rational, std::int32_t& countU,
                                 std::int32_t& countV, WzArray<WzGePoint3d>& points, WzArray<double>& weights,
                                 WzGeKnotVector& knotsU, WzGeKnotVector& knotsV) const;
    // Double-sided on a surface, or bounded by an edge that is neither a
    // point nor used by two or four coedges.
    bool isOpen() const;

    void setShell(Shell* pShell) noexcept;
    virtual void setDoubleSided(bool doubleSided) noexcept { m_doubleSided.setValue(doubleSided); }
    virtual void setReversed(bool reversed) noexcept { m_sense.setValue(reversed); }
    void insertAfter(Face* pOther) noexcept;

    std::int32_t subentityIndex() const noexcept { return m_subentityIndex; }
    void setSubentityIndex(std::int32_t index) noexcept { m_subentityIndex = index; }

private:
    struct Containment;
    friend struct Containment;

    AUXPointer m_nextFace;
    AUXPointer m_loop;
    AUXPointer m_shell;
    AUXPointer m_subshell;
    AUXPointer m_surface;
    AUXLogicalReverse m_sense;
    AUXLogicalSided m_doubleSided;
    // Kept as read so that a model writes back as it came.
    AUXLogicalContainment m_containment;
    // The parameter box of a plane or cone face, computed from its boundary
    // when first needed and kept (FaceSurfaceBounds.cpp).
    mutable WzGeInterval m_uRange{1e-12};
    mutable WzGeInterval m_vRange{1e-12};
    std::int32_t m_subentityIndex = 0;
};
} // namespace ACIS
