// What named views and tiled viewports keep for older file versions before a
// save: their round-trip entries in "ACAD_XREC_ROUNDTRIP" (the load
// conversions take them back), and the sun they own, which converts itself
// with them.

#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSun.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewItemChain.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"

#include <set>

namespace
{
constexpr const char16_t* kViewRoundTripKey = u"ACAD_XREC_ROUNDTRIP";

// Without host services the round trip is kept, as the other records keep theirs.
bool keepsRoundTrip(WzDbDatabase* pDb)
{
    // A null database counts as having no services, so an object outside any drawing also keeps
    // its round trip.
    WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    return !pServices || pServices->getSAVEROUNDTRIP();
}

// True only when the id is non-null and its object really opens. The object opened for the test is
// let go at once, so a caller that needs it opens it again.
bool viewIdOpens(const WzDbObjectId& id)
{
    return !id.isNull() && static_cast<bool>(id.open(WzDb::kForRead));
}

// The object's round-trip xrecord, made with the extension dictionary when
// missing; the object is open for write.
WzDbXrecordPtr roundTripXrecordOf(WzDbObject* pObject)
{
    // Write access comes first because the lookup may add an extension dictionary to the object.
    pObject->requireWriteOpen();
    return getOrCreateXrecord(pObject, WzString(kViewRoundTripKey), true, 1);
}

// The sun goes over to the round-trip xrecord, which keeps it while the
// older file cannot name it from the record.
void handSunTo(const WzDbObjectId& sunId, const WzDbXrecord* pXrecord)
{
    // The SUNID branch of the named view's restoreAfterLoad is the counterpart: it makes the
    // record the sun's owner again. A sun that does not open for write keeps its owner.
    if (const WzDbObjectPtr pSun = sunId.open(WzDb::kForWrite)) pSun->setOwnerId(pXrecord->objectId());
}
} // namespace

// --- shared part -----------------------------------------------------------------------

void WzDbAbstractViewTableRecordImpl::decomposeForSave(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::decomposeForSave(pRecord, format, version);
    // The owned sun converts itself for the same target.
    if (m_sunId.isNull()) return;
    // The cast checks that the opened object really carries sun data; any other object under this
    // id is left unconverted.
    if (const WzDbObjectPtr pSun = m_sunId.open(WzDb::kForWrite))
        if (auto* pSunImpl = dynamic_cast<WzDbSunImpl*>(WzDbObjectImpl::getImpl(pSun.get())))
            pSunImpl->decomposeForSave(pSun.get(), format, version);
}

void WzDbAbstractViewTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    if (m_sunId.isNull()) return;
    if (const WzDbObjectPtr pSun = m_sunId.open(WzDb::kForWrite)) pSun->composeForLoad(format, version);
}

// --- tiled viewports ------------------------------------------------------------------------

void WzDbViewportTableRecordImpl::decomposeForSave(WzDbObject* pRecord, int format, int version)
{
    WzDbAbstractViewTableRecordImpl::decomposeForSave(pRecord, format, version);
    // R13 is included and R2000 is not. Format 0 limits the block to DWG saves.
    if (format == 0 && since(version, WzDwgVersion::R13) && before(version, WzDwgVersion::R2000) && keepsRoundTrip(m_pDatabase))
    {
        // Origin, X axis and Y axis all go out under code 10, so only their order tells them
        // apart. The second 102 item starts a separate entry for the render mode.
        ViewItemChain c;
        c.text(102, WzString(u"UCS"));
        c.int16(74, m_ucsIconThirdFlag ? 1 : 0);
        c.int16(71, m_ucsAssociated ? 1 : 0);
        c.point(10, m_ucsOrigin.x, m_ucsOrigin.y, m_ucsOrigin.z);
        c.point(10, m_ucsXAxis.x, m_ucsXAxis.y, m_ucsXAxis.z);
        c.point(10, m_ucsYAxis.x, m_ucsYAxis.y, m_ucsYAxis.z);
        c.real(146, m_elevation);
        c.int16(79, m_orthographicUcsType);
        c.text(102, WzString(u"VIEW"));
        c.int8(281, m_renderMode);
        roundTripXrecordOf(pRecord)->appendDataChain(c.head().get());
    }
    // This step tests neither the format nor SAVEROUNDTRIP. It runs for exactly the AC1021 target,
    // and only when the drawing came from an older file.
    if (version == WzDwgVersion::AC1021 && m_pDatabase && before(m_pDatabase->sourceFileVersion(), WzDwgVersion::AC1021))
    {
        pRecord->requireWriteOpen();
        m_ambientLightColor.setColorIndex(250);
    }
}

