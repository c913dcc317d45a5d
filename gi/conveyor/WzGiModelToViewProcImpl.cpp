/*
 * Keeps the matrices between model, world, eye and output space and derives the transform nodes
 * from them. A changed matrix is stored, the inverses that depend on it are refilled or marked
 * stale, and update() rewrites the nodes. With no clip level the model and eye nodes deliver
 * straight to the destination; the first effective boundary puts the clipper and the output node
 * in between, and the last pop restores the direct route. Section geometry takes a side route that
 * exists only while sections are enabled and an output is set.
 */
#include "gi/conveyor/WzGiModelToViewProcImpl.h"

#include <cmath>

#include "gi/WzGiClipBoundary.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxSystemServices.h"

WzRxObjectPtr wzGiCreateModelToViewProc()
{
    return rxCreateCounted<WzGiModelToViewProcImpl>();
}

WzRxObjectPtr wzGiCreateXform()
{
    return rxCreateCounted<WzGiXformImpl>();
}

double WzGiDeviationImpl::deviation(std::int32_t deviationType, const WzGePoint3d& pointOnCurve) const
{
    // A source is asked with world points, so model points go through the model transform and eye
    // points through the owner's eye-to-world matrix. Without a source the value comes from
    // m_values.
    if (m_bModel)
    {
        const WzGeMatrix3d* pModel = m_pOwner ? m_pOwner->currentModelTransform() : nullptr;
        double value;
        if (m_pSource)
            value = m_pSource->deviation(deviationType, pModel ? pModel->multiplyPoint(pointOnCurve) : pointOnCurve);
        else if (deviationType < 0 || std::uint32_t(deviationType) >= m_values.length())
            throw WzError(eInvalidIndex);
        else
            value = m_values[std::uint32_t(deviationType)];
        // A world deviation is finer in a model that the transform enlarges.
        if (pModel)
        {
            // A world deviation of 1.0 under a model scale of 4 becomes 0.25 in model units. A
            // zero, negative or non-finite scale leaves the value undivided.
            const double scale = pModel->scale();
            if (scale > 0.0 && std::isfinite(scale)) value /= scale;
        }
        return value;
    }
    if (!m_pSource)
    {
        if (deviationType < 0 || std::uint32_t(deviationType) >= m_values.length()) throw WzError(eInvalidIndex);
        return m_values[std::uint32_t(deviationType)];
    }
    if (!m_pOwner) return m_pSource->deviation(deviationType, pointOnCurve);
    return m_pSource->deviation(deviationType, m_pOwner->eyeToWorldTransform().multiplyPoint(pointOnCurve));
}

WzGiModelToViewProcImpl::WzGiModelToViewProcImpl()
    : m_modelDeviation(this, true), m_eyeDeviation(this, false), m_pDeviation(this)
{
    // Five zeros let types 0 to 4 answer 0.0 until values or a source are set; type 5 throws.
    for (int i = 0; i < 5; ++i) m_deviationValues.append(0.0);
    m_modelDeviation.setValues(m_deviationValues);
    m_eyeDeviation.setValues(m_deviationValues);
    m_outputXform.input().addSource(m_clipper.output());
    m_outputXform.input().addSource(m_connector.output());
}

WzGiModelToViewProcImpl::~WzGiModelToViewProcImpl()
{
    // The embedded nodes are taken apart before any of them goes.
    m_levels.clear();
    m_pool.clear();
    m_pSectionOutput = nullptr;
    // The flag records whether this route was added, so it is removed only then.
    if (m_flags & kSectionRouteConnected) m_connector.input().removeSource(m_clipper.sectionOutput());
    m_clipper.input().removeSource(m_modelXform.output());
    m_clipper.input().removeSource(m_eyeXform.output());
    m_clipper.clearClipStages(true);
    m_outputXform.input().removeSource(m_clipper.output());
    m_outputXform.input().removeSource(m_connector.output());
    m_pClipLog = nullptr;
}

WzGeMatrix3d WzGiModelToViewProcImpl::invert(const WzGeMatrix3d& m)
{
    // Inversions in this class pass through here, which keeps inversionCount() exact.
    ++m_inversions;
    return m.inverse();
}

