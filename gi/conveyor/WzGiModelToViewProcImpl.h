/*
 * Declares a processor that is also its own output connection point and its own fallback
 * deviation. The pipeline nodes are embedded by value and hold links to one another, so the
 * destructor has to unhook them before the members go. Bits in m_flags tell which cached inverses
 * can be used, and the getters for those inverses are non-const because they fill the cache on
 * request. Active clip boundaries sit in m_levels, and popped ones wait in m_pool.
 */
#pragma once
// The model-to-view processor's implementation. Without clip boundaries the
// model and eye transform nodes feed the destination straight (identities
// stand aside); a pushed boundary routes both through the extended clipper
// and the output transform node. Inverses are computed lazily and kept;
// clip levels are pooled.

#include <memory>
#include <vector>

#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "gi/conveyor/WzGiSectionGeometryClipConnector.h"
#include "gi/conveyor/WzGiXformImpl.h"

// Needed ahead of its definition because each deviation points back to the processor that embeds
// it.
class WzGiModelToViewProcImpl;

// A deviation in model or in eye coordinates, from a source or from values.
class WzGiDeviationImpl : public WzGiDeviation
{
public:
    WzGiDeviationImpl(WzGiModelToViewProcImpl* pOwner, bool bModel) : m_pOwner(pOwner), m_bModel(bModel) {}
    // WzError 28 for a kind beyond the values.
    double deviation(std::int32_t deviationType, const WzGePoint3d& pointOnCurve) const override;

    void setSource(const WzGiDeviation* pSource) noexcept { m_pSource = pSource; }
    // New values push out a source, while setSource() leaves the values in place, so a null source
    // later returns to them.
    void setValues(const WzArray<double>& values) noexcept
    {
        m_values = values;
        m_pSource = nullptr;
    }
    const WzGiDeviation* source() const noexcept { return m_pSource; }

private:
    const WzGiDeviation* m_pSource = nullptr;
    WzArray<double> m_values;
    // Non-const, so that the const deviation() can still make the owner fill its eye-to-world
    // cache.
    WzGiModelToViewProcImpl* m_pOwner;
    // True for points in model coordinates, false for points in eye coordinates.
    bool m_bModel;
};

class WzGiModelToViewProcImpl : public WzGiModelToViewProc, public WzGiDeviation, public WzGiConveyorOutput
{
public:
    // Flags word.
    enum : std::uint32_t
    {
        // A valid bit covers one cached inverse and must be cleared or renewed whenever the matrix
        // behind it changes.
        kEyeToWorldValid = 0x01,
        kEyeToModelValid = 0x02,
        // Set unless the world-to-eye matrix is exactly the identity; update() then multiplies it
        // in.
        kWorldToEyeNotIdentity = 0x04,
        kWorldToModelValid = 0x08,
        // Tells that the connector is really attached, whereas the next bit only tells that
        // sections are wanted.
        kSectionRouteConnected = 0x10,
        kSectionsEnabled = 0x20,
    };

    WzGiModelToViewProcImpl();
    ~WzGiModelToViewProcImpl() override;

    void setDrawContext(WzGiConveyorContext* pContext) override;
    WzGiConveyorInput& modelInput() override { return m_modelXform.input(); }
    WzGiConveyorInput& eyeInput() override { return m_eyeXform.input(); }
    // The processor stands in as the output because the node that delivers last changes with
    // clipping; setDestination() finds the right one.
    WzGiConveyorOutput& output() override { return *this; }
    void setEyeToOutputTransform(const WzGeMatrix3d& xfm) override;
    const WzGeMatrix3d& eyeToOutputTransform() const override { return m_eyeToOutput; }
    void setEyeCoordinateSystem(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis,
                                const WzGeVector3d& zAxis) override;
    void setWorldToEyeTransform(const WzGeMatrix3d& xfm) override;
    const WzGeMatrix3d& worldToEyeTransform() const override { return m_worldToEye; }
    const WzGeMatrix3d& eyeToWorldTransform() override;
    const WzGeMatrix3d& modelToEyeTransform() const override { return m_modelToEye; }
    const WzGeMatrix3d& eyeToModelTransform() override;
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void popModelTransform() override;
    const WzGeMatrix3d& modelToWorldTransform() const override;
    const WzGeMatrix3d& worldToModelTransform() override;
    WzGiXform& modelTransformNode() override { return m_modelXform; }
    WzGiXform& eyeTransformNode() override { return m_eyeXform; }
    void pushClipBoundary(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract) override;
    void pushClipBoundary(const WzGiClipBoundary& boundary) override { pushClipBoundary(boundary, nullptr); }
    void popClipBoundary() override;
    bool isClipping() const override { return !m_levels.empty(); }
    // Looking at the innermost level is enough, since boundaries pushed into an emptied region are
    // counted on that level.
    bool isClippedAway() const override { return !m_levels.empty() && m_levels.back()->skipCount > 0; }
    void setDeviationValues(const WzArray<double>& values) override;
    void setDeviationSource(const WzGiDeviation* pDeviation) override;
    const WzGiDeviation& deviation() const override { return *m_pDeviation; }
    const WzGiDeviation& modelDeviation() const override { return m_modelDeviation; }
    const WzGiDeviation& eyeDeviation() const override { return m_eyeDeviation; }
    // Only stored: the nodes follow at the next update(), and boundaries already pushed keep the
    // matrix made for the former space. Choose the space before pushing the first boundary.
    void setClipSpace(std::int32_t space) override { m_clipSpace = space; }
    std::int32_t clipSpace() const override { return m_clipSpace; }
    void setAnalyticCurves(bool bAnalytic) override { m_clipper.setAnalyticCurves(bAnalytic); }
    bool analyticCurves() const override { return m_clipper.analyticCurves(); }
    void attachClipLog(const WzString& filePath) override;
    void detachClipLog(bool bFlush) override;
    bool hasClipLog() const override { return static_cast<bool>(m_pClipLog); }
    void enableSections(bool bEnable) override;
    bool isSectioning() const override { return (m_flags & kSectionsEnabled) && m_pSectionOutput; }

