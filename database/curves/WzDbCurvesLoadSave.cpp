// What the curve entities do after a drawing is loaded and before one is
// saved to an older format: the lightweight polyline's vertex identifiers and
// the spline's fit settings travel in round-trip data, and the 2D polylines of
// old files become lightweight polylines under the same id.

#include <cstdint>
#include <initializer_list>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbCurvesLoadSave.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbEveryBlockEntity.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// The writer and the reader below find the round-trip data by these names alone, so a changed name
// would leave the data of files already saved unread.
const char16_t* const kPolylineRoundTripKey = u"ACAD_XREC_ROUNDTRIP";
const char16_t* const kPolylineIdentifierTag = u"VERTEXIDENTIFIER";
const char16_t* const kSplineDataApp = u"ACAD_SPLINE_DATA";
const char16_t* const kSplineData2App = u"ACAD_SPLINE_DATA2";
// The size is no multiple of four, so an identifier may be split between two chunks and the reader
// has to join all chunks before it decodes. For 40 identifiers there are 41 integers or 164 bytes,
// filed as chunks of 127 and 37.
constexpr std::uint32_t kIdentifierChunkBytes = 127;

// Files the lowest byte first whatever the byte order of the machine: 258 becomes 2, 1, 0, 0.
void appendInt32Le(WzArray<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k) bytes.append(std::uint8_t((value >> (8 * k)) & 0xFF));
}

// The counterpart of appendInt32Le. The caller makes sure that four bytes exist from the given
// place on. Each byte is widened to an unsigned 32-bit value before the shift, so the top byte
// cannot run into a sign bit.
std::uint32_t int32LeAt(const WzArray<std::uint8_t>& bytes, std::uint32_t at)
{
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) value |= std::uint32_t(bytes[at + std::uint32_t(k)]) << (8 * k);
    return value;
}

// The round-trip xrecord of an object's extension dictionary, opened for
// write, with its dictionary; null when there is none.
WzDbXrecordPtr roundTripXrecord(const WzDbObjectImpl* pImpl, WzDbDictionaryPtr& pDict)
{
    if (pImpl->m_extDictId.isNull()) return nullptr;
    WzDbObjectPtr pOpened;
    if (pImpl->m_extDictId.openObject(pOpened, WzDb::kForWrite, false) != eOk) return nullptr;
    // The dictionary goes out through the parameter so that it stays open while the caller works
    // on the xrecord. It can be set even when the xrecord itself is then not found.
    pDict = tryCast<WzDbDictionary>(pOpened.get());
    if (!pDict) return nullptr;
    return tryCast<WzDbXrecord>(pDict->openAt(WzString(kPolylineRoundTripKey), WzDb::kForWrite).get());
}

// The 1070 value that follows the 1070 marker in an application's group;
// false when the marker is missing or not followed by a 1070.
bool valueAfterMarker(const WzResBuf* pChain, std::int16_t marker, std::int16_t& value)
{
    // The scan goes item by item, not pair by pair, so the first 1070 equal to the marker wins,
    // even if it stands there as a value. The groups written below keep to this: only 0 and 1
    // stand as values before their last marker, and the markers start at 100.
    for (const WzResBuf* p = pChain; p; p = p->next().get())
    {
        if (p->typeCode() != 1070 || p->int16Value() != marker) continue;
        const WzResBufPtr pNext = p->next();
        // The value is left untouched on either failure, so a caller may pass the same variable
        // for several markers as long as it looks at the answer.
        if (!pNext || pNext->typeCode() != 1070) return false;
        value = pNext->int16Value();
        return true;
    }
    return false;
}

// The application's group of the object, from its first item on; null when
// there is none.
WzResBufPtr xdataItems(const WzDbObject* pObject, const char16_t* pApp)
{
    // The first item of the group is the 1001 with the application's name, which is stepped over.
    // A group of nothing but its name therefore also gives null.
    const WzResBufPtr pGroup = pObject->xData(WzString(pApp));
    return pGroup ? pGroup->next() : WzResBufPtr();
}

