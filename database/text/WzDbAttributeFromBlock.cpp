// Attributes made from the attribute definitions of a block when a block
// reference is made: the definition's properties, text and attribute data,
// the annotative state of block and definition, then placement by the
// reference's block transform. Also the decomposition of a block transform
// that block references share with attributes.

#include <cmath>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContextPE.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbTextImpl.h"
#include "database/text/WzDbTextScale.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
constexpr double kBlockTwoPi = 6.28318530717958647692;

// Answers false for a null object and for one without the annotative extension, so callers can
// pass a block pointer that was never opened.
bool isAnnotativeObject(const WzDbObject* pObject)
{
    if (!pObject) return false;
    const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pObject);
    return pPE && pPE->annotative(pObject);
}

void setAnnotativeObject(WzDbObject* pObject, bool annotative)
{
    if (const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pObject))
        pPE->setAnnotative(pObject, annotative);
}

// A value the setter refuses (a definition read from a file may hold one)
// is copied as the definition holds it.
template <class Set>
void copyOrKeep(Set&& set, double& field, double value)
{
    // The setter goes first so that a valid value gets whatever else the setter does. The direct
    // store happens when it throws eInvalidInput; any other error still reaches the caller.
    try
    {
        set(value);
    }
    catch (const WzError& e)
    {
        if (e.code() != eInvalidInput) throw;
        field = value;
    }
}
} // namespace

// The normal is both input and output: it must hold a usable direction on entry, because a matrix
// with a zero or non-finite z axis leaves it as it is and the rotation is then measured in its
// plane.
void decomposeBlockTransform(const WzGeMatrix3d& m, WzGeScale3d& scale, double& rotation, WzGeVector3d& normal)
{
    WzGePoint3d origin;
    WzGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    // The factors are axis lengths and so never negative; a mirroring matrix shows no sign here.
    scale = WzGeScale3d(x.length(), y.length(), z.length());
    // A matrix without a z axis has no plane: the normal stays.
    if (scale.sz > 0.0 && std::isfinite(scale.sz)) normal = z / scale.sz;
    // The x axis is brought into the plane's own coordinates before its angle is taken, since a
    // block's rotation is relative to its normal.
    x.transformBy(WzGeMatrix3d::worldToPlane(normal));
    rotation = std::atan2(x.y, x.x);
    // Moves atan2's range to 0 up to 2 pi. With normal (0, 0, 1), an x axis of (0, -2, 0) gives
    // scale 2 and -pi/2, which becomes 3 pi/2.
    if (rotation < 0.0) rotation += kBlockTwoPi;
}

