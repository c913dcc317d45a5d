/*
 * Turns the drawing calls that reach the conveyor node into a linked list of records in the
 * current metafile. Traits given to saveTraits are only held as pending. The next recorded
 * primitive flushes them first, so a primitive's record comes after the traits it was drawn with.
 * Polylines with equal settings and plain shells gather in two open runs, which flushParts turns
 * into single records as soon as something else has to follow them. Records are linked at the tail
 * by addRecord, so setMetafile or addToMetafile must come before any drawing, and a last flush or
 * a change of metafile writes the runs still open.
 */
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"

#include <cmath>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiModule.h"
#include "gi/WzGiViewport.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "gi/gsinterface/WzGsView.h"
#include "gi/raster/WzGiRasterImageDesc.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "gi/WzGiContext.h"
#include "runtime/errors/WzError.h"

WZ_GI_UPPER_ROW_MEMBERS(WzGiMetafiler, WzGiUpperRow::kMetafiler, WzGiConveyorNode)

namespace
{
// Two absent vectors count as equal, and an absent one never equals a present one. Only when both
// are present are the values compared.
bool metaSameOpt(const WzGiOptVector& a, const WzGeVector3d* b)
{
    if (!a.ptr || !b) return !a.ptr && !b;
    return a.value.isEqualTo(*b);
}
}  // namespace

WzGiMetafilerImpl::WzGiMetafilerImpl()
{
    // The by-block recorder stays off in normal recording. This class switches it on only inside
    // recordElementDataTraits, for the length of one traits flush.
    m_byBlockRecorder.setEnabled(false);
}

// Nothing is flushed here. Runs still open go away with the object, so flush or setMetafile has to
// come first if they are to be kept.
WzGiMetafilerImpl::~WzGiMetafilerImpl()
{
    WzGiGeometrySimplifier::setDrawContext(nullptr);
}