// Stores the application's group of 1070 items (the application registered).
void setInt16XData(WzDbObject* pObject, WzDbDatabase* pDb, const char16_t* pApp,
                   std::initializer_list<std::int16_t> values)
{
    // Extended data may only stand under a name in the drawing's table of registered applications,
    // so the name goes in before the data.
    pDb->registerAppName(WzString(pApp));
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(pApp));
    WzResBuf* pLast = pHead.get();
    for (std::int16_t v : values)
    {
        const WzResBufPtr pItem = WzResBuf::newInt16Buffer(1070, v);
        // Linking the item into the chain keeps it alive once its own smart pointer ends with this
        // pass, which is why a plain pointer to the last item is enough.
        pLast->setNextBuffer(pItem.get());
        pLast = pItem.get();
    }
    pObject->setXData(pHead.get());
}

// Setting a group that holds only its 1001 name, with no items after it, takes that application's
// data off the object and leaves the groups of other applications as they are.
void removeXData(WzDbObject* pObject, const char16_t* pApp)
{
    const WzResBufPtr pLone = WzResBuf::newStringBuffer(1001, WzString(pApp));
    pObject->setXData(pLone.get());
}
} // namespace

// --- lightweight polyline ---------------------------------------------------------------

namespace
{
const char16_t* const kSketchApp = u"AcSynergySketch";

// The 2D polyline of a lightweight polyline for a version that has no
// lightweight polylines: simple, one vertex per vertex.
WzDb2dPolylinePtr oldFormOf(WzDbPolyline* pPolyline, const WzDbPolylineImpl* p)
{
    WzDb2dPolylinePtr pOld = WzDb2dPolyline::createObject();
    pOld->copyPropertiesFrom(pPolyline, false);
    pOld->setPolyType(WzDb2dPolyline::k2dSimplePoly);
    if (p->m_closed) pOld->makeClosed();
    if (p->m_plinegen) pOld->setLinetypeGenerationOn();
    bool anyWidth = false;
    // One start or end width other than 0 is enough to make the widths a matter of the vertices.
    // Only without such a width does the constant width become the default of the whole 2D
    // polyline.
    for (std::uint32_t i = 0; i < p->m_widths.length(); ++i)
        anyWidth = anyWidth || p->m_widths[i].start != 0.0 || p->m_widths[i].end != 0.0;
    if (!anyWidth)
    {
        pOld->setDefaultStartWidth(p->m_constantWidth);
        pOld->setDefaultEndWidth(p->m_constantWidth);
    }
    pOld->setThickness(p->m_thickness);
    pOld->setNormal(p->m_normal);
    pOld->setElevation(p->m_elevation);
    for (std::uint32_t i = 0; i < p->m_vertices.length(); ++i)
    {
        WzDb2dVertexPtr pVertex = WzDb2dVertex::createObject();
        // Vertices are entities of their own in the old form, so each is given the colour, layer
        // and linetype of the polyline.
        pVertex->setColorIndex(pPolyline->colorIndex(), false);
        pVertex->setLayer(pPolyline->layerId(), false, true);
        pVertex->setLinetype(pPolyline->linetypeId(), false);
        // The position stays in entity coordinates with z at 0, since the height is carried by the
        // elevation set on the polyline above.
        pVertex->setPosition(WzGePoint3d(p->m_vertices[i].x, p->m_vertices[i].y, 0.0));
        // Each per-vertex array may end before the vertices do, so each is tested by its own
        // length. With 4 vertices and 2 bulges, vertices 2 and 3 get a bulge of 0.
        const bool hasWidths = i < p->m_widths.length();
        pVertex->setStartWidth(hasWidths ? p->m_widths[i].start : p->m_constantWidth);
        pVertex->setEndWidth(hasWidths ? p->m_widths[i].end : p->m_constantWidth);
        pVertex->setBulge(i < p->m_bulges.length() ? p->m_bulges[i] : 0.0);
        pVertex->setVertexIdentifier(i < p->m_vertexIds.length() ? p->m_vertexIds[i] : 0);
        pOld->appendVertex(pVertex.get());
    }
    return pOld;
}
} // namespace

