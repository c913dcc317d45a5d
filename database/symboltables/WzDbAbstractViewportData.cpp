/*
 * Two stateless adapters put viewport records and view records behind one interface, and
 * abstractViewportDataOf picks the adapter by the class of the object. An adapter holds no object:
 * callers pass the record on every call, and it is cast without a check, so the adapter and the
 * record must belong together. copyViewportSettings and setUcs read through the adapter of the
 * source and write through the one they are called on. Brightness, contrast and ambient light sit
 * in the base class, since the abstract view record answers for both classes.
 */
#include "database/symboltables/WzDbAbstractViewportData.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/WzError.h"
#include "runtime/WzResBuf.h"

namespace
{
// The cast is unchecked: p must be a view or viewport record, which holds when its adapter came
// from abstractViewportDataOf.
const WzDbAbstractViewTableRecordImpl* abstractImplOf(const WzDbObject* p)
{
    return static_cast<const WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
}

const WzDbViewportTableRecord* asVport(const WzDbObject* p)
{
    return static_cast<const WzDbViewportTableRecord*>(p);
}

WzDbViewportTableRecord* asVport(WzDbObject* p)
{
    return static_cast<WzDbViewportTableRecord*>(p);
}

// The viewport record's own settings, through its accessors (setters need
// the record open for write).
class WzDbAbstractViewportDataForDbVpTabRec : public WzDbAbstractViewportData
{
public:
    WzGePoint2d lowerLeftCorner(const WzDbObject* p) const override { return asVport(p)->lowerLeftCorner(); }
    WzGePoint2d upperRightCorner(const WzDbObject* p) const override { return asVport(p)->upperRightCorner(); }
    // A constant true, so setUcs with a viewport record as source always goes on to write a UCS.
    bool hasUcs(const WzDbObject*) const override { return true; }
    bool isUcsPerViewport(const WzDbObject* p) const override { return asVport(p)->isUcsSavedWithViewport(); }
    void setUcsPerViewport(WzDbObject* p, bool on) const override { asVport(p)->setUcsPerViewport(on); }
    bool isUcsFollow(const WzDbObject* p) const override { return asVport(p)->ucsFollowMode(); }
    void setUcsFollow(WzDbObject* p, bool on) const override { asVport(p)->setUcsFollowMode(on); }
    // The percentage is the record's circle sides value, passed through unscaled here and in the
    // setter.
    std::int16_t circleZoomPercent(const WzDbObject* p) const override { return asVport(p)->circleSides(); }
    void setCircleZoomPercent(WzDbObject* p, std::int16_t v) const override { asVport(p)->setCircleSides(v); }
    bool isGridOn(const WzDbObject* p) const override { return asVport(p)->gridEnabled(); }
    void setGridOn(WzDbObject* p, bool on) const override { asVport(p)->setGridEnabled(on); }
    WzGeVector2d gridIncrements(const WzDbObject* p) const override { return asVport(p)->gridIncrements(); }
    void setGridIncrements(WzDbObject* p, const WzGeVector2d& v) const override { asVport(p)->setGridIncrements(v); }
    // The bit goes to the record as it is; copyViewportSettings asks for 1, 2, 4 and 8, one at a
    // time.
    bool gridFlag(const WzDbObject* p, std::int16_t bit) const override { return asVport(p)->gridFlag(bit); }
    void setGridFlag(WzDbObject* p, std::int16_t bit, bool on) const override { asVport(p)->setGridFlag(bit, on); }
    std::int16_t gridMajor(const WzDbObject* p) const override { return asVport(p)->gridMajor(); }
    void setGridMajor(WzDbObject* p, std::int16_t v) const override { asVport(p)->setGridMajor(v); }
    bool isUcsIconVisible(const WzDbObject* p) const override { return asVport(p)->iconEnabled(); }
    void setUcsIconVisible(WzDbObject* p, bool on) const override { asVport(p)->setIconEnabled(on); }
    bool isUcsIconAtOrigin(const WzDbObject* p) const override { return asVport(p)->iconAtOrigin(); }
    void setUcsIconAtOrigin(WzDbObject* p, bool on) const override { asVport(p)->setIconAtOrigin(on); }
    bool isSnapOn(const WzDbObject* p) const override { return asVport(p)->snapEnabled(); }
    void setSnapOn(WzDbObject* p, bool on) const override { asVport(p)->setSnapEnabled(on); }
    bool isIsometricSnap(const WzDbObject* p) const override { return asVport(p)->isometricSnapEnabled(); }
    void setIsometricSnap(WzDbObject* p, bool on) const override { asVport(p)->setIsometricSnapEnabled(on); }
    double snapAngle(const WzDbObject* p) const override { return asVport(p)->snapAngle(); }
    void setSnapAngle(WzDbObject* p, double v) const override { asVport(p)->setSnapAngle(v); }
    WzGePoint2d snapBase(const WzDbObject* p) const override { return asVport(p)->snapBase(); }
    void setSnapBase(WzDbObject* p, const WzGePoint2d& v) const override { asVport(p)->setSnapBase(v); }
    WzGeVector2d snapIncrements(const WzDbObject* p) const override { return asVport(p)->snapIncrements(); }
    void setSnapIncrements(WzDbObject* p, const WzGeVector2d& v) const override { asVport(p)->setSnapIncrements(v); }
    std::int16_t snapIsoPair(const WzDbObject* p) const override { return asVport(p)->snapPair(); }
    void setSnapIsoPair(WzDbObject* p, std::int16_t v) const override { asVport(p)->setSnapPair(v); }
};

// A named view holds none of the viewport settings: fixed answers, setters
// that do nothing.
class WzDbAbstractViewportDataForDbViewTabRec : public WzDbAbstractViewportData
{
public:
    // With the upper right corner below, the view reports the unit square from (0, 0) to (1, 1).
    WzGePoint2d lowerLeftCorner(const WzDbObject*) const override { return WzGePoint2d(0.0, 0.0); }
    WzGePoint2d upperRightCorner(const WzDbObject*) const override { return WzGePoint2d(1.0, 1.0); }
    // One stored flag answers both this and isUcsPerViewport, so copying from a view without a UCS
    // also turns the target's UCS per viewport off.
    bool hasUcs(const WzDbObject* p) const override { return abstractImplOf(p)->m_ucsAssociated; }
    bool isUcsPerViewport(const WzDbObject* p) const override { return abstractImplOf(p)->m_ucsAssociated; }
    void setUcsPerViewport(WzDbObject*, bool) const override {}
    bool isUcsFollow(const WzDbObject*) const override { return false; }
    void setUcsFollow(WzDbObject*, bool) const override {}
    std::int16_t circleZoomPercent(const WzDbObject*) const override { return 100; }
    void setCircleZoomPercent(WzDbObject*, std::int16_t) const override {}
    bool isGridOn(const WzDbObject*) const override { return false; }
    void setGridOn(WzDbObject*, bool) const override {}
    // The fixed answers are real values to copyViewportSettings: with a view as source, a
    // viewport's grid increments become (0, 0) and its snap increments (1, 1).
    WzGeVector2d gridIncrements(const WzDbObject*) const override { return WzGeVector2d(0.0, 0.0); }
    void setGridIncrements(WzDbObject*, const WzGeVector2d&) const override {}
    // Bits 1, 2 and 4 answer true and 8 answers false, so a copy from a view sets the first three
    // flags on the target and clears the last.
    bool gridFlag(const WzDbObject*, std::int16_t bit) const override { return bit != 8; }
    void setGridFlag(WzDbObject*, std::int16_t, bool) const override {}
    std::int16_t gridMajor(const WzDbObject*) const override { return 5; }
    void setGridMajor(WzDbObject*, std::int16_t) const override {}
    bool isUcsIconVisible(const WzDbObject*) const override { return true; }
    void setUcsIconVisible(WzDbObject*, bool) const override {}
    bool isUcsIconAtOrigin(const WzDbObject*) const override { return true; }
    void setUcsIconAtOrigin(WzDbObject*, bool) const override {}
    bool isSnapOn(const WzDbObject*) const override { return false; }
    void setSnapOn(WzDbObject*, bool) const override {}
    bool isIsometricSnap(const WzDbObject*) const override { return false; }
    void setIsometricSnap(WzDbObject*, bool) const override {}
    double snapAngle(const WzDbObject*) const override { return 0.0; }
    void setSnapAngle(WzDbObject*, double) const override {}
    WzGePoint2d snapBase(const WzDbObject*) const override { return WzGePoint2d(0.0, 0.0); }
    void setSnapBase(WzDbObject*, const WzGePoint2d&) const override {}
    WzGeVector2d snapIncrements(const WzDbObject*) const override { return WzGeVector2d(1.0, 1.0); }
    void setSnapIncrements(WzDbObject*, const WzGeVector2d&) const override {}
    std::int16_t snapIsoPair(const WzDbObject*) const override { return 0; }
    void setSnapIsoPair(WzDbObject*, std::int16_t) const override {}
};

// One constant instance per adapter is enough because neither has data members.
// abstractViewportDataOf hands out their addresses, so callers must not delete what they get.
const WzDbAbstractViewportDataForDbVpTabRec kViewportRecordData;
const WzDbAbstractViewportDataForDbViewTabRec kViewRecordData;

// Undoes the temporary write access on every exit of a scope.
struct TemporaryWriteScope
{
    // Must be constructed before the setter call it covers, as the upgrade happens here.
    explicit TemporaryWriteScope(WzDbObject* pObject) : m_holder(beginTemporaryWriteOpen(pObject)) {}
    // Runs on a throw as well, so a setter that fails does not leave the object open for write.
    ~TemporaryWriteScope() { endTemporaryWriteOpen(m_holder); }
    // Null when this scope upgraded nothing; the destructor then leaves the caller's own write
    // access as it was.
    WzDbObjectPtr m_holder;
};

WzDbAbstractViewTableRecord* asAbstract(WzDbObject* p)
{
    return static_cast<WzDbAbstractViewTableRecord*>(p);
}
} // namespace

