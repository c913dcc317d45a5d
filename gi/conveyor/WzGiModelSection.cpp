/*
 * Chains a transform, an orthogonal clipper and a second transform: geometry is taken into the
 * section's plane, clipped there and brought back. setSection() stores the normal and boundary,
 * then calls setTransform(), which derives both matrices from that normal. A model transform must
 * therefore be set after the section.
 */
#include "gi/conveyor/WzGiModelSection.h"

#include "gi/WzGiClipBoundary.h"
#include "gi/clip/WzGiOrthoClipperImpl.h"

WzRxObjectPtr wzGiCreateModelSection()
{
    return rxCreateCounted<WzGiModelSectionImpl>();
}

namespace
{
template <class T>
WzSmartPtr<T> modelSectionNode(WzRxObjectPtr (*create)())
{
    const WzRxObjectPtr p = create();
    return WzSmartPtr<T>(dynamic_cast<T*>(p.get()));
}
}  // namespace

WzGiModelSectionImpl::WzGiModelSectionImpl()
    : m_pToPlane(modelSectionNode<WzGiXform>(&wzGiCreateXform)),
      m_pClipper(modelSectionNode<WzGiOrthoClipper>(&wzGiCreateOrthoClipper)),
      m_pFromPlane(modelSectionNode<WzGiXform>(&wzGiCreateXform))
{
    m_pClipper->input().addSource(m_pToPlane->output());
    m_pFromPlane->input().addSource(m_pClipper->output());
}

WzGiModelSectionImpl::~WzGiModelSectionImpl()
{
    // Taken down from the end of the chain.
    m_pFromPlane->input().removeSource(m_pClipper->output());
    m_pClipper->input().removeSource(m_pToPlane->output());
}

void WzGiModelSectionImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    m_pToPlane->setDrawContext(pContext);
    m_pClipper->setDrawContext(pContext);
    m_pFromPlane->setDrawContext(pContext);
}

void WzGiModelSectionImpl::setSection(const WzGiClipBoundary* pBoundary)
{
    if (!pBoundary)
    {
        setEnabled(0);
        return;
    }
    m_normal = pBoundary->m_vNormal;
    m_pClipper->setBoundary(pBoundary->m_Points, pBoundary->m_bClippingBack, pBoundary->m_dBackClipZ,
                            pBoundary->m_bClippingFront, pBoundary->m_dFrontClipZ);
    // Replaces any earlier model transform and enables the node; m_normal must already hold the
    // new normal.
    setTransform(WzGeMatrix3d());
}

void WzGiModelSectionImpl::setTransform(const WzGeMatrix3d& xfm)
{
    // xfm acts first, then the turn into the plane, which a normal along Z does not need.
    const WzGeMatrix3d toPlane =
        m_normal.isEqualTo(WzGeVector3d::kZAxis) ? xfm : WzGeMatrix3d::worldToPlane(m_normal) * xfm;
    m_pToPlane->setTransform(toPlane);
    // The inverse undoes xfm too, so output returns in the input's coordinates.
    m_pFromPlane->setTransform(toPlane.inverse());
    setEnabled(1);
}