// What happens depends on the target version: before AC1013 another entity takes the polyline's
// place, from there up to but not including R2010 the identifiers go into an xrecord, and from
// R2010 on nothing is done.
void WzDbPolylineImpl::writeRoundTripData(WzDbObject* pObject, int version)
{
    // Without an id there is no identity to hand over to a replacement and no place in a database
    // for an xrecord.
    if (m_id.isNull()) return;
    if (before(version, WzDwgVersion::AC1013))
    {
        // No lightweight polylines there: a 2D polyline takes the place, or,
        // for a polyline of the sketching application, a proxy of it.
        auto* pPolyline = static_cast<WzDbPolyline*>(pObject);
        WzDbEntityPtr pReplacement;
        if (pObject->xData(WzString(kSketchApp)))
            pReplacement = makeProxyEntity(pPolyline, version, 0).get();
        else
            pReplacement = oldFormOf(pPolyline, this).get();
        // The replacement takes over the identity of this polyline, so no round-trip data is added
        // to it afterwards.
        if (pReplacement) pObject->transferIdentityTo(pReplacement.get(), true, true);
        return;
    }
    if (since(version, WzDwgVersion::R2010)) return;
    // A polyline without a database, or a database without host services, counts as having the
    // setting on.
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    bool any = false;
    // A missing identifier means 0, so an array of zeros says no more than no array and is not
    // worth an xrecord.
    for (std::uint32_t i = 0; i < m_vertexIds.length(); ++i) any = any || m_vertexIds[i] != 0;
    if (!any) return;
    // The count of integers (identifiers plus this one), then the identifiers.
    WzArray<std::uint8_t> bytes;
    // Three identifiers are filed as 4 followed by the three values, 16 bytes in all. The reader
    // uses the leading count to check that the data is whole, as 16 / 4 has to equal it.
    appendInt32Le(bytes, m_vertexIds.length() + 1);
    for (std::uint32_t i = 0; i < m_vertexIds.length(); ++i) appendInt32Le(bytes, std::uint32_t(m_vertexIds[i]));
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(pObject, WzString(kPolylineRoundTripKey), true, 1);
    if (!pXrec) return;
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, WzString(kPolylineIdentifierTag));
    WzResBuf* pLast = pHead.get();
    for (std::uint32_t at = 0; at < bytes.length(); at += kIdentifierChunkBytes)
    {
        WzArray<std::uint8_t> chunk;
        for (std::uint32_t k = at; k < bytes.length() && k < at + kIdentifierChunkBytes; ++k) chunk.append(bytes[k]);
        const WzResBufPtr pChunk = WzResBuf::newBuffer(310);
        pChunk->setBinaryChunkValue(chunk);
        pLast->setNextBuffer(pChunk.get());
        pLast = pChunk.get();
    }
    pXrec->setDataChain(pHead.get());
}

