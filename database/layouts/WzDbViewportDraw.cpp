// What a viewport entity contributes when its layout is drawn, and what it
// does as geometry. The model-space view inside a viewport is drawn by the
// layout's graphics views; the entity itself draws only its border.

#include <cmath>

#include "database/layouts/WzDbViewport.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbRenderLookups.h"
#include "database/symboltables/WzDbViewToneOperator.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiGeometry.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiViewportTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/errors/WzError.h"

namespace
{
// Reaches the fields through requireReadOpen, so the methods below do not touch them without that
// check.
const WzDbViewportImpl* viewportFields(const WzDbViewport* p)
{
    return static_cast<const WzDbViewportImpl*>(WzDbObject::requireReadOpen(p));
}

} // namespace

// The base class sets the common traits first, and its flags are returned unchanged. Traits that
// are not viewport traits get nothing more.
std::uint32_t WzDbViewport::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits);
    auto* pViewportTraits = dynamic_cast<WzGiViewportTraits*>(pTraits);
    if (!pViewportTraits) return flags;
    const WzDbViewportImpl* p = viewportFields(this);
    // A null id is not passed on, so for these three the traits keep whatever they already hold.
    if (!p->m_visualStyleId.isNull()) pViewportTraits->setVisualStyle(p->m_visualStyleId);
    if (!p->m_sunId.isNull()) pViewportTraits->setSun(p->m_sunId);
    if (!p->m_backgroundId.isNull()) pViewportTraits->setBackground(p->m_backgroundId);
    pViewportTraits->setDefaultLightingOn(p->m_defaultLightingOn);
    if (p->m_defaultLightingOn) pViewportTraits->setDefaultLightingType(p->m_defaultLightingType);
    const WzCmColor& ambient = p->m_ambientLightColor;
    // Packs the colour with red in bits 16 to 23, green in 8 to 15 and blue in the lowest eight,
    // under a fixed top byte: red 0x33, green 0x66 and blue 0x99 give 0xC2336699.
    pViewportTraits->setAmbientLightColor(WzCmEntityColor((0xC2u << 24) | (std::uint32_t(ambient.red()) << 16) |
                                                          (std::uint32_t(ambient.green()) << 8) | ambient.blue()));
    pViewportTraits->setBrightness(p->m_brightness);
    pViewportTraits->setContrast(p->m_contrast);
    // The drawing's render environment and active render settings, looked
    // up without creating: drawing a view must not add objects.
    WzDbObjectId environmentId;
    WzDbObjectId settingsId;
    // Both ids start out null and are tested afterwards, so a drawing without these objects leaves
    // the traits as they are.
    viewRenderObjectIds(database(), environmentId, settingsId);
    if (!environmentId.isNull()) pViewportTraits->setRenderEnvironment(environmentId);
    if (!settingsId.isNull()) pViewportTraits->setRenderSettings(settingsId);
    pViewportTraits->setToneOperatorParameters(*storedToneOperatorParameters(this));
    return flags;
}

// Returns true whether or not a border was drawn; a null draw object is treated like a viewport
// with no frame.
bool WzDbViewport::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbViewportImpl* p = viewportFields(this);
    // A live clip entity draws the boundary itself; a viewport turned off
    // shows no frame.
    if (!pWd || p->hasLiveClipEntity() || p->hasStatus(WzDbViewportImpl::kOff) || isOverallViewport()) return true;
    WzDbDatabase* pDb = nullptr;
    if (WzGiContext* pContext = pWd->context()) pDb = pContext->database();
    // The database of the drawing context comes first, and the viewport's own serves as a fallback
    // when there is no context or it names none.
    if (!pDb) pDb = database();
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    traits.setLineType(pDb ? pDb->continuousLinetypeId() : WzDbObjectId());
    traits.setLineWeight(0);
    traits.setFillType(2);
    const double cx = p->m_centerPoint.x, cy = p->m_centerPoint.y;
    // A centre of (10, 5) with width 8 and height 6 gives corners from (6, 2) to (14, 8), listed
    // clockwise from the lower left.
    const double hw = p->m_width / 2.0, hh = p->m_viewportHeight / 2.0;
    // The corners lie in the paper plane whatever the centre's z.
    const WzGePoint3d corners[4] = {WzGePoint3d(cx - hw, cy - hh, 0.0), WzGePoint3d(cx - hw, cy + hh, 0.0),
                                    WzGePoint3d(cx + hw, cy + hh, 0.0), WzGePoint3d(cx + hw, cy - hh, 0.0)};
    pWd->geometry().polygon(4, corners);
    return true;
}

