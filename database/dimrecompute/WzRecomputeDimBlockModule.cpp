// The recompute module, the kinds' protocol extensions and the rebuild of a
// dimension block: effective style, the recomputor's steps, the target
// block, the hand-over of the old entities' handles and the block transform.

#include "database/dimrecompute/WzRecomputeDimBlockModule.h"

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "database/annotation/WzDbDimensionObjectContextData.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionBlock.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/dimrecompute/recomputors/WzRotatedDimRecomputor.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/dimrecompute/recomputors/WzAngularDimRecomputor.h"
#include "database/dimrecompute/recomputors/WzArcDimRecomputor.h"
#include "database/dimrecompute/recomputors/WzOrdinateDimRecomputor.h"
#include "database/curves/WzDbArc.h"
#include "database/dimrecompute/recomputors/WzRadialDimRecomputor.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimensionLarge.h"
#include "database/dimrecompute/recomputors/WzRadialDimLargeRecomputor.h"
#include "database/dimrecompute/breaks/WzDimBreakBuilder.h"
#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockRefill.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
// Gives a fresh style record that is not added to a style table here. The methods below let
// getDimstyleData fill it, and their setters then change this working copy and not a style stored
// in the drawing.
WzSmartPtr<WzDbDimStyleTableRecord> newEffectiveStyle()
{
    const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbDimStyleTableRecord)->createObject();
    return checkedCast<WzDbDimStyleTableRecord>(pNew.get());
}

// Sends a warning code with the dimension's id to the host; without a database or host services
// the code is dropped silently. It also serves partial problems such as replaced style values, a
// failed break or a field that could not be copied, so a warning does not prove that the block was
// left unwritten.
void reportAbandoned(const WzDbDimension* pDimension, WzResult code)
{
    WzDbDatabase* pDb = pDimension->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(code, pDimension->objectId().stub());
}

// A new anonymous "*D" block of the block table; null when the table does
// not open.
WzSmartPtr<WzDbBlockTableRecord> addAnonymousDimBlock(WzDbDatabase* pDb)
{
    WzSmartPtr<WzDbBlockTableRecord> pBlock;
    WzDbObjectPtr pTableObject;
    // Opened for write because the new record is added below. The early returns hand back pBlock
    // while it is still null, and rebuildDimBlock turns that null into eNoDatabase.
    if (!pDb || pDb->blockTableId().openObject(pTableObject, WzDb::kForWrite, false) != eOk) return pBlock;
    const WzSmartPtr<WzDbBlockTable> pTable = tryCast<WzDbBlockTable>(pTableObject.get());
    if (!pTable) return pBlock;
    const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord)->createObject();
    pBlock = checkedCast<WzDbBlockTableRecord>(pNew.get());
    pBlock->setName(WzString(u"*D"));
    pTable->add(pBlock.get());
    return pBlock;
}

// The dimension's single-use block, else a new anonymous "*D" block of the
// block table; outside a database the block it holds (made when missing).
WzSmartPtr<WzDbBlockTableRecord> openTargetBlock(WzDbDimension* pDimension)
{
    return pDimension->openDimBlock(WzDb::kForWrite);
}

