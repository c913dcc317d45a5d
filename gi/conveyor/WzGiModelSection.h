#pragma once
// The model section node: clips what passes through it against a section
// volume, a boundary polygon in the plane of the section normal with optional
// planes along that normal. A facade over a transform into the section's
// plane, an orthogonal clipper and the transform back; with no section set
// all three stand aside.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiXform.h"

struct WzGiClipBoundary;

class WzGiModelSection : public WzGiConveyorNode
{
    WZ_RX_DECLARE_MEMBERS(WzGiModelSection)

    virtual void setDrawContext(WzGiConveyorContext* pContext) = 0;
    // Null clears the enabled value and leaves the inner nodes as they were.
    virtual void setSection(const WzGiClipBoundary* pBoundary) = 0;
    // The model transform the section applies after its plane transform.
    virtual void setTransform(const WzGeMatrix3d& xfm) = 0;
    virtual std::int32_t isEnabled() const = 0;
    virtual void setEnabled(std::int32_t enabled) = 0;
    virtual void replaceDestination(WzGiConveyorGeometry& destination) = 0;
};

using WzGiModelSectionPtr = WzSmartPtr<WzGiModelSection>;

class WzGiModelSectionImpl : public WzGiModelSection
{
public:
    WzGiModelSectionImpl();
    ~WzGiModelSectionImpl() override;

    WzGiConveyorInput& input() override { return m_pToPlane->input(); }
    WzGiConveyorOutput& output() override { return m_pFromPlane->output(); }
    void setDrawContext(WzGiConveyorContext* pContext) override;
    void setSection(const WzGiClipBoundary* pBoundary) override;
    void setTransform(const WzGeMatrix3d& xfm) override;
    std::int32_t isEnabled() const override { return m_enabled; }
    void setEnabled(std::int32_t enabled) override { m_enabled = enabled; }
    void replaceDestination(WzGiConveyorGeometry& destination) override
    {
        m_pFromPlane->replaceDestination(destination);
    }

    const WzGeVector3d& sectionNormal() const noexcept { return m_normal; }
    const WzGiXform& toPlane() const { return *m_pToPlane; }
    const WzGiXform& fromPlane() const { return *m_pFromPlane; }

private:
    std::int32_t m_enabled = 0;
    WzGeVector3d m_normal = WzGeVector3d::kZAxis;
    WzGiXformPtr m_pToPlane;
    WzGiOrthoClipperPtr m_pClipper;
    WzGiXformPtr m_pFromPlane;
};

WzRxObjectPtr wzGiCreateModelSection();