// Takes the identifiers back from the xrecord and then removes it in every case, also when its
// content is not recognised, so that no outdated copy stays in the drawing.
void WzDbPolylineImpl::restoreRoundTripData(WzDbObject* pObject)
{
    WzDbDictionaryPtr pDict;
    const WzDbXrecordPtr pXrec = roundTripXrecord(this, pDict);
    if (!pXrec) return;
    WzResult status = eOk;
    const WzResBufPtr pHead = pXrec->dataChain(&status);
    if (status == eOk && pHead && pHead->typeCode() == 102 &&
        pHead->stringValue() == WzString(kPolylineIdentifierTag))
    {
        WzArray<std::uint8_t> bytes;
        for (WzResBufPtr p = pHead->next(); p && p->typeCode() == 310; p = p->next())
        {
            const WzArray<std::uint8_t>& chunk = p->binaryChunkValue();
            for (std::uint32_t k = 0; k < chunk.length(); ++k) bytes.append(chunk[k]);
        }
        // The length is tested first because the count itself needs four bytes. The division drops
        // a remainder, so up to three bytes after the last integer are tolerated.
        if (bytes.length() >= 4 && bytes.length() / 4 == int32LeAt(bytes, 0))
        {
            WzDbObject::requireWriteOpen(pObject, true, true);
            // The leading count is not an identifier. The test above guarantees at least one
            // integer, so the subtraction cannot fall below 0.
            const std::uint32_t stored = bytes.length() / 4 - 1;
            const std::uint32_t n = m_vertices.length();
            // When the numbers do not agree, the array is rebuilt as one 0 per vertex before the
            // stored values go in. With 5 vertices and 3 stored identifiers, vertices 0 to 2 get
            // theirs and vertices 3 and 4 keep 0.
            if (stored != n || m_vertexIds.length() != n)
            {
                m_vertexIds.setLogicalLength(0);
                for (std::uint32_t i = 0; i < n; ++i) m_vertexIds.append(0);
            }
            // Integer 0 is the count, so identifier i starts at byte 4 * (i + 1). Stored values
            // beyond the last vertex are ignored.
            for (std::uint32_t i = 0; i < stored && i < n; ++i)
                m_vertexIds[i] = std::int32_t(int32LeAt(bytes, 4 * (i + 1)));
        }
    }
    pXrec->erase(true);
    // The reference taken by roundTripXrecord holds the dictionary open for write, so it is given
    // up before the object looks at the same dictionary to drop it when empty.
    pDict = WzDbDictionaryPtr();
    pObject->dropEmptyExtensionDictionary();
}

void WzDbPolylineImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDb2dEntityImpl::restoreAfterLoad(pObject, format, version);
    restoreRoundTripData(pObject);
}

// --- spline -------------------------------------------------------------------------------

void WzDbSplineImpl::writeRoundTripData(WzDbObject* pObject, int saveKind, int version)
{
    // The groups need a database, because the application names are registered in it before the
    // data is set.
    if (saveKind != 0 || since(version, WzDwgVersion::R2013) || m_id.isNull() || !m_pDatabase) return;
    const bool closed = (m_splineFlags & kClosed) != 0;
    const bool fitWithParameterization = (m_splineFlags & kFitMethod) && m_knotParameterization != 0;
    // A group that is already there is left alone. Marker 100 is inverted, 0 for the fit method
    // and 1 without it: a closed control point spline with parameterisation 0 is filed as 100, 1,
    // 101, 0, 102, 0.
    if ((closed || fitWithParameterization) && !pObject->xData(WzString(kSplineDataApp)))
        setInt16XData(pObject, m_pDatabase, kSplineDataApp,
                      {100, std::int16_t((m_splineFlags & kFitMethod) ? 0 : 1), 101,
                       std::int16_t((m_splineFlags & kShowControlPoints) ? 1 : 0), 102,
                       std::int16_t(m_knotParameterization)});
    // The second group exists only for closed splines, so its absence leaves the closed flag as
    // the load set it. The reader below takes marker 103 from it; the parameterisation comes back
    // from marker 102 of the first group.
    if (closed && !pObject->xData(WzString(kSplineData2App)))
        setInt16XData(pObject, m_pDatabase, kSplineData2App, {103, 1, 104, std::int16_t(m_knotParameterization)});
}