void WzGiMetafilerImpl::setDrawContext(WzGiConveyorContext* pContext)
{
    // Both bases keep a context. drawContext() in this class is the simplifier's, so without the
    // second call the code below would go on reading the old context.
    NodeBase::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

// --- metafiles and records -------------------------------------------------------------

void WzGiMetafilerImpl::setMetafile(WzGiGeometryMetafile* pMetafile)
{
    // The open runs belong to the old metafile, so they are written while m_ppTail still points
    // into it. With no run open, flush(false) writes nothing, and traits that no primitive
    // followed are dropped by the reset below.
    if (m_pMetafile) flush(false);
    m_pMetafile = WzGiGeometryMetafilePtr(pMetafile);
    m_pLast = nullptr;
    m_ppTail = nullptr;
    m_hasPending = m_hasPendingByBlock = false;
    // A null metafile is allowed and switches recording off. m_ppTail stays null, so add deletes
    // what it is given and addRecord throws.
    if (!pMetafile) return;
    // A metafile that already holds records would lose them: it starts empty.
    pMetafile->clear();
    // Taken after clear, so the tail is the empty first link and the next record becomes the head
    // of the list.
    m_ppTail = pMetafile->firstLink();
    // What the recorders have written so far went to the previous metafile, so they start afresh
    // along with the emptied one.
    m_subRecorder.restart();
    m_byBlockRecorder.restart();
    m_byBlockRecorder.setEnabled(false);
}

// Continues a metafile behind the records it already has. Unlike setMetafile it refuses null,
// keeps the pending traits and does not restart the recorders.
void WzGiMetafilerImpl::addToMetafile(WzGiGeometryMetafile* pMetafile)
{
    if (!pMetafile) throw WzError(eInvalidInput);
    if (m_pMetafile) flush(false);
    m_pMetafile = WzGiGeometryMetafilePtr(pMetafile);
    m_pLast = nullptr;
    m_ppTail = pMetafile->firstLink();
    // Walks to the end of the list, which takes time in proportion to its length. With records A
    // and B, m_pLast ends as B and m_ppTail as the address of B's null link. With an empty list
    // m_pLast stays null and m_ppTail stays the first link.
    while (*m_ppTail)
    {
        m_pLast = *m_ppTail;
        m_ppTail = &m_pLast->m_pNext;
    }
}

WzGiGeometryMetafile::Record* WzGiMetafilerImpl::addRecord(WzGiGeometryMetafile::Record* pRecord)
{
    // When this throws, the record has not been linked and still belongs to the caller. The
    // private add deletes it instead.
    if (!m_ppTail) throw WzError(eNotApplicable);
    // m_ppTail points at the link to fill and not at a record, so the first record needs no
    // special case. On an empty list, adding A fills the first link and returns null; adding B
    // then fills A's link and returns A.
    WzGiGeometryMetafile::Record* pPrevious = m_pLast;
    pRecord->m_pNext = nullptr;
    *m_ppTail = pRecord;
    m_pLast = pRecord;
    m_ppTail = &pRecord->m_pNext;
    return pPrevious;
}

void WzGiMetafilerImpl::add(WzGiGeometryMetafile::Record* pRecord)
{
    if (!m_ppTail)
    {
        delete pRecord;
        return;
    }
    addRecord(pRecord);
}

// --- traits ---------------------------------------------------------------------------------

bool WzGiMetafilerImpl::saveTraits()
{
    // This overload also turns the by-block recorder off. recordElementDataTraits reads that state
    // after it has notified the context, while the other two overloads leave it alone.
    m_byBlockRecorder.setEnabled(false);
    WzGiConveyorContext* pContext = drawContext();
    if (!pContext) return false;
    return saveTraits(&pContext->effectiveTraits(), nullptr);
}

bool WzGiMetafilerImpl::saveTraits(const WzGiSubEntityTraitsData* pByBlock)
{
    WzGiConveyorContext* pContext = drawContext();
    if (!pContext) return false;
    return saveTraits(&pContext->effectiveTraits(), pByBlock);
}

bool WzGiMetafilerImpl::saveTraits(const WzGiSubEntityTraitsData* pTraits, const WzGiSubEntityTraitsData* pByBlock)
{
    if (!pTraits) return false;
    bool differs = true;
    // The new traits are compared only while earlier ones are pending and the recorder has already
    // recorded something. Otherwise differs stays true and the polyline run is closed.
    if ((pTraits->m_drawFlags & 0x2u) && m_hasPending && m_subRecorder.hasRecorded())
    {
        WzGiConveyorContext* pContext = drawContext();
        const bool liveScale = pContext && (pContext->contextFlags() & 0x800u);
        // Asked without touching the fill-plane state it keeps.
        differs = m_subRecorder.changedTraits(*pTraits, nullptr, liveScale) != 0;
    }
    // Runs drawn under the earlier traits must be written before those are replaced. Shell runs
    // end at this point in either case, polyline runs only when the traits differ. kFlushTraits is
    // left out on purpose of order: pending traits that no primitive has used are overwritten
    // below, so two saves in a row leave only the second to be recorded.
    flushParts(differs ? kFlushPolylines | kFlushShells : kFlushShells);
    if (!m_pMetafile) return false;
    // Copied: the caller's records may change before the next primitive.
    m_pendingTraits = *pTraits;
    m_hasPending = true;
    m_hasPendingByBlock = pByBlock != nullptr;
    if (pByBlock) m_pendingByBlock = *pByBlock;
    return true;
}

void WzGiMetafilerImpl::recordPendingTraits()
{
    if (!m_pMetafile) return;
    WzGiConveyorContext* pContext = drawContext();
    // The recorder is handed this metafiler as the target for its records, together with the
    // context's own traits when there is a context.
    m_subRecorder.recordTraits(*this, m_pendingTraits, pContext ? &pContext->subEntityTraits() : nullptr);
    if (m_byBlockRecorder.isEnabled())
        m_byBlockRecorder.recordTraits(*this, m_hasPendingByBlock ? m_pendingByBlock : WzGiSubEntityTraitsData(),
                                       nullptr);
}

void WzGiMetafilerImpl::recordElementDataTraits(const WzGiEdgeData* pE, const WzGiFaceData* pF,
                                                const WzGiVertexData* pV)
{
    // The mask tells which traits the edge, face and vertex data of the coming primitive touch. A
    // zero mask ends the work here, after clearing whatever an earlier primitive had left set in
    // the recorder.
    const std::uint32_t mask = WzGiTraitsRecorder::elementDataTraits(pE, pF, pV);
    m_subRecorder.setPendingChanges(mask);
    if (!mask) return;
    m_subRecorder.setPendingChanges(0);
    // The by-block recorder has to be on before the context is notified, because a call of
    // saveTraits() without arguments during the notification switches it off again. The state read
    // afterwards shows whether that happened, and only if it did not is the mask handed back to
    // the sub-entity recorder.
    m_byBlockRecorder.setEnabled(true);
    if (WzGiConveyorContext* pContext = drawContext()) pContext->onTraitsModified();
    const bool stillEnabled = m_byBlockRecorder.isEnabled();
    // Only the traits go out here, while the by-block recorder is still in the state the
    // notification left it in. The calling primitive flushes the runs itself.
    flushParts(kFlushTraits);
    m_byBlockRecorder.setEnabled(false);
    if (stillEnabled) m_subRecorder.setPendingChanges(mask);
}

// Writes the chosen parts in a fixed order: traits, polylines, shells. A caller that adds to one
// run leaves that run's bit out and so closes the other one, which keeps the records in drawing
// order.
void WzGiMetafilerImpl::flushParts(std::uint32_t mask)
{
    if ((mask & kFlushTraits) && m_hasPending)
    {
        // Cleared before recording, so that a failure does not leave the same traits to be
        // recorded again. The by-block flag is cleared only afterwards because recordPendingTraits
        // reads it.
        m_hasPending = false;
        recordPendingTraits();
        m_hasPendingByBlock = false;
    }
    if ((mask & kFlushPolylines) && !m_plineCounts.empty())
    {
        WzGiGeometryMetafile::Record* pRecord = nullptr;
        try
        {
            // The counts are passed only when there is something to split. Polylines of 3 and 5
            // points give 8 points with counts 3 and 5, while a single polyline of 3 points gives
            // 3 points, a count of 1 and no array.
            const bool several = m_plineCounts.size() > 1;
            pRecord = RecPolylineArray::create(m_plinePoints.size(), m_plinePoints.data(),
                                               several ? m_plineCounts.size() : 1,
                                               several ? m_plineCounts.data() : nullptr, m_plineNormal.ptr,
                                               m_plineExtrusion.ptr, m_plineMarker);
        }
        catch (...)
        {
            // A run that cannot be turned into a record is dropped, so the next flush does not try
            // the same data again.
            clearPolylines();
            throw;
        }
        clearPolylines();
        add(pRecord);
    }
    if ((mask & kFlushShells) && !m_shellEntries.empty())
    {
        WzGiGeometryMetafile::Record* pRecord = nullptr;
        try
        {
            WzGeExtents3d extents;
            WzGiConveyorContext* pContext = drawContext();
            // The box is gathered in the space the vertices came in and then brought to world
            // space. Model coordinates go through the eye to world, eye coordinates take the last
            // step only, and device coordinates use the inverse of the world-to-device matrix.
            // World coordinates need no branch. Where the viewport or the matrix is not available,
            // the box stays as gathered.
            if (m_extentsSpace != kWzGiExtentsNone)
            {
                for (std::uint32_t i = 0; i < m_shellVertices.size(); ++i) extents.addPoint(m_shellVertices[i]);
                const WzGiViewport* pViewport = pContext ? pContext->giViewport() : nullptr;
                if (extents.isValidExtents())
                {
                    if (m_extentsSpace == kWzGiExtentsModel && pViewport)
                        extents.transformBy(pViewport->eyeToWorldTransform() * pViewport->modelToEyeTransform());
                    else if (m_extentsSpace == kWzGiExtentsEye && pViewport)
                        extents.transformBy(pViewport->eyeToWorldTransform());
                    else if (m_extentsSpace == kWzGiExtentsDevice)
                    {
                        WzGeMatrix3d toDevice;
                        if (pContext && pContext->gsView() && pContext->gsView()->worldToDeviceMatrix(toDevice))
                            extents.transformBy(toDevice.inverse());
                    }
                }
            }
            pRecord = RecShellArray::create(m_shellEntries.data(), m_shellEntries.size(), m_shellVertices.data(),
                                            m_shellVertices.size(), m_shellNormals.data(), m_shellNormals.size(),
                                            m_shellFaces.data(), m_shellFaces.size(), m_shellFlags.data(),
                                            m_shellFlags.size(), extents, m_extentsSpace);
        }
        catch (...)
        {
            clearShells();
            throw;
        }
        clearShells();
        add(pRecord);
    }
}

void WzGiMetafilerImpl::flush(bool force)
{
    // Without force, pending traits alone are not worth a flush and stay pending. With force they
    // are recorded even though no primitive follows them.
    if (!force && m_plineCounts.empty() && m_shellEntries.empty()) return;
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
}

void WzGiMetafilerImpl::clearPolylines() noexcept
{
    m_plinePoints.clear();
    m_plineCounts.clear();
    m_plineNormal.set(nullptr);
    m_plineExtrusion.set(nullptr);
    m_plineMarker = -1;
}

void WzGiMetafilerImpl::clearShells() noexcept
{
    m_shellVertices.clear();
    m_shellFaces.clear();
    m_shellEntries.clear();
    m_shellNormals.clear();
    m_shellFlags.clear();
}

// --- primitives -------------------------------------------------------------------------------

void WzGiMetafilerImpl::plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d* pXfm, std::uint32_t fromIndex,
                                  std::uint32_t endIndex)
{
    WzGiConveyorContext* pContext = drawContext();
    // With this context flag set the polyline is recorded whole, with its transform and index
    // range. Otherwise it goes to the simplifier. No check for a metafile is needed here, since
    // add deletes the record when there is none.
    if (pContext && (pContext->contextFlags() & 0x800u))
    {
        flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
        add(new RecPline(polyline, pXfm, fromIndex, endIndex));
        return;
    }
    WzGiGeometrySimplifier::plineProc(polyline, pXfm, fromIndex, endIndex);
}