// The block of one annotation scale: the scale's own block when the
// dimension's block is its alone; else, for the default scale, the
// dimension's (made when missing) and, for another scale, a new one; the
// scale then names it. A dimension outside a database builds into the
// scale's pending block.
WzSmartPtr<WzDbBlockTableRecord> openScaleBlock(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext)
{
    WzSmartPtr<WzDbBlockTableRecord> pBlock;
    // Without a database there are no object ids to go by, so the context holds the block itself.
    // The first rebuild makes the block and stores it there; the next one finds it and builds into
    // it again.
    if (!pDimension->database())
    {
        pBlock = tryCast<WzDbBlockTableRecord>(pContext->dimensionBlock().get());
        if (pBlock) return pBlock;
        const WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord)->createObject();
        pBlock = checkedCast<WzDbBlockTableRecord>(pNew.get());
        pBlock->setName(WzString(u"*D"));
        pContext->setDimensionBlock(pBlock.get());
        return pBlock;
    }
    const WzDbObjectId own = pContext->dimensionBlockId();
    // The dimension's own block is the default scale's: another scale that
    // built there would show its geometry at the default scale too.
    const bool mayUseDimensionBlock = pContext->isDefault();
    // Reuse needs three things: the scale names a block, the dimension's block is single-use, and
    // the scale is the default one or names a block other than m_dimBlockId. If a non-default
    // scale names the same block as m_dimBlockId, the test fails and the scale gets a new "*D"
    // block below; the default scale with that same id passes.
    if (!own.isNull() && pDimension->isSingleUseBlock() && (mayUseDimensionBlock || own != static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension))->m_dimBlockId))
    {
        WzDbObjectPtr pObject;
        if (own.openObject(pObject, WzDb::kForWrite, false) == eOk)
            pBlock = tryCast<WzDbBlockTableRecord>(pObject.get());
        // A block that opened can still be refused here. When the open or the cast failed, pBlock
        // is already null and stays null whatever the answer, so both cases go on to the fallback
        // below.
        if (!mayBuildIntoBlock(pDimension, pBlock.get())) pBlock = nullptr;
    }
    if (pBlock) return pBlock;
    pBlock = mayUseDimensionBlock ? openTargetBlock(pDimension) : addAnonymousDimBlock(pDimension->database());
    // The id is stored after a block was really obtained, so a failed open leaves the scale naming
    // what it named before.
    if (pBlock) pContext->setDimensionBlockId(pBlock->objectId());
    return pBlock;
}

// The scale's own fit variables, then DIMSCALE from the scale: 1/s for a
// usable factor s, else the style's (1 when 0).
void applyScaleStyle(const WzDbDimensionObjectContextData* pContext, WzDbDimStyleTableRecord* pStyle)
{
    // Each bit guards one variable; a clear bit leaves the value that getDimstyleData put into the
    // style. That is why this must run after getDimstyleData: the other way round, the style's
    // values would overwrite the scale's.
    if (pContext->hasOverride(0x1)) pStyle->setDIMTOFL(pContext->dimtofl());
    if (pContext->hasOverride(0x2)) pStyle->setDIMSOXD(pContext->dimsoxd());
    if (pContext->hasOverride(0x4)) pStyle->setDIMATFIT(pContext->dimatfit());
    if (pContext->hasOverride(0x8)) pStyle->setDIMTIX(pContext->dimtix());
    if (pContext->hasOverride(0x10)) pStyle->setDIMTMOVE(pContext->dimtmove());
    double scale = 0.0;
    // A scale of 0.02 (1:50) gives DIMSCALE 1 / 0.02 = 50. Zero, negative, tiny or non-finite
    // factors fail the test, which also keeps the division from overflowing.
    if (pContext->getScale(scale) == eOk && std::isfinite(scale) && scale > 1e-10) pStyle->setDIMSCALE(1.0 / scale);
}

// Takes ownership of the raw pointer from createRecomputor, so the recomputor is freed on normal
// return and when a step throws. A new one is made per call, so no state passes from one rebuild
// to the next.
std::unique_ptr<WzDimRecomputor> recomputorFor(const WzDbDimensionRecomputePE* pe)
{
    return std::unique_ptr<WzDimRecomputor>(pe->createRecomputor());
}