void WzDbAttribute::setAttributeFromBlock(const WzDbAttributeDefinition* pDefinition,
                                          const WzGeMatrix3d& blockTransform)
{
    requireWriteOpen(true, true);
    const auto* d = static_cast<const WzDbAttributeImpl*>(WzDbObject::requireReadOpen(pDefinition));
    WzDbObjectPtr pBlock;
    // A definition without an owner leaves pBlock null, which counts as a block that is not
    // annotative.
    if (!pDefinition->ownerId().isNull()) pDefinition->ownerId().openObject(pBlock, WzDb::kForRead, false);
    const bool blockAnnotative = isAnnotativeObject(pBlock.get());
    const bool definitionAnnotative = isAnnotativeObject(pDefinition);
    // Both states are read before anything is copied. An attribute that was annotative stops being
    // so when neither source is, so no scale data is found for it further down.
    if (!blockAnnotative && !definitionAnnotative && isAnnotativeObject(this)) setAnnotativeObject(this, false);

    copyPropertiesFrom(pDefinition, true);
    if (const WzSmartPtr<WzResBuf> pXData = pDefinition->xData(WzString())) setXData(pXData.get());

    auto* a = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(this));
    setNormal(pDefinition->normal());
    setPosition(pDefinition->position());
    setAlignmentPoint(pDefinition->alignmentPoint());
    setThickness(pDefinition->thickness());
    // Oblique angle and height go through copyOrKeep, so one odd value from a file does not stop
    // the whole attribute from being made.
    copyOrKeep([this](double v) { setOblique(v); }, a->m_oblique, pDefinition->oblique());
    setRotation(pDefinition->rotation());
    copyOrKeep([this](double v) { setHeight(v); }, a->m_height, pDefinition->height());
    setWidthFactor(pDefinition->widthFactor());
    setMirroredInX(pDefinition->isMirroredInX());
    setMirroredInY(pDefinition->isMirroredInY());
    setTextString(pDefinition->textString());
    setTextStyle(pDefinition->textStyle());
    setHorizontalMode(pDefinition->horizontalMode());
    setVerticalMode(pDefinition->verticalMode());

    a->m_fieldLength = d->m_fieldLength;
    a->m_tag = d->m_tag;
    constexpr std::uint8_t kCopied = WzDbAttributeImpl::kInvisible | WzDbAttributeImpl::kConstant |
                                     WzDbAttributeImpl::kVerify | WzDbAttributeImpl::kPreset |
                                     WzDbAttributeImpl::kLockPosition;
    // Replaces just the bits in kCopied; the attribute's other flag bits keep their values.
    a->m_flags = std::uint8_t((a->m_flags & ~kCopied) | (d->m_flags & kCopied));
    // Cloned rather than shared, so the attribute has an embedded text of its own.
    if (d->m_pMText) a->m_pMText = d->m_pMText->cloneObject();

    if (!blockAnnotative && definitionAnnotative && !isAnnotativeObject(this)) setAnnotativeObject(this, true);

    double scale = 0.0;
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, a);
    if (pData && pData->getScale(scale) == eOk)
    {
        // The height is stored in the field directly, past the setter: a definition height of 2.5
        // with scale 0.02 gives 125. A zero scale gives infinity or NaN, which the next test
        // rejects, and the copied height stays.
        const double height = pDefinition->height() / scale;
        if (std::isfinite(height) && height > 0.0) a->m_height = height;
    }
    else if (blockAnnotative && a->m_pDatabase)
    {
        // Reached when no scale could be read although the block is annotative: the attribute is
        // given the database's current annotation scale.
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(this);
        const WzSmartPtr<WzDbAnnotationScale> pCurrent = a->m_pDatabase->currentAnnotationScale();
        if (pInterface && pCurrent) pInterface->addContext(this, pCurrent.get());
    }
    // Placement comes last because it transforms the position, alignment, height and scale data
    // set above.
    transformByBlock(blockTransform);
}

void WzDbAttribute::transformByBlock(const WzGeMatrix3d& blockTransform)
{
    requireWriteOpen(true, true);
    auto* a = static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(this));
    const bool mirrorText = a->m_pDatabase && a->m_pDatabase->getMIRRTEXT();
    // Placed without its string: a mirrored attribute is not shifted by a
    // width its value will not keep.
    const WzString text = a->m_textString;
    a->setTextString(this, WzString());
    const WzDbTextObjectContextDataPtr pData = wztext::scaleData(this, a);
    // Without scale data, or with the default one current, the attribute's own fields are what
    // must be transformed; the result is then copied back so the scale data agrees with them.
    if (!pData || pData->isDefault())
    {
        a->transformBy(this, blockTransform, mirrorText, false, false);
        if (pData) pData->copyContentsFrom(this);
    }
    else
    {
        const WzDbContextDataList* pList =
            a->contextDataSet() ? a->contextDataSet()->findCollection(WzString(kWzAnnotationScalesCollection))
                                : nullptr;
        WzDbObjectContextDataPtr pDefault = pList ? pList->defaultData() : nullptr;
        // When no entry is marked as default, the first in the list stands in for it; with no list
        // or an empty one, the fields are transformed directly.
        if (!pDefault && pList && !pList->isEmpty()) pDefault = pList->entry(0).m_pData;
        // Kept because switching between scale data and transforming may both change the height;
        // on this path it ends as it began.
        const double height = a->m_height;
        if (pDefault)
        {
            // The fields currently show another scale, so the default's values are applied first,
            // transformed and stored back, and then the current scale's are applied again.
            a->applyContextData(this, pDefault.get(), pData.get());
            a->transformBy(this, blockTransform, mirrorText, false, false);
            pDefault->copyContentsFrom(this);
            a->applyContextData(this, pData.get(), pDefault.get());
        }
        else
            a->transformBy(this, blockTransform, mirrorText, false, false);
        a->m_height = height;
    }
    // The string returns only after the last transform, so every step above ran on an empty text.
    a->setTextString(this, text);
}