// Width and height are measured as the lengths of transformed vectors, so a move does not change
// them and a scale by 2 turns 8 by 6 into 16 by 12. The sides stay parallel to the paper axes: a
// quarter turn moves the centre but keeps 8 by 6.
WzResult WzDbViewport::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzDbViewportImpl* p = viewportFields(this);
    WzGePoint3d center = p->m_centerPoint;
    center.transformBy(xform);
    WzGeVector3d across(p->m_width, 0.0, 0.0), up(0.0, p->m_viewportHeight, 0.0);
    across.transformBy(xform);
    up.transformBy(xform);
    const double width = across.length(), height = up.length();
    // The negated comparisons also catch NaN, for which every ordering test is false. All checks
    // come before the first setter, so a refused transform leaves the viewport as it was.
    if (!(width > 1e-10) || !(height > 1e-10) || !std::isfinite(width) || !std::isfinite(height) ||
        !std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z))
        return eInvalidInput;
    setCenterPoint(center);
    setHeight(height);
    setWidth(width);
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbViewport::subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const
{
    // Stricter than subTransformBy, which accepts uneven scales: here the matrix is refused before
    // any copy is made, and pCopy is not touched.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    return WzDbEntity::subGetTransformedCopy(xform, pCopy);
}

// The source must be a viewport, because the cast is not checked. Members are copied by hand, so a
// new field of the viewport has to be added to this list, unless it lives in WzViInfo or is
// covered by the common entity copy.
void WzDbViewport::copyContentsFrom(const WzRxObject* pSource)
{
    wzcurves::copyEntityContents(pSource, this);
    const auto* pFrom = static_cast<const WzDbViewport*>(pSource);
    requireWriteOpen();
    auto* p = static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(this));
    const WzDbViewportImpl* s = viewportFields(pFrom);
    // Assigns just the WzViInfo part of the object, which carries over all view settings held in
    // that base at once.
    static_cast<WzViInfo&>(*p) = static_cast<const WzViInfo&>(*s);
    p->m_centerPoint = s->m_centerPoint;
    p->m_width = s->m_width;
    p->m_viewportHeight = s->m_viewportHeight;
    p->m_snapBase = s->m_snapBase;
    p->m_snapIncrements = s->m_snapIncrements;
    p->m_gridIncrements = s->m_gridIncrements;
    p->m_snapAngle = s->m_snapAngle;
    p->m_circleZoom = s->m_circleZoom;
    // Ids are copied as they are, so for frozen layers, clip entity and shade plot the target
    // refers to the same objects as the source.
    p->m_frozenLayers = s->m_frozenLayers;
    p->m_clipEntityId = s->m_clipEntityId;
    p->m_status = s->m_status;
    p->m_plotStyleSheet = s->m_plotStyleSheet;
    p->m_ucsPerViewport = s->m_ucsPerViewport;
    p->m_group74 = s->m_group74;
    p->m_snapIsoPair = s->m_snapIsoPair;
    p->m_shadePlotMode = s->m_shadePlotMode;
    p->m_shadePlotId = s->m_shadePlotId;
}

WzResult WzDbViewport::subExplode(WzArray<WzRxObjectPtr>&) const
{
    requireReadOpen();
    if (isOverallViewport()) return eCanNotExplodeEntity;
    // Turning what model space shows into paper-space entities needs the
    // explode collector and the model-to-paper transform, which do not exist
    // yet.
    return eNotImplementedYet;
}

// The parameters go into xrecords and not into a field, which is why subSetAttributes asks
// storedToneOperatorParameters for them.
void WzDbViewport::setToneOperatorParameters(const WzGiToneOperatorParameters& params)
{
    requireWriteOpen();
    writeToneOperatorXrecords(this, params, 0.0, nullptr);
}