bool finitePoint(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Tells whether the coordinates and angles of a built entity are finite numbers. The kinds are
// tried in turn and the first matching cast decides; a kind that is not listed counts as finite.
// rebuildDimBlock asks this before it opens the target block, so a NaN from a degenerate dimension
// stops the rebuild while the old block contents are still in place.
bool hasFiniteGeometry(const WzDbEntity* pEntity)
{
    if (const auto* pLine = dynamic_cast<const WzDbLine*>(pEntity))
        return finitePoint(pLine->startPoint()) && finitePoint(pLine->endPoint());
    if (const auto* pPoint = dynamic_cast<const WzDbPoint*>(pEntity)) return finitePoint(pPoint->position());
    if (const auto* pArc = dynamic_cast<const WzDbArc*>(pEntity))
        return finitePoint(pArc->center()) && std::isfinite(pArc->radius()) && std::isfinite(pArc->startAngle()) &&
               std::isfinite(pArc->endAngle());
    if (const auto* pSolid = dynamic_cast<const WzDbSolid*>(pEntity))
        return finitePoint(pSolid->getPointAt(0)) && finitePoint(pSolid->getPointAt(1)) &&
               finitePoint(pSolid->getPointAt(2));
    if (const auto* pText = dynamic_cast<const WzDbMText*>(pEntity))
    {
        const WzGeVector3d d = pText->direction();
        return finitePoint(pText->location()) && std::isfinite(d.x) && std::isfinite(d.y);
    }
    if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pEntity))
        return finitePoint(pRef->position()) && std::isfinite(pRef->rotation());
    return true;
}

// The choice is made at compile time, so std::isfinite is not instantiated for flags, integers or
// class types; those count as finite.
template <class T>
bool isFiniteValue(const T& value)
{
    if constexpr (std::is_floating_point_v<T>)
        return std::isfinite(value);
    else
        return true;
}
} // namespace

// Checks the style by feeding its values back to their own setters, and returns how many had to be
// replaced. The macro is expanded through WzDimVars.def, so a variable listed there is covered
// without a change here; object ids and strings are skipped. A NaN double, for example, never
// reaches its setter: it takes the METRIC or IMPERIAL default and adds 1 to the count. The
// fallback is set outside the try, so a WzError from that call goes to the caller.
int wzSanitizeRebuildStyle(WzDbDimStyleTableRecord* pStyle, bool metric)
{
    int replaced = 0;
    // Each value goes through its own setter: one that is refused, or not a
    // finite number, becomes the default of the drawing's measurement.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                               \
    if constexpr (!std::is_same_v<WzHv::TYPE, WzDbObjectId> && !std::is_same_v<WzHv::TYPE, WzString>) \
    {                                                                                                \
        const WzHv::TYPE value = pStyle->lower();                                                    \
        bool bad = !isFiniteValue(value);                                                            \
        if (!bad)                                                                                    \
        {                                                                                            \
            try                                                                                      \
            {                                                                                        \
                pStyle->set##NAME(value);                                                            \
            }                                                                                        \
            catch (const WzError&)                                                                   \
            {                                                                                        \
                bad = true;                                                                          \
            }                                                                                        \
        }                                                                                            \
        if (bad)                                                                                     \
        {                                                                                            \
            const WzHv::TYPE fallback = metric ? WzHv::TYPE(METRIC) : WzHv::TYPE(IMPERIAL);          \
            pStyle->set##NAME(fallback);                                                             \
            ++replaced;                                                                              \
        }                                                                                            \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    return replaced;
}

// Recomputes the stored measurement without building any geometry, using the same steps as
// rebuildDimBlock up to computeMeasurement. The null context means that no annotation scale takes
// part. There is no catch here, so a WzError from a step reaches the caller, whereas
// rebuildDimBlock reports it and returns.
void WzDbDimRecomputePEImpl::updateMeasurement(WzDbDimension* pDimension) const
{
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = newEffectiveStyle();
    getDimstyleData(pDimension, pStyle.get());
    const std::unique_ptr<WzDimRecomputor> pRecomputor = recomputorFor(this);
    pRecomputor->getDimParams(pDimension, nullptr);
    // Reset after getDimParams, so that a measurement loaded there cannot pass for a newly
    // computed one.
    pRecomputor->measurement = -1.0;
    pRecomputor->preprocess(pStyle.get());
    pRecomputor->computeMeasurement(pStyle.get());
    // The next line writes the implementation's field directly and not through a setter, so the
    // check for write access has to be made by hand first.
    pDimension->requireWriteOpen();
    static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension))->m_measurement = pRecomputor->measurement;
    pRecomputor->setDimParams(pDimension, nullptr);
}