bool WzGiModelToViewProcImpl::invertInto(const WzGeMatrix3d& m, WzGeMatrix3d& inverse)
{
    // A singular matrix is reported by the geometry library's handler; when
    // the handler returns, its stand-in answer is not kept as the inverse.
    const double d = m.det();
    // The slot is overwritten even when the answer is false; callers then leave the valid bit
    // clear, so the next request tries again. A uniform scale of 1e-101 has determinant 1e-303 and
    // is refused, while 1e-99 gives 1e-297 and is accepted.
    inverse = invert(m);
    return std::isfinite(d) && std::fabs(d) >= 1e-300;
}

void WzGiModelToViewProcImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    m_modelXform.setDrawContext(pContext);
    m_eyeXform.setDrawContext(pContext);
    m_outputXform.setDrawContext(pContext);
    m_clipper.setDrawContext(pContext);
    m_connector.setDrawContext(pContext);
    m_pContext = pContext;
}

void WzGiModelToViewProcImpl::setEyeToOutputTransform(const WzGeMatrix3d& xfm)
{
    // No cached inverse involves the output transform, so no valid bit is cleared.
    m_eyeToOutput = xfm;
    update();
}

void WzGiModelToViewProcImpl::setEyeCoordinateSystem(const WzGePoint3d& origin, const WzGeVector3d& xAxis,
                                                     const WzGeVector3d& yAxis, const WzGeVector3d& zAxis)
{
    WzGeMatrix3d cs;
    cs.setCoordSystem(origin, xAxis, yAxis, zAxis);
    // Origin and axes form the eye-to-world matrix, and its inverse is the stored transform. Both
    // are known now, so the cache is valid at once.
    const WzGeMatrix3d w = invert(cs);
    m_eyeToWorld = cs;
    m_flags |= kEyeToWorldValid;
    const bool wasNotIdentity = (m_flags & kWorldToEyeNotIdentity) != 0;
    m_worldToEye = w;
    // Zero tolerance, because update() leaves out a world-to-eye factor taken for an identity; a
    // nearly equal matrix must still be multiplied in.
    const bool notIdentity = !m_worldToEye.isEqualTo(WzGeMatrix3d::kIdentity, WzGeTolerance(0.0, 0.0));
    if (notIdentity) m_flags |= kWorldToEyeNotIdentity;
    else m_flags &= ~kWorldToEyeNotIdentity;
    // Identity before and after changes no derived matrix, so the nodes can stay as they are.
    if (!wasNotIdentity && !notIdentity) return;
    // With an empty stack model and world space coincide, so eye-to-model equals eye-to-world and
    // needs no inversion of its own.
    if (!m_modelStack.empty()) m_flags &= ~kEyeToModelValid;
    else
    {
        m_eyeToModel = m_eyeToWorld;
        m_flags |= kEyeToModelValid;
    }
    update();
}

void WzGiModelToViewProcImpl::setWorldToEyeTransform(const WzGeMatrix3d& xfm)
{
    const bool wasNotIdentity = (m_flags & kWorldToEyeNotIdentity) != 0;
    m_worldToEye = xfm;
    const bool notIdentity = !m_worldToEye.isEqualTo(WzGeMatrix3d::kIdentity, WzGeTolerance(0.0, 0.0));
    if (notIdentity) m_flags |= kWorldToEyeNotIdentity;
    else m_flags &= ~kWorldToEyeNotIdentity;
    if (!wasNotIdentity && !notIdentity) return;
    if (!notIdentity)
    {
        // An identity is its own inverse, which spares the inversion.
        m_eyeToWorld = WzGeMatrix3d::kIdentity;
        m_flags |= kEyeToWorldValid;
    }
    else
        m_flags &= ~kEyeToWorldValid;
    if (!m_modelStack.empty()) m_flags &= ~kEyeToModelValid;
    else
    {
        // Cached only when the world-to-eye transform has an inverse.
        m_eyeToModel = eyeToWorldTransform();
        if (m_flags & kEyeToWorldValid)
            m_flags |= kEyeToModelValid;
        else
            m_flags &= ~kEyeToModelValid;
    }
    update();
}