bool WzGiMetafilerImpl::appendPolyline(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                       const WzGeVector3d* pExtrusion, std::int64_t marker)
{
    // The first polyline of a run fixes its normal, extrusion and marker. A later one that differs
    // in any of them is refused with the run left untouched, so the caller can write the run and
    // try again.
    if (!m_plineCounts.empty())
    {
        if (!metaSameOpt(m_plineNormal, pNormal) || !metaSameOpt(m_plineExtrusion, pExtrusion) ||
            marker != m_plineMarker)
            return false;
    }
    else
    {
        m_plineNormal.set(pNormal);
        m_plineExtrusion.set(pExtrusion);
        m_plineMarker = marker;
    }
    try
    {
        m_plinePoints.append(pPoints, n);
        m_plineCounts.push(n);
    }
    catch (...)
    {
        // The points may have been added without their count. Dropping the whole run keeps the sum
        // of the counts equal to the number of points.
        clearPolylines();
        throw;
    }
    return true;
}

void WzGiMetafilerImpl::polylineProc(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                     const WzGeVector3d* pExtrusion, std::int64_t marker)
{
    if (n == 0 || !pPoints) return;
    // Shells drawn earlier must come before this polyline, so their run is closed, while the
    // polyline run stays open for joining.
    flushParts(kFlushTraits | kFlushShells);
    if (!m_pMetafile) return;
    if (!appendPolyline(n, pPoints, pNormal, pExtrusion, marker))
    {
        flushParts(kFlushPolylines);
        // The run is empty after the flush, so there is nothing to differ from and this second
        // attempt cannot be refused.
        appendPolyline(n, pPoints, pNormal, pExtrusion, marker);
    }
}