// Null for a null object and for other classes. copyViewportSettings and setUcs turn that null
// into eNotThatKindOfClass when it comes from their source.
const WzDbAbstractViewportData* abstractViewportDataOf(const WzDbObject* pObject)
{
    if (!pObject) return nullptr;
    if (hasProtocol<WzDbViewportTableRecord>(pObject)) return &kViewportRecordData;
    if (hasProtocol<WzDbViewTableRecord>(pObject)) return &kViewRecordData;
    return nullptr;
}

// The returned pointer keeps the object referenced and also serves as the flag that an upgrade
// took place, which endTemporaryWriteOpen must undo.
WzDbObjectPtr beginTemporaryWriteOpen(WzDbObject* pObject)
{
    // An object already open for write has to give an empty holder: otherwise the end of the scope
    // would downgrade an access that the caller opened and still counts on.
    if (!pObject || pObject->isWriteEnabled() || !pObject->isReadEnabled()) return WzDbObjectPtr();
    // A refused upgrade gives the same empty holder as nothing to do, so the setter still runs,
    // with the access the object had before.
    if (pObject->upgradeOpen() != eOk) return WzDbObjectPtr();
    return WzDbObjectPtr(pObject);
}

void endTemporaryWriteOpen(WzDbObjectPtr& holder)
{
    if (!holder) return;
    holder->downgradeOpen();
    // Emptying the holder makes a second call on it do nothing, so one upgrade is matched by one
    // downgrade.
    holder = WzDbObjectPtr();
}