// Builds the text for a value the caller supplies, so preprocess and computeMeasurement are not
// run and nothing is stored back through setDimParams. setMeasurementField uses it with a field
// code as the template.
void WzDbDimRecomputePEImpl::formatMeasurement(WzDbDimension* pDimension, WzString& text, double value,
                                               const WzString& textTemplate) const
{
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = newEffectiveStyle();
    getDimstyleData(pDimension, pStyle.get());
    const std::unique_ptr<WzDimRecomputor> pRecomputor = recomputorFor(this);
    pRecomputor->getDimParams(pDimension, nullptr);
    // These two assignments must follow getDimParams, which loads the recomputor from the
    // dimension and could otherwise overwrite the caller's value and template.
    pRecomputor->measurement = value;
    pRecomputor->dimText = textTemplate;
    const std::u16string contents = pRecomputor->buildMeasurementText(pStyle.get());
    text = WzString(contents.data(), int(contents.size()));
}

// Gives the block's text its own copy of the dimension's "TEXT" field, with the measurement worked
// into the field code. Failures are thrown as WzError, some of them after the text was already
// changed; rebuildDimBlock catches them around this call, so the refilled block stays.
void WzDbDimRecomputePEImpl::setMeasurementField(WzDbDimension* pDimension, const WzDbObjectId& textId,
                                                 double measurement) const
{
    WzDbObjectPtr pTextObject;
    const WzResult opened = textId.openObject(pTextObject, WzDb::kForWrite, false);
    if (opened != eOk) throw WzError(opened);
    auto* pText = dynamic_cast<WzDbMText*>(pTextObject.get());
    if (!pText) throw WzError(eNotThatKindOfClass);
    const WzDbObjectPtr pSourceObject = pDimension->getField(WzString(u"TEXT"), WzDb::kForRead);
    const auto* pSource = dynamic_cast<const WzDbField*>(pSourceObject.get());
    if (!pSource) throw WzError(eInvalidInput);
    // The copy replaces (and erases) whatever field the text held.
    copyFieldInto(pSource, pText);
    // Fetched back from the text and opened for write, because the code and the children of the
    // copy are changed next, while the dimension's field is merely read.
    const WzDbObjectPtr pCopyObject = pText->getField(WzString(u"TEXT"), WzDb::kForWrite);
    auto* pCopy = dynamic_cast<WzDbField*>(pCopyObject.get());
    if (!pCopy) throw WzError(eNotThatKindOfClass);
    WzString code;
    // The copied field code is the template here: it goes in as the dimension text and comes out
    // with the measurement formatted in the effective style.
    formatMeasurement(pDimension, code, measurement, pCopy->getFieldCode(0));
    const WzResult set = pCopy->setFieldCode(code);
    if (set != eOk) throw WzError(set);
    // The copy owns none of the original's children: each gets a copy of its own.
    for (std::uint32_t i = 0; i < pSource->childCount(); ++i)
    {
        const WzDbObjectPtr pChild = pSource->getChild(i, WzDb::kForRead);
        if (!pChild) continue;
        // Made from the child's runtime class, so a child of a derived class keeps that class in
        // the copy. The contents are copied before the child is attached to its new parent.
        const WzRxObjectPtr pMade = rxCreateObjectOf(pChild->dynamicClass());
        const WzDbObjectPtr pChildCopy(dynamic_cast<WzDbObject*>(pMade.get()));
        if (!pChildCopy) throw WzError(eNotInitializedYet);
        pChildCopy->copyContentsFrom(pChild.get());
        pCopy->setField(WzString(u"TEXT"), pChildCopy.get());
    }
}