// Works through both groups independently and removes each one it finds. Since the writer skips a
// group that exists, removing them lets a later save file the settings the spline has by then.
void WzDbSplineImpl::restoreRoundTripData(WzDbObject* pObject, int loadKind, int version)
{
    if (loadKind != 0 || since(version, WzDwgVersion::R2013)) return;
    if (const WzResBufPtr pItems = xdataItems(pObject, kSplineDataApp))
    {
        if (pItems->typeCode() == 1070)
        {
            WzDbObject::requireWriteOpen(pObject, true, true);
            std::int16_t value = 0;
            // A marker that is missing leaves its setting as it was loaded. Here a value of 0 sets
            // the flag, matching the inverted form in which it was written.
            if (valueAfterMarker(pItems.get(), 100, value))
                m_splineFlags = value == 0 ? (m_splineFlags | kFitMethod) : (m_splineFlags & ~kFitMethod);
            if (valueAfterMarker(pItems.get(), 101, value))
                m_splineFlags = value ? (m_splineFlags | kShowControlPoints) : (m_splineFlags & ~kShowControlPoints);
            if (valueAfterMarker(pItems.get(), 102, value)) m_knotParameterization = value;
            // The curve holds a parameterisation of its own for its fit points, which has to
            // follow the value in the record. Without fit points there is nothing in the curve to
            // set.
            if ((m_splineFlags & kFitMethod) && m_curve.numFitPoints() > 0)
                m_curve.nurbImpl().setFitKnotParameterization(m_knotParameterization);
        }
        removeXData(pObject, kSplineDataApp);
    }
    if (const WzResBufPtr pItems = xdataItems(pObject, kSplineData2App))
    {
        std::int16_t value = 0;
        if (pItems->typeCode() == 1070 && valueAfterMarker(pItems.get(), 103, value))
        {
            WzDbObject::requireWriteOpen(pObject, true, true);
            m_splineFlags = value ? (m_splineFlags | kClosed) : (m_splineFlags & ~kClosed);
        }
        removeXData(pObject, kSplineData2App);
    }
}

void WzDbSplineImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbCurveImpl::restoreAfterLoad(pObject, format, version);
    // Both file forms carry the group: DXF files of those releases too.
    restoreRoundTripData(pObject, 0, version);
}

WzDbObjectPtr WzDbSpline::subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData)
{
    WzDbObjectPtr none = WzDbCurve::subDecomposeForSave(version, replacementId, exchangeXData);
    // The inherited step has already run, and its answer is returned on every path. A spline
    // without an id has no owner to explode into.
    if (since(version, WzDwgVersion::R13) || objectId().isNull()) return none;
    const WzResult result = explodeEntityIntoOwner(this, version);
    // A failed explosion is only reported to the host and does not stop the save.
    if (result != eOk)
        if (WzDbHostAppServices* pServices = database()->appServices()) pServices->warning(result, objectId().stub());
    return none;
}

// --- after a load ---------------------------------------------------------------------------

void wzRestoreCurvesAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const int version = pDb->sourceFileVersion();
    const int format = pDb->impl()->m_sourceFileType;
    // The test looks at the class of the implementation record, and it covers the three kinds of
    // curve that have something to take back.
    const auto isRestored = [](const WzDbObject* pObject) {
        const WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
        return wzCachedDynamicCast<const WzDb2dPolylineImpl>(pImpl) ||
               wzCachedDynamicCast<const WzDbPolylineImpl>(pImpl) || wzCachedDynamicCast<const WzDbSplineImpl>(pImpl);
    };
    forEveryBlockEntity(pDb, isRestored, [&](WzDbObjectPtr& pObject, const WzDbObjectId& id) {
        // The walk has the same test as its filter. Repeating it on the object handed over makes
        // sure that nothing else is opened for write.
        if (!isRestored(pObject.get())) return;
        // An entity that cannot be opened for write is passed over without a warning and stays as
        // it was loaded.
        if (pObject->upgradeOpen() != eOk) return;
        // One entity that cannot be restored costs only itself; the host
        // hears of it.
        try
        {
            // Only WzError is caught around this call; an exception of another kind ends the whole
            // walk.
            pObject->composeForLoad(format, version);
        }
        catch (const WzError& error)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(id.stub(), error.code());
        }
    });
}