double WzDbAbstractViewportData::brightness(const WzDbObject* p) const
{
    return static_cast<const WzDbAbstractViewTableRecord*>(p)->brightness();
}

void WzDbAbstractViewportData::setBrightness(WzDbObject* p, double value) const
{
    // The scope lasts until the end of the method and so covers the setter below; the contrast and
    // ambient light setters work the same way.
    TemporaryWriteScope scope(p);
    asAbstract(p)->setBrightness(value);
}

double WzDbAbstractViewportData::contrast(const WzDbObject* p) const
{
    return static_cast<const WzDbAbstractViewTableRecord*>(p)->contrast();
}

void WzDbAbstractViewportData::setContrast(WzDbObject* p, double value) const
{
    TemporaryWriteScope scope(p);
    asAbstract(p)->setContrast(value);
}

WzCmColor WzDbAbstractViewportData::ambientLightColor(const WzDbObject* p) const
{
    return static_cast<const WzDbAbstractViewTableRecord*>(p)->ambientLightColor();
}

void WzDbAbstractViewportData::setAmbientLightColor(WzDbObject* p, const WzCmColor& color) const
{
    TemporaryWriteScope scope(p);
    asAbstract(p)->setAmbientLightColor(color);
}

// pTarget must be of the class this adapter serves, while the source may be either kind. Apart
// from the last three, the settings are written without temporary access, so a viewport record as
// target has to be open for write already. A view record as target takes over just the last three,
// since its other setters are empty.
void WzDbAbstractViewportData::copyViewportSettings(WzDbObject* pTarget, const WzDbObject* pSource) const
{
    const WzDbAbstractViewportData* pFrom = abstractViewportDataOf(pSource);
    // Thrown before the first setter, so a source of the wrong class leaves the target untouched.
    if (!pFrom) throw WzError(eNotThatKindOfClass);
    setUcsPerViewport(pTarget, pFrom->isUcsPerViewport(pSource));
    setUcsFollow(pTarget, pFrom->isUcsFollow(pSource));
    setUcsIconVisible(pTarget, pFrom->isUcsIconVisible(pSource));
    setUcsIconAtOrigin(pTarget, pFrom->isUcsIconAtOrigin(pSource));
    setCircleZoomPercent(pTarget, pFrom->circleZoomPercent(pSource));
    setSnapOn(pTarget, pFrom->isSnapOn(pSource));
    setIsometricSnap(pTarget, pFrom->isIsometricSnap(pSource));
    setSnapAngle(pTarget, pFrom->snapAngle(pSource));
    setSnapBase(pTarget, pFrom->snapBase(pSource));
    setSnapIncrements(pTarget, pFrom->snapIncrements(pSource));
    setSnapIsoPair(pTarget, pFrom->snapIsoPair(pSource));
    setGridOn(pTarget, pFrom->isGridOn(pSource));
    setGridIncrements(pTarget, pFrom->gridIncrements(pSource));
    // The flags travel one by one because the interface has no call for the whole mask.
    for (std::int16_t bit : {1, 2, 4, 8}) setGridFlag(pTarget, bit, pFrom->gridFlag(pSource, bit));
    setGridMajor(pTarget, pFrom->gridMajor(pSource));
    // This and the next two setters open and close their own write scope, so a target open for
    // read is upgraded and downgraded three times.
    setBrightness(pTarget, pFrom->brightness(pSource));
    setContrast(pTarget, pFrom->contrast(pSource));
    setAmbientLightColor(pTarget, pFrom->ambientLightColor(pSource));
}