void WzGiMetafilerImpl::polygonProc(std::uint32_t n, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                    const WzGeVector3d* pExtrusion)
{
    if (n == 0 || !pPoints) return;
    // A primitive that does not join a run closes both of them first. Otherwise lines or shells
    // drawn earlier would appear after it in the metafile. The other primitives with a record of
    // their own do the same.
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(RecPolygon::create(n, pPoints, pNormal, pExtrusion));
}

void WzGiMetafilerImpl::meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                 const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                 const WzGiVertexData* pVertexData)
{
    // The product is formed in 64 bits so that it cannot wrap. 65536 by 65536 would come out as 0
    // in 32 bits, but here it is 4294967296 and is refused. Refused meshes are counted together
    // with the dropped shells.
    if (!rows || !columns || !pVertices || std::uint64_t(rows) * columns > 0x7FFFFFFFull)
    {
        ++m_droppedShells;
        return;
    }
    recordElementDataTraits(pEdgeData, pFaceData, pVertexData);
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecMesh(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData));
}

bool WzGiMetafilerImpl::appendShell(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                    std::int32_t faceListSize, const std::int32_t* pFaceList,
                                    const WzGiEdgeData* pEdges, const WzGiFaceData* pFaces,
                                    const WzGiVertexData* pVertexData, const std::uint8_t* pFlags)
{
    // Only shells whose data is at most face normals can share a record. The tests come before
    // anything is appended, so a refusal leaves the open run as it was.
    if (pEdges || pVertexData) return false;
    if (pFaces && (pFaces->colors() || pFaces->trueColors() || pFaces->layerIds() || pFaces->selectionMarkers() ||
                   pFaces->visibility() || pFaces->materials() || pFaces->mappers() || pFaces->transparency()))
        return false;
    std::uint32_t edges = 0, faces = 0;
    wzGiCountShellLoops(faceListSize, pFaceList, edges, faces);
    const bool normals = pFaces && pFaces->normals();
    try
    {
        // Face lists are appended unchanged, so their indices still count from the first vertex of
        // their own shell. The entry's sizes are what separates one shell from the next. A quad
        // with the face list 4 0 1 2 3 and one face normal adds the entry 4, 5, 1, 0.
        m_shellVertices.append(pVertices, numVertices);
        m_shellFaces.append(pFaceList, std::uint32_t(faceListSize));
        if (normals) m_shellNormals.append(pFaces->normals(), faces);
        if (pFlags) m_shellFlags.append(pFlags, numVertices);
        m_shellEntries.push({numVertices, std::uint32_t(faceListSize), normals ? faces : 0,
                             pFlags ? numVertices : 0});
    }
    catch (...)
    {
        // A failure part of the way leaves the arrays out of step with the entries, so the whole
        // run is dropped, earlier shells included.
        clearShells();
        throw;
    }
    return true;
}