const WzGeMatrix3d& WzGiModelToViewProcImpl::eyeToWorldTransform()
{
    if (!(m_flags & kEyeToWorldValid) && invertInto(m_worldToEye, m_eyeToWorld)) m_flags |= kEyeToWorldValid;
    return m_eyeToWorld;
}

const WzGeMatrix3d& WzGiModelToViewProcImpl::eyeToModelTransform()
{
    if (!(m_flags & kEyeToModelValid) && invertInto(m_modelToEye, m_eyeToModel)) m_flags |= kEyeToModelValid;
    return m_eyeToModel;
}

void WzGiModelToViewProcImpl::pushModelTransform(const WzGeMatrix3d& xfm)
{
    // A nested transform is multiplied on the right and so acts first: a point passes through xfm,
    // then through the transforms pushed earlier.
    if (m_modelStack.empty()) m_modelStack.push_back(xfm);
    else m_modelStack.push_back(m_modelStack.back() * xfm);
    m_flags &= ~(kEyeToModelValid | kWorldToModelValid);
    update();
}

void WzGiModelToViewProcImpl::popModelTransform()
{
    // On an empty stack nothing is popped, but the caches and nodes are still refreshed.
    if (!m_modelStack.empty()) m_modelStack.pop_back();
    m_flags &= ~(kEyeToModelValid | kWorldToModelValid);
    update();
}

const WzGeMatrix3d& WzGiModelToViewProcImpl::modelToWorldTransform() const
{
    return m_modelStack.empty() ? WzGeMatrix3d::kIdentity : m_modelStack.back();
}

const WzGeMatrix3d& WzGiModelToViewProcImpl::worldToModelTransform()
{
    if (!(m_flags & kWorldToModelValid))
    {
        if (m_modelStack.empty())
        {
            m_worldToModel = WzGeMatrix3d::kIdentity;
            m_flags |= kWorldToModelValid;
        }
        else if (invertInto(m_modelStack.back(), m_worldToModel))
            m_flags |= kWorldToModelValid;
    }
    return m_worldToModel;
}

// Has to run after a change of matrix, model stack or route, because m_levels decides which node
// carries which factor. In each of the three clip spaces the model and output nodes together
// multiply to m_eyeToOutput * m_modelToEye; only the point where the clipper cuts into that
// product differs.
void WzGiModelToViewProcImpl::update()
{
    const WzGeMatrix3d* pModel = currentModelTransform();
    const bool w = (m_flags & kWorldToEyeNotIdentity) != 0;
    if (w && pModel) m_modelToEye = m_worldToEye * *pModel;
    else if (pModel) m_modelToEye = *pModel;
    else if (w) m_modelToEye = m_worldToEye;
    else m_modelToEye = WzGeMatrix3d::kIdentity;

    if (m_levels.empty())
    {
        // Nothing is clipped, so one matrix carries model geometry all the way to output
        // coordinates.
        m_modelXform.setTransform(m_eyeToOutput * m_modelToEye);
        m_eyeXform.setTransform(m_eyeToOutput);
        return;
    }
    switch (m_clipSpace)
    {
    case kWzGiClipEye:
        m_modelXform.setTransform(m_modelToEye);
        m_eyeXform.setTransform(WzGeMatrix3d::kIdentity);
        m_outputXform.setTransform(m_eyeToOutput);
        break;
    case kWzGiClipWorld:
    {
        // Geometry from the eye input has to go back to world space to be clipped there.
        const WzGeMatrix3d e2w = eyeToWorldTransform();
        m_modelXform.setTransform(e2w * m_modelToEye);
        m_eyeXform.setTransform(e2w);
        m_outputXform.setTransform(m_eyeToOutput * m_worldToEye);
        break;
    }
    case kWzGiClipOutput:
        m_modelXform.setTransform(m_eyeToOutput * m_modelToEye);
        m_eyeXform.setTransform(m_eyeToOutput);
        m_outputXform.setTransform(WzGeMatrix3d::kIdentity);
        break;
    default:
        break;
    }
}