// Unlike most of copyViewportSettings, this works on a target open for read, and it writes to view
// records as well as viewport records.
void WzDbAbstractViewportData::setUcs(WzDbObject* pTarget, const WzDbObject* pSource) const
{
    const WzDbAbstractViewportData* pFrom = abstractViewportDataOf(pSource);
    if (!pFrom) throw WzError(eNotThatKindOfClass);
    // A source without a UCS is not an error: the target keeps the UCS and elevation it has.
    if (!pFrom->hasUcs(pSource)) return;
    // The database goes with the orthographic type, both when it is asked for and when it is set.
    // The source's comes first; a source outside a database borrows the target's.
    WzDbDatabase* pDb = pSource->database() ? pSource->database() : pTarget->database();
    const auto* pSourceRecord = static_cast<const WzDbAbstractViewTableRecord*>(pSource);
    const WzDbAbstractViewTableRecordImpl* pSourceImpl = abstractImplOf(pSource);
    // One scope spans the UCS and the elevation, so the target is upgraded once for both.
    TemporaryWriteScope scope(pTarget);
    WzDbAbstractViewTableRecord* pRecord = asAbstract(pTarget);
    std::int32_t type = 0;
    const WzDbObjectId named = pSourceImpl->m_namedUcsId;
    // Type 0 does not count as orthographic here even when the call answers true; such a source
    // falls through to its named UCS or its axes. An erased named UCS is passed over in the same
    // way, and the raw origin and axes are used.
    if (pSourceRecord->isUcsOrthographic(type, pDb) && type >= 1)
        pRecord->setUcs(type, pDb);
    else if (!named.isNull() && !named.isErased())
        pRecord->setUcs(named);
    else
        pRecord->setUcs(pSourceImpl->m_ucsOrigin, pSourceImpl->m_ucsXAxis, pSourceImpl->m_ucsYAxis);
    // None of the three setUcs calls above carries the elevation, so it is copied separately.
    pRecord->setElevation(pSourceImpl->m_elevation);
}