    // The processor's own deviation: always 0.
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.0; }

    // The output connection point.
    void setDestination(WzGiConveyorGeometry& destination) override;
    WzGiConveyorGeometry& destination() const override { return *m_pDestination; }

    std::uint32_t flags() const noexcept { return m_flags; }
    // How many matrices were inverted (the caches are checked by it).
    std::uint32_t inversionCount() const noexcept { return m_inversions; }
    const WzGiOrthoClipperExImpl& clipper() const noexcept { return m_clipper; }
    WzGiOrthoClipperExImpl& clipper() noexcept { return m_clipper; }
    WzGiXformImpl& outputTransformNode() noexcept { return m_outputXform; }
    WzGiSectionGeometryClipConnectorImpl& sectionConnector() noexcept { return m_connector; }
    WzGiSectionGeometryOutput* sectionGeometryOutput() const noexcept { return m_pSectionOutput; }
    std::uint32_t innermostSkipCount() const noexcept { return m_levels.empty() ? 0 : m_levels.back()->skipCount; }
    // Null means no model transform, which lets update() leave the factor out. The pointer leads
    // into m_modelStack and holds only until the next push or pop.
    const WzGeMatrix3d* currentModelTransform() const noexcept
    {
        return m_modelStack.empty() ? nullptr : &m_modelStack.back();
    }

private:
    struct ClipBoundaryLevel
    {
        WzGeMatrix3d toBoundary;
        WzGeMatrix3d fromBoundary;
        // 0 while the boundary clips, 1 once it has emptied the region, and 1 more for each
        // boundary pushed inside after that.
        std::uint32_t skipCount = 0;
        // Keeps the section output alive for as long as the level is active.
        WzGiSectionGeometryOutputPtr pSectionObject;
    };

    void update();
    void setSectionGeometryOutput(WzGiSectionGeometryOutput* pOutput);
    void sectionUpdate();
    WzGeMatrix3d invert(const WzGeMatrix3d& m);
    // The inverse into the cache slot; false for a singular matrix.
    bool invertInto(const WzGeMatrix3d& m, WzGeMatrix3d& inverse);

    WzGiDeviationImpl m_modelDeviation;
    WzGiDeviationImpl m_eyeDeviation;
    const WzGiDeviation* m_pDeviation;
    WzArray<double> m_deviationValues;
    WzStaticRxObject<WzGiXformImpl> m_modelXform;
    WzStaticRxObject<WzGiXformImpl> m_eyeXform;
    WzStaticRxObject<WzGiXformImpl> m_outputXform;
    WzGeMatrix3d m_eyeToOutput;
    WzGeMatrix3d m_worldToEye;
    WzGeMatrix3d m_eyeToWorld;
    WzGeMatrix3d m_modelToEye;
    WzGeMatrix3d m_eyeToModel;
    // Each entry is the whole product up to world space, so the last one is the model-to-world
    // matrix and a pop needs no division.
    std::vector<WzGeMatrix3d> m_modelStack;
    WzGeMatrix3d m_worldToModel;
    // 11 is 0x08 + 0x02 + 0x01: the three inverses count as valid from the start, with no model
    // transform pushed and world-to-eye not marked as differing from the identity.
    std::uint32_t m_flags = 11;
    WzStaticRxObject<WzGiOrthoClipperExImpl> m_clipper;
    WzStaticRxObject<WzGiSectionGeometryClipConnectorImpl> m_connector;
    // Not owned; a clip level's pSectionObject holds the object.
    WzGiSectionGeometryOutput* m_pSectionOutput = nullptr;
    std::vector<std::unique_ptr<ClipBoundaryLevel>> m_pool;
    std::vector<std::unique_ptr<ClipBoundaryLevel>> m_levels;
    std::int32_t m_clipSpace = kWzGiClipEye;
    WzSmartPtr<WzStreamBuf> m_pClipLog;
    // Never null: it starts at the empty geometry and setDestination() takes a reference, so
    // pushes and pops can dereference it unchecked.
    WzGiConveyorGeometry* m_pDestination = &WzGiEmptyGeometry::kVoid();
    WzGiConveyorContext* m_pContext = nullptr;
    std::uint32_t m_inversions = 0;
};