// Rebuilds the dimension's block, or one annotation scale's block when a context is given. The new
// entities are computed, checked and broken in memory first; the target block is opened and
// refilled after that. An error in the earlier steps therefore leaves the old block contents in
// place. Callers get no result: a WzError ends as a host warning, while other exception types pass
// through. A null dimension returns without a report.
void WzDbDimRecomputePEImpl::rebuildDimBlock(WzDbDimension* pDimension, WzDbDimensionObjectContextData* pContext) const
{
    if (!pDimension) return;
    const WzSmartPtr<WzDbDimStyleTableRecord> pStyle = newEffectiveStyle();
    std::vector<WzSmartPtr<WzDbEntity>> entities;
    try
    {
        getDimstyleData(pDimension, pStyle.get());
        WzDbDatabase* pDb = pDimension->database();
        // The scale's values go in before the sanitizing, so they are tested along with the
        // style's own.
        if (pContext) applyScaleStyle(pContext, pStyle.get());
        // A dimension outside a database counts as imperial here, since pDb is null and the metric
        // flag becomes false. Replaced values are reported, but the rebuild goes on with the
        // defaults.
        if (wzSanitizeRebuildStyle(pStyle.get(), pDb && pDb->getMEASUREMENT() == 1) > 0)
            reportAbandoned(pDimension, eInvalidInput);
        // A dimension opened for read is upgraded here, ahead of setDimParams and the direct write
        // to m_measurement. If the upgrade fails, the throw ends the rebuild before those writes.
        if (!pDimension->isWriteEnabled() && pDimension->upgradeOpen() != eOk)
            throw WzError(eNotOpenedForWrite);
        const std::unique_ptr<WzDimRecomputor> pRecomputor = recomputorFor(this);
        WzDimBreakData breakData;
        // Must be known before buildDimBlock runs, because the recomputor's breakIndexes are read
        // afterwards on the strength of this flag. The same call fills breakData for the break
        // step.
        pRecomputor->splitForBreaks = wzDimBreakDataOf(pDimension, breakData);
        // A DIMSCALE of 0 would wipe out the sizes multiplied by it, such as the break size below:
        // 0.125 * 0 = 0. With 1 in its place the size stays 0.125.
        if (std::fabs(pStyle->dimscale()) < 1e-10) pStyle->setDIMSCALE(1.0);
        pRecomputor->getDimParams(pDimension, pContext);
        // The order of the steps matters: parameters are loaded, the old measurement is cleared,
        // preprocess and computeMeasurement run, and then the entities are built from the result.
        // setDimParams comes last, so what it stores on the dimension is the state after the
        // build.
        pRecomputor->measurement = -1.0;
        pRecomputor->preprocess(pStyle.get());
        pRecomputor->computeMeasurement(pStyle.get());
        pRecomputor->buildDimBlock(entities, pStyle.get());
        pRecomputor->setDimParams(pDimension, pContext);
        static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDimension))->m_measurement =
            pRecomputor->measurement;
        // Negating the direction turns the text by 180 degrees: (1, 0, 0) becomes (-1, 0, 0). It
        // is done before the finiteness check, so the check sees the final direction.
        if (pStyle->dimtxtdirection())
            for (const WzSmartPtr<WzDbEntity>& pEntity : entities)
                if (auto* pText = dynamic_cast<WzDbMText*>(pEntity.get())) pText->setDirection(-pText->direction());
        // Whatever the steps computed must be drawable.
        for (const WzSmartPtr<WzDbEntity>& pEntity : entities)
            if (!hasFiniteGeometry(pEntity.get())) throw WzError(eInvalidInput);
        if (pRecomputor->splitForBreaks)
        {
            // Runs parallel to entities: the slot holds the recomputor's index for that entity, or
            // -1 when it registered none. With three entities and the second registered under 0
            // the result is {-1, 0, -1}. Matching is by pointer, so it has to be done on the
            // entities as buildDimBlock made them, before the break step works on the list.
            std::vector<int> lineIndexes(entities.size(), -1);
            for (std::size_t i = 0; i < entities.size(); ++i)
                for (const auto& [pIndexed, index] : pRecomputor->breakIndexes)
                    if (pIndexed == entities[i].get()) lineIndexes[i] = index;
            // The break size scales with the other sizes of the dimension: 0.125 at DIMSCALE 50
            // gives gaps of 6.25. This relies on the zero scale having been replaced above.
            const double breakSize = pStyle->getDimbreak() * pStyle->dimscale();
            const WzResult problem = wzBreakDimBlockEntities(pDimension, breakSize, breakData, entities, lineIndexes);
            // A problem in the breaks is a warning and no reason to stop; the block is still
            // written with the entities as the break step left them.
            if (problem != eOk) reportAbandoned(pDimension, problem);
        }
        // Opened this late on purpose of order: the calculation, the finiteness check and the
        // breaks are over, so an error in them cannot leave a half-filled block or a newly added
        // "*D" record behind.
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            pContext ? openScaleBlock(pDimension, pContext) : openTargetBlock(pDimension);
        if (!pBlock) throw WzError(eNoDatabase);
        const WzDbObjectId layer = pDimension->layerId();
        for (const WzSmartPtr<WzDbEntity>& pEntity : entities)
        {
            // Point entities keep the layer they were built with. The others take the dimension's
            // layer, or "0" when that id is null inside a database; with a null id and no database
            // the layer is left alone.
            if (dynamic_cast<const WzDbPoint*>(pEntity.get())) continue;
            if (!layer.isNull())
                pEntity->setLayer(layer, true, true);
            else if (pDb)
                pEntity->setLayer(WzString(u"0"), true, true);
        }
        // Has to come before the field step, which needs the object id of the text inside the
        // block.
        wzRefillBlockInOrder(pBlock.get(), entities);
        if (pDimension->hasFields())
            for (const WzSmartPtr<WzDbEntity>& pEntity : entities)
                if (dynamic_cast<const WzDbMText*>(pEntity.get()))
                {
                    // Without an object id, as when the dimension is outside a database, the text
                    // cannot be opened by setMeasurementField and keeps its plain contents.
                    if (!pEntity->objectId().isNull())
                    {
                        // A field that cannot be copied costs the text its
                        // field only: the block stays written.
                        try
                        {
                            setMeasurementField(pDimension, pEntity->objectId(), pRecomputor->measurement);
                        }
                        catch (const WzError& error)
                        {
                            reportAbandoned(pDimension, error.code());
                        }
                    }
                    // The first text in the list is the one that may carry the field. The loop
                    // ends here even when that text had no id or the copy failed, so a later text
                    // is not tried instead.
                    break;
                }
        // Reached once the block has been refilled; an abandoned rebuild jumps to the catch and
        // does not make this call.
        pDimension->resetBlockTransform();
    }
    catch (const WzError& error)
    {
        reportAbandoned(pDimension, error.code());
    }
}