std::int16_t WzDbAbstractViewportData::navVcDisplay(const WzDbObject* pObject)
{
    const WzResBufPtr pData = pObject->xData(WzString(u"ACAD_NAV_VCDISPLAY"));
    // The chain starts with the application name, so the value is the second item. A chain of 1001
    // with the name and then 1070 with 1 answers 1.
    const WzResBufPtr pValue = pData ? pData->next() : WzResBufPtr();
    // A missing item and an item of another type both fall back to 3, so callers need no error
    // path.
    return pValue && pValue->typeCode() == 1070 ? pValue->int16Value() : std::int16_t(3);
}

WzResult WzDbAbstractViewportData::setNavVcDisplay(WzDbObject* pObject, std::int16_t value)
{
    // Tested before anything is read or registered: 4 is turned away, 3 passes.
    if (value > 3) return eOutOfRange;
    const WzString app(u"ACAD_NAV_VCDISPLAY");
    WzResBufPtr pData = pObject->xData(app);
    if (!pData)
    {
        // Extended data belongs to a registered application, so the name is registered before data
        // is attached under it. An object outside a database skips this step.
        if (WzDbDatabase* pDb = pObject->database()) pDb->registerAppName(app);
        // Group 1001 opens the chain with the application name, the layout navVcDisplay expects
        // when it skips the first item.
        pData = WzResBuf::newStringBuffer(1001, app);
    }
    const WzResBufPtr pValue = pData->next();
    // An existing number is changed in place; a new chain, or one whose second item has another
    // type, gets a fresh 1070 item directly after the name.
    if (pValue && pValue->typeCode() == 1070)
        pValue->setInt16Value(value);
    else
        pData->setNextBuffer(WzResBuf::newInt16Buffer(1070, value).get());
    // Both paths hand the chain back to the object here; until then a newly made chain is not
    // attached to it.
    pObject->setXData(pData.get());
    return eOk;
}

WzDbObjectId WzDbAbstractViewportData::mapIdToDatabase(const WzDbObject* pObject, const WzDbObjectId& id)
{
    // Handled first, because a null id has no object to open and maps to null in any database.
    if (id.isNull()) return WzDbObjectId();
    WzDbDatabase* pDb = pObject->database();
    // An id already in the object's database is returned as it is, whatever it names; the visual
    // style test applies to foreign ids alone.
    if (id.database() == pDb) return id;
    // A visual style of another drawing maps by its name in its dictionary.
    const WzDbObjectPtr pForeign = id.open(WzDb::kForRead);
    const WzRxClass* pVisualStyle = wzDbClassDesc(WzDbClass::AcDbVisualStyle);
    // Checked before the class is used: the foreign object may not open, the object may have no
    // database and the class may not be registered. Each case gives null.
    if (!pForeign || !pDb || !pVisualStyle || !pForeign->dynamicClass()->isDerivedFrom(pVisualStyle))
        return WzDbObjectId();
    // The name comes from the entry in the owning dictionary, so the style must be owned by one;
    // otherwise it has no name to map by.
    const WzDbObjectPtr pOwner = pForeign->ownerId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pOwnerDict = tryCast<WzDbDictionary>(pOwner.get());
    if (!pOwnerDict) return WzDbObjectId();
    const WzString name = pOwnerDict->nameAt(id);
    const WzDbObjectPtr pDictObject = pDb->visualStyleDictionaryId(false).open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    WzDbObjectId mapped;
    // The match is by name alone: a style listed as "Shaded" in the other drawing maps to the one
    // listed as "Shaded" here, even if their settings differ. An empty name is not looked up.
    return pDict && !name.isEmpty() && pDict->getAt(name, mapped) ? mapped : WzDbObjectId();
}