void WzGiModelToViewProcImpl::setDestination(WzGiConveyorGeometry& destination)
{
    // Kept so that a later push or pop can attach the same destination to whichever node is then
    // last.
    m_pDestination = &destination;
    if (!m_levels.empty())
        m_outputXform.output().setDestination(destination);
    else
    {
        m_modelXform.output().setDestination(destination);
        m_eyeXform.output().setDestination(destination);
    }
}

void WzGiModelToViewProcImpl::pushClipBoundary(const WzGiClipBoundary& boundary,
                                               const WzGiAbstractClipBoundary* pAbstract)
{
    // Nothing passes an emptied region, so boundaries nested in it are only counted. The emptying
    // boundary has skipCount 1; two more make it 3, two pops bring it back to 1, and the third pop
    // removes the level.
    if (!m_levels.empty() && m_levels.back()->skipCount > 0)
    {
        ++m_levels.back()->skipCount;
        return;
    }
    std::unique_ptr<ClipBoundaryLevel> pLevel;
    if (m_pool.empty()) pLevel = std::make_unique<ClipBoundaryLevel>();
    else
    {
        pLevel = std::move(m_pool.back());
        m_pool.pop_back();
    }
    // A level from the pool still carries its last count.
    pLevel->skipCount = 0;
    pLevel->pSectionObject = nullptr;
    // fromBoundary leads from the boundary's clip space to world space, and toBoundary is the way
    // back.
    const WzGeMatrix3d toClipInv = invert(boundary.m_xToClipSpace);
    const WzGeMatrix3d* pModel = currentModelTransform();
    pLevel->fromBoundary = pModel ? *pModel * boundary.m_xInverseBlockRefXForm * toClipInv
                                  : boundary.m_xInverseBlockRefXForm * toClipInv;
    pLevel->toBoundary = boundary.m_xToClipSpace * invert(boundary.m_xInverseBlockRefXForm) * worldToModelTransform();

    // The clipper works in the space named by m_clipSpace, so the boundary's matrix is carried on
    // from world space into that one.
    WzGeMatrix3d clipXfm;
    switch (m_clipSpace)
    {
    case kWzGiClipEye: clipXfm = m_worldToEye * pLevel->fromBoundary; break;
    case kWzGiClipWorld: clipXfm = pLevel->fromBoundary; break;
    case kWzGiClipOutput: clipXfm = m_eyeToOutput * m_worldToEye * pLevel->fromBoundary; break;
    default: break;
    }
    m_clipper.pushClipBoundary(boundary, pAbstract, clipXfm);
    m_levels.push_back(std::move(pLevel));
    ClipBoundaryLevel& level = *m_levels.back();
    if (m_clipper.isClipAll()) level.skipCount = 1;
    if (level.skipCount != 0) return;
    if (pAbstract && pAbstract->type() == kWzGiClipBoundarySection && pAbstract->sectionGeometryOutput())
    {
        // The level's smart pointer holds the object; m_pSectionOutput is only a bare pointer to
        // it.
        level.pSectionObject = pAbstract->sectionGeometryOutput();
        setSectionGeometryOutput(level.pSectionObject.get());
    }
    // Only the first level changes the route. update() comes last, to split the matrices around
    // the clipper.
    if (m_levels.size() == 1)
    {
        m_clipper.input().addSource(m_modelXform.output());
        m_clipper.input().addSource(m_eyeXform.output());
        m_outputXform.output().setDestination(*m_pDestination);
        m_clipper.setDeviationSource(&m_eyeDeviation);
        update();
    }
}