// The kinds' factories hand out a new recomputor that the caller must free; recomputorFor does so
// through its unique_ptr. The shared methods above work through the WzDimRecomputor base and pick
// up the kind's geometry from here.
WzDimRecomputor* WzDbAlignedDimRecomputePEImpl::createRecomputor() const { return new WzAlignedDimRecomputor(); }
WzDimRecomputor* WzDbRotatedDimRecomputePEImpl::createRecomputor() const { return new WzRotatedDimRecomputor(); }
WzDimRecomputor* WzDb3PointAngularDimRecomputePEImpl::createRecomputor() const
{
    return new Wz3PointAngularDimRecomputor();
}
WzDimRecomputor* WzDb2LineAngularDimRecomputePEImpl::createRecomputor() const
{
    return new Wz2LineAngularDimRecomputor();
}
WzDimRecomputor* WzDbOrdinateDimRecomputePEImpl::createRecomputor() const { return new WzOrdinateDimRecomputor(); }
WzDimRecomputor* WzDbArcDimRecomputePEImpl::createRecomputor() const { return new WzArcDimRecomputor(); }
WzDimRecomputor* WzDbRadialDimRecomputePEImpl::createRecomputor() const { return new WzRadialDimRecomputor(); }
WzDimRecomputor* WzDbDiametricDimRecomputePEImpl::createRecomputor() const
{
    return new WzDiametricDimRecomputor();
}
WzDimRecomputor* WzDbRadialDimLargeRecomputePEImpl::createRecomputor() const
{
    return new WzRadialDimLargeRecomputor();
}