// The entries of the viewports are gathered in one chain on the table's own xrecord, not on each
// record. Viewport names may repeat, so each entry name starts with a key made from the record's
// corners.
void WzDbViewportTableImpl::decomposeForSave(WzDbObject* pTable, int format, int version)
{
    WzDbSymbolTableImpl::decomposeForSave(pTable, format, version);
    // AC1014 is the first target that gets the entries and R2007 the first that no longer does.
    if (before(version, WzDwgVersion::AC1014) || since(version, WzDwgVersion::R2007) || !keepsRoundTrip(m_pDatabase)) return;
    ViewItemChain c;
    WzDbXrecordPtr pXrecord;
    std::set<std::u16string> seen;
    for (const WzDbObjectId& recordId : m_recordIds)
    {
        if (recordId.isNull() || recordId.isErased()) continue;
        const WzDbObjectPtr pObject = recordId.open(WzDb::kForRead);
        // The class test must come before the static_cast below, which checks nothing itself.
        if (!pObject || !hasProtocol<WzDbViewportTableRecord>(pObject.get())) continue;
        const auto* p = static_cast<const WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        // Corners (0,0) and (0.5,1) give "VTR_0.000_0.000_0.500_1.000_", and the grid entry is
        // then named "VTR_0.000_0.000_0.500_1.000_GRIDDISPLAY". With three decimals, corners at
        // 0.3333 and 0.33331 count as equal.
        const WzString key = viewportRecordKeyName(p->m_lowerLeft, p->m_upperRight);
        // Records of equal corners share a key: the first in table order speaks for them.
        if (!seen.insert(std::u16string(key.chars(), std::size_t(key.getLength()))).second) continue;
        auto entry = [&](const char16_t* word) { c.text(102, key + WzString(word)); };
        // Name and id are written together or not at all, so no entry name is left without its
        // value. The result tells the caller whether the entry went out.
        auto idEntry = [&](const char16_t* word, int code, const WzDbObjectId& id) {
            if (!viewIdOpens(id)) return false;
            entry(word);
            c.id(code, id);
            return true;
        };
        idEntry(u"BACKGROUND", 330, p->m_backgroundId);
        idEntry(u"VISUALSTYLE", 340, p->m_visualStyleId);
        entry(u"GRIDDISPLAY");
        c.int16(70, p->m_gridFlags);
        entry(u"GRIDMAJOR");
        c.int16(70, p->m_gridMajor);
        entry(u"DEFAULTLIGHTING");
        c.int8(280, p->m_defaultLightingOn ? 1 : 0);
        entry(u"DEFAULTLIGHTINGTYPE");
        c.int16(70, p->m_defaultLightingType);
        entry(u"BRIGHTNESS");
        c.real(141, p->m_brightness);
        entry(u"CONTRAST");
        c.real(142, p->m_contrast);
        // The sun needs the xrecord's id as its new owner, so the xrecord is made here, ahead of
        // the final append. It is made once and shared by the suns of later records.
        if (idEntry(u"SUNID", 360, p->m_sunId))
        {
            if (!pXrecord) pXrecord = roundTripXrecordOf(pTable);
            handSunTo(p->m_sunId, pXrecord.get());
        }
    }
    // With no usable record in the table the chain is empty, and no xrecord or extension
    // dictionary is created.
    if (!c.head()) return;
    if (!pXrecord) pXrecord = roundTripXrecordOf(pTable);
    pXrecord->appendDataChain(c.head().get());
}

// --- named views -------------------------------------------------------------------------------

void WzDbViewTableRecordImpl::decomposeForSave(WzDbObject* pRecord, int format, int version)
{
    WzDbAbstractViewTableRecordImpl::decomposeForSave(pRecord, format, version);
    // Only DWG saves below R2007 go on; there is no lower version limit here.
    if (format != 0 || since(version, WzDwgVersion::R2007) || !keepsRoundTrip(m_pDatabase)) return;
    ViewItemChain c;
    c.text(102, WzString(u"CAMERAPLOTTABLE"));
    c.int16(70, m_bCameraPlottable ? 1 : 0);
    // The caller decides whether the entry is written. The first three ids only have to be
    // non-null, while the sun must open, since its owner changes below.
    auto idEntry = [&](const char16_t* name, int code, const WzDbObjectId& id, bool written) {
        if (!written) return;
        c.text(102, WzString(name));
        c.id(code, id);
    };
    idEntry(u"LIVESECTIONID", 330, m_liveSectionId, !m_liveSectionId.isNull());
    idEntry(u"BACKGROUND", 330, m_backgroundId, !m_backgroundId.isNull());
    idEntry(u"VISUALSTYLE", 340, m_visualStyleId, !m_visualStyleId.isNull());
    // Tested once, so that the SUNID entry and the change of owner always go together.
    const bool sunOpens = viewIdOpens(m_sunId);
    idEntry(u"SUNID", 360, m_sunId, sunOpens);
    if (before(version, WzDwgVersion::R2000))
    {
        // The load accepts this block only in the order 72, 10, 10, 10, 146, an optional 340, then
        // 79. A change here must be matched in restoreAfterLoad, which otherwise drops the block
        // as malformed.
        c.text(102, WzString(u"UCS"));
        c.int16(72, m_ucsAssociated ? 1 : 0);
        c.point(10, m_ucsOrigin.x, m_ucsOrigin.y, m_ucsOrigin.z);
        c.point(10, m_ucsXAxis.x, m_ucsXAxis.y, m_ucsXAxis.z);
        c.point(10, m_ucsYAxis.x, m_ucsYAxis.y, m_ucsYAxis.z);
        c.real(146, m_elevation);
        if (!m_baseUcsId.isNull()) c.id(340, m_baseUcsId);
        c.int16(79, m_orthographicUcsType);
        c.text(102, WzString(u"VIEW"));
        c.int8(281, m_renderMode);
    }
    const WzDbXrecordPtr pXrecord = roundTripXrecordOf(pRecord);
    pXrecord->appendDataChain(c.head().get());
    // This must follow the creation of the xrecord, whose id becomes the sun's owner.
    if (sunOpens) handSunTo(m_sunId, pXrecord.get());
}