void WzGiModelToViewProcImpl::popClipBoundary()
{
    if (m_levels.empty()) throw WzError(eNotApplicable);
    ClipBoundaryLevel& level = *m_levels.back();
    // Undoes a push that was only counted and never reached the clipper.
    if (level.skipCount >= 2)
    {
        --level.skipCount;
        return;
    }
    // When this level supplied the active section output, the nearest outer level that has one
    // takes over. With three levels the loop looks at index 1, then 0. This runs while the clipper
    // still has the stage, because a change of output can flush sections.
    if (level.pSectionObject && m_pSectionOutput == level.pSectionObject.get())
    {
        WzGiSectionGeometryOutput* pOuter = nullptr;
        for (std::size_t i = m_levels.size() - 1; i-- > 0;)
            if (m_levels[i]->pSectionObject)
            {
                pOuter = m_levels[i]->pSectionObject.get();
                break;
            }
        setSectionGeometryOutput(pOuter);
    }
    if (m_levels.size() == 1)
    {
        m_clipper.input().removeSource(m_modelXform.output());
        m_clipper.input().removeSource(m_eyeXform.output());
        m_modelXform.output().setDestination(*m_pDestination);
        m_eyeXform.output().setDestination(*m_pDestination);
    }
    m_clipper.popClipStage();
    std::unique_ptr<ClipBoundaryLevel> pLevel = std::move(m_levels.back());
    // Must precede update(), which reads the new depth from m_levels.
    m_levels.pop_back();
    pLevel->pSectionObject = nullptr;
    m_pool.push_back(std::move(pLevel));
    update();
}

void WzGiModelToViewProcImpl::setSectionGeometryOutput(WzGiSectionGeometryOutput* pOutput)
{
    // Flushed before the connector gets the new output, so that pending sections are not mixed
    // with later ones.
    if (isSectioning() && pOutput)
        m_clipper.flushSections(m_connector.sectionOutputFlag1(), m_connector.sectionOutputFlag2(), true);
    m_pSectionOutput = pOutput;
    m_connector.setSectionGeometryOutput(pOutput);
    sectionUpdate();
}

void WzGiModelToViewProcImpl::sectionUpdate()
{
    // Brings the route in line with the enabled bit and the output. The connected bit keeps the
    // source from being added or removed twice, so repeated calls do no harm.
    const bool active = (m_flags & kSectionsEnabled) && m_pSectionOutput;
    if (active && !(m_flags & kSectionRouteConnected))
    {
        m_connector.input().addSource(m_clipper.sectionOutput());
        m_flags |= kSectionRouteConnected;
    }
    else if (!active && (m_flags & kSectionRouteConnected))
    {
        m_clipper.flushSections(m_connector.sectionOutputFlag1(), m_connector.sectionOutputFlag2(), true);
        m_connector.input().removeSource(m_clipper.sectionOutput());
        m_flags &= ~kSectionRouteConnected;
    }
}

void WzGiModelToViewProcImpl::enableSections(bool bEnable)
{
    if (bEnable) m_flags |= kSectionsEnabled;
    else m_flags &= ~kSectionsEnabled;
    // Without an output there is no route to change; setSectionGeometryOutput() reads the bit
    // later.
    if (m_pSectionOutput) sectionUpdate();
}

void WzGiModelToViewProcImpl::setDeviationValues(const WzArray<double>& values)
{
    // setValues() also drops the source. deviation() then returns the processor itself, which
    // answers 0, while the values are read through the model and eye deviations.
    m_modelDeviation.setValues(values);
    m_eyeDeviation.setValues(values);
    m_deviationValues = values;
    m_pDeviation = static_cast<const WzGiDeviation*>(this);
}

void WzGiModelToViewProcImpl::setDeviationSource(const WzGiDeviation* pDeviation)
{
    // A null source brings the last values back into use. A source is only pointed to, so it must
    // stay alive while set.
    m_modelDeviation.setSource(pDeviation);
    m_eyeDeviation.setSource(pDeviation);
    m_pDeviation = pDeviation ? pDeviation : static_cast<const WzGiDeviation*>(this);
}

void WzGiModelToViewProcImpl::attachClipLog(const WzString& filePath)
{
    // A further log is ignored until the first is detached. With no linker, services or file,
    // clipping goes on without a log.
    if (m_pClipLog) return;
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    WzRxSystemServicesPtr pServices = pLinker ? pLinker->systemServices() : WzRxSystemServicesPtr();
    if (!pServices) return;
    m_pClipLog = pServices->createFile(filePath, 0x40000000u, 32u, kWzCreateAlways);
    if (m_pClipLog) m_clipper.attachLog(m_pClipLog.get());
}

void WzGiModelToViewProcImpl::detachClipLog(bool bFlush)
{
    if (!m_pClipLog) return;
    // The clipper lets go of the stream before the reference held here is dropped.
    m_clipper.detachLog(bFlush);
    m_pClipLog = nullptr;
}