// Attaches the recompute extensions to the dimension classes and the multileader. The classes
// receive the addresses of this module's members, so the module must stay alive until uninitApp
// has removed them. The dimension class has to be registered first; otherwise this throws before
// attaching anything.
void WzRecomputeDimBlockModule::initApp()
{
    if (!WzDbDimension::desc()) throw WzError(eNotInitializedYet);
    // A second call without an uninitApp in between does nothing, so no extension is added twice.
    if (m_attached) return;
    WzDbAlignedDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_aligned);
    WzDbRotatedDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_rotated);
    WzDb3PointAngularDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_angular3Point);
    WzDb2LineAngularDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_angular2Line);
    WzDbOrdinateDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_ordinate);
    // The arc length class is attached when its descriptor exists; without it the other kinds
    // still get their extensions.
    if (WzRxClass* pClass = WzDbArcDimension::desc())
        pClass->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_arcLength);
    WzDbRadialDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_radial);
    WzDbDiametricDimension::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_diametric);
    WzDbRadialDimensionLarge::desc()->addProtocolExtension(WzDbDimensionRecomputePE::desc(), &m_radialLarge);
    // The multileader uses a different protocol class, looked up in the class table. If either
    // descriptor is missing, multileaders get no break recompute and the module still starts.
    if (WzRxClass* pClass = WzDbMLeader::desc())
        if (const WzRxClass* pProtocol = wzDbClassDesc(WzDbClass::WzDbMLeaderRecomputePE))
            pClass->addProtocolExtension(pProtocol, &m_mleader);
    m_attached = true;
}

// Undoes initApp, and does nothing if the extensions were not attached. Here the descriptors are
// tested for null one by one, so a class that is already gone is passed over and the rest are
// still detached.
void WzRecomputeDimBlockModule::uninitApp()
{
    if (!m_attached) return;
    if (WzRxClass* pClass = WzDbAlignedDimension::desc())
        pClass->removeProtocolExtension(WzDbDimensionRecomputePE::desc());
    if (WzRxClass* pClass = WzDbRotatedDimension::desc())
        pClass->removeProtocolExtension(WzDbDimensionRecomputePE::desc());
    for (WzRxClass* pClass : {WzDb3PointAngularDimension::desc(), WzDb2LineAngularDimension::desc(),
                              WzDbOrdinateDimension::desc(), WzDbArcDimension::desc()})
        if (pClass) pClass->removeProtocolExtension(WzDbDimensionRecomputePE::desc());
    if (WzRxClass* pClass = WzDbRadialDimension::desc())
        pClass->removeProtocolExtension(WzDbDimensionRecomputePE::desc());
    if (WzRxClass* pClass = WzDbDiametricDimension::desc())
        pClass->removeProtocolExtension(WzDbDimensionRecomputePE::desc());
    if (WzRxClass* pClass = WzDbRadialDimensionLarge::desc())
        pClass->removeProtocolExtension(WzDbDimensionRecomputePE::desc());
    // Must name the same protocol class as initApp did, since the removal goes by protocol and not
    // by the extension's address.
    if (WzRxClass* pClass = WzDbMLeader::desc())
        if (const WzRxClass* pProtocol = wzDbClassDesc(WzDbClass::WzDbMLeaderRecomputePE))
            pClass->removeProtocolExtension(pProtocol);
    // Cleared so that a later initApp attaches the extensions again.
    m_attached = false;
}

WzRxModule* wzRecomputeDimBlockModuleEntry(const WzString& moduleName)
{
    return wzCreateStaticModule<WzRecomputeDimBlockModule>(moduleName);
}

// Hands the linker the entry function above together with the module name. The unload below uses
// the same kModuleName, so the two must stay in step.
WzRxModule* wzLoadRecomputeDimBlockModule()
{
    return getOrCreateModule(WzString(WzRecomputeDimBlockModule::kModuleName), &wzRecomputeDimBlockModuleEntry);
}

void wzUnloadRecomputeDimBlockModule()
{
    // Without a dynamic linker there is nothing to unload from, and the call returns quietly.
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
        pLinker->unloadModule(WzString(WzRecomputeDimBlockModule::kModuleName));
}