void WzGiMetafilerImpl::shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                                  const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                                  const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    // The sign is tested before the cast, since a size of -1 would otherwise become 4294967295.
    if (faceListSize < 0 || !wzGiValidShell(numVertices, pVertices, std::uint32_t(faceListSize), pFaceList))
    {
        ++m_droppedShells;
        return;
    }
    recordElementDataTraits(pEdgeData, pFaceData, pVertexData);
    flushParts(kFlushTraits | kFlushPolylines);
    if (!m_pMetafile) return;
    if (appendShell(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData, nullptr))
        return;
    // The shell was refused by the run, so the shells gathered before it are written first and it
    // follows as a record of its own.
    flushParts(kFlushShells);
    add(new RecShell(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData));
}

void WzGiMetafilerImpl::ttfPolyDrawProc(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                        std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                        const std::uint8_t* pFlags, const WzGiFaceData* pFaceData)
{
    if (!wzGiValidShell(numVertices, pVertices, faceListSize, pFaceList))
    {
        ++m_droppedShells;
        return;
    }
    recordElementDataTraits(nullptr, pFaceData, nullptr);
    flushParts(kFlushTraits | kFlushPolylines);
    if (!m_pMetafile) return;
    const auto size = std::int32_t(faceListSize);
    // The flags go in one per vertex. Shells from shellProc have a flag count of 0 in their entry,
    // so both kinds can stand in the same run.
    if (appendShell(numVertices, pVertices, size, pFaceList, nullptr, pFaceData, nullptr, pFlags)) return;
    flushParts(kFlushShells);
    add(new RecShell(numVertices, pVertices, size, pFaceList, nullptr, pFaceData, nullptr));
}

void WzGiMetafilerImpl::circle3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                                      const WzGeVector3d* pExtrusion)
{
    // Circles, arcs and elliptical arcs are recorded by their parameters and are not passed to the
    // simplifier.
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecCircle3pt(a, b, c, pExtrusion));
}

void WzGiMetafilerImpl::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                   const WzGeVector3d* pExtrusion)
{
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecCircle(center, radius, normal, pExtrusion));
}

void WzGiMetafilerImpl::circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                                       std::int32_t arcType, const WzGeVector3d* pExtrusion)
{
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecCircularArc3pt(a, b, c, arcType, pExtrusion));
}

void WzGiMetafilerImpl::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                    const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                    const WzGeVector3d* pExtrusion)
{
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecCircularArc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion));
}

void WzGiMetafilerImpl::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::uint32_t arcType,
                                     const WzGeVector3d* pExtrusion)
{
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecEllipArc(arc, pEnds, arcType, pExtrusion));
}

void WzGiMetafilerImpl::polypointProc(std::uint32_t n, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                                      const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                                      const WzGeVector3d* pExtrusions, const std::int64_t* pMarkers,
                                      std::int32_t pointSize)
{
    // Tested before the flush, so an empty call neither closes a run nor uses up the pending
    // traits.
    if (n == 0 || !pPoints) return;
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile)
        add(new RecPolypoint(n, pPoints, pColors, pTransparency, pNormals, pExtrusions, pMarkers, pointSize));
}

void WzGiMetafilerImpl::rowOfDotsProc(std::uint32_t numDots, const WzGePoint3d& start, const WzGeVector3d& step)
{
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecRowOfDots(numDots, start, step));
}

void WzGiMetafilerImpl::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d* pXform)
{
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (m_pMetafile) add(new RecEdge(edges, pXform));
}

namespace
{
bool metaPackedFormat(const WzGiRasterImage::PixelFormat& f)
{
    // Matches pixels with red in the lowest byte and blue in the third, either as 24 bits or as 32
    // bits with alpha on top. A 32-bit format without that alpha does not match.
    const bool rgb = f.redOffset == 0 && f.numRedBits == 8 && f.greenOffset == 8 && f.numGreenBits == 8 &&
                     f.blueOffset == 16 && f.numBlueBits == 8;
    return rgb && (f.bitsPerPixel == 24 || (f.bitsPerPixel == 32 && f.alphaOffset == 24 && f.numAlphaBits == 8));
}

// The image a record keeps when the adjustments or the channel order ask for
// a conversion; null when none is asked for or the raster processor gives
// none or refuses the source kind (the record then keeps the image as it
// is, unadjusted).
WzGiRasterImagePtr metaConvertedImage(const WzGiRasterImage& image, double brightness, double contrast, double fade,
                                      const WzGiConveyorContext* pContext)
{
    const WzGiRasterImage::PixelFormat format = image.pixelFormat();
    // Brightness and contrast of 50 and a fade of 0 mean no adjustment, within a tolerance of
    // 1e-10.
    const bool adjusted =
        std::fabs(brightness - 50.0) > 1e-10 || std::fabs(contrast - 50.0) > 1e-10 || std::fabs(fade) > 1e-10;
    // The channel order alone is enough to ask for a conversion, even with neutral adjustments.
    // Images of one bit per pixel are never converted, whatever the adjustments.
    if (!(metaPackedFormat(format) || adjusted) || image.colorDepth() == 1) return WzGiRasterImagePtr();
    if (!hasProtocol<WzRasterConvertPE>(&image)) return WzGiRasterImagePtr();
    const WzSmartPtr<WzGiRasterImageDesc> pTarget = WzGiRasterImageDesc::create(image.pixelWidth(), image.pixelHeight());
    pTarget->setColorDepth(image.colorDepth());
    pTarget->setScanLinesAlignment(image.scanLinesAlignment());
    WzGiRasterImage::PixelFormat& target = pTarget->pixelFormatRef();
    target = format;
    // 24-bit and 32-bit images come out with blue in the lowest byte and red in the third,
    // whatever order they had. A pixel 0x332211 with red 0x11 becomes 0x112233. Other depths keep
    // the source's format.
    if (image.colorDepth() == 24 || image.colorDepth() == 32)
    {
        target = WzGiRasterImage::PixelFormat();
        target.redOffset = 16, target.numRedBits = 8;
        target.greenOffset = 8, target.numGreenBits = 8;
        target.blueOffset = 0, target.numBlueBits = 8;
        target.bitsPerPixel = std::uint8_t(image.colorDepth());
        if (image.colorDepth() == 32) target.alphaOffset = 24, target.numAlphaBits = 8;
    }
    WzRasterConvertSettings settings;
    settings.brightness = brightness;
    settings.contrast = contrast;
    settings.fade = fade;
    settings.backgroundColor = pContext ? pContext->giContext().reservedQuery15() : 0u;
    settings.pDescription = pTarget.get();
    try
    {
        return convertRasterImage(&image, settings);
    }
    catch (const WzError& error)
    {
        // A source kind the processor cannot read must not fail the draw.
        if (error.code() != eNotImplementedYet) throw;
        return WzGiRasterImagePtr();
    }
}
}  // namespace

void WzGiMetafilerImpl::rasterProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                   const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                   std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                   double contrast, double fade)
{
    if (!pImage) return;
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (!m_pMetafile) return;
    // The record has no fields passed for brightness, contrast or fade, so they take effect only
    // through the converted pixels. A null result means the source image is used.
    const WzGiRasterImagePtr pConverted = metaConvertedImage(*pImage, brightness, contrast, fade, drawContext());
    add(new RecRasterImage(origin, u, v, pConverted ? *pConverted : *pImage, pBoundary, numBoundaryPoints,
                           transparency));
}

void WzGiMetafilerImpl::metafileProc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                     const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    if (!pMetafile) return;
    flushParts(kFlushTraits | kFlushPolylines | kFlushShells);
    if (!m_pMetafile) return;
    // Cloning keeps the record independent of the caller's object, which may change or go away
    // before the metafile is played.
    const WzRxObjectPtr pClone = pMetafile->cloneObject();
    if (!pClone) rxThrowNotThatKindOfClass(pMetafile, WzGiMetafile::desc());
    add(new RecMetafile(origin, u, v, checkedCast<WzGiMetafile>(pClone.get()), dcAligned, allowClipping));
}

WzRxObjectPtr wzGiNewMetafilerObject()
{
    // The new object has no metafile and no draw context. Until a metafile is set, primitives
    // leave no record, saveTraits returns false and addRecord throws.
    return rxCreateCounted<WzGiMetafilerImpl>();
}
