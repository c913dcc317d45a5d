// The exposure settings of a view or viewport, kept as two xrecords of the
// object's extension dictionary, and the sun a view record owns.

#include "database/symboltables/WzDbViewToneOperator.h"

#include <memory>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/symboltables/WzDbViewItemChain.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Writing and reading look the settings up under these exact names, so a changed spelling would
// leave the settings already stored in drawings unfound.
constexpr const char16_t* kToneKey = u"ADSK_XREC_TONE_OPERATOR_INFO";
constexpr const char16_t* kPhotographicKey = u"ADSK_XREC_PHOTOGRAPHIC_TONE_OPERATOR_INFO";

// Replaces the whole data chain of the xrecord under key, which getOrCreateXrecord creates when it
// is missing. No xrecord from that call counts as an entry of another class and throws, so
// settings are never dropped silently.
void storeToneChain(WzDbObject* pObject, const char16_t* key, const WzResBufPtr& chain)
{
    const WzDbXrecordPtr pXrecord = getOrCreateXrecord(pObject, WzString(key), true, 1);
    if (!pXrecord) throw WzError(eNotThatKindOfClass);
    pXrecord->setDataChain(chain.get());
}

// The data of an xrecord of the extension dictionary, or null when there is
// none (a missing dictionary, entry or an entry of another class).
WzResBufPtr toneXrecordData(const WzDbObject* pObject, const char16_t* key, bool& present)
{
    // present tells an xrecord without data from no xrecord at all: both return a null chain, but
    // only the first sets the flag. storedToneOperatorParameters picks the parameter class by it.
    present = false;
    const WzDbObjectPtr pDictObject = pObject->extensionDictionaryId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
    if (!pDict) return WzResBufPtr();
    WzDbObjectId id;
    if (!pDict->getAt(WzString(key), id)) return WzResBufPtr();
    const WzDbObjectPtr pEntry = id.open(WzDb::kForRead);
    const WzSmartPtr<WzDbXrecord> pXrecord = tryCast<WzDbXrecord>(pEntry.get());
    if (!pXrecord) return WzResBufPtr();
    present = true;
    return pXrecord->dataChain();
}

// Reads one item; an item whose value is not of the expected kind is passed
// over (damaged data never fails the read).
template <class F>
void takeToneItem(F&& take)
{
    // The guard sits around a single item, so a bad value costs that item alone and the loop goes
    // on with the next one. Errors of other types than WzError still pass through.
    try
    {
        take();
    }
    catch (const WzError&)
    {
    }
}

// Applies the items in chain order over the values p already has, so a missing item keeps its
// default. Group 40 has no case here and is passed over.
void readToneChain(const WzResBufPtr& head, WzGiToneOperatorParameters& p)
{
    // Colour items collect here first. A 62 changes only this working colour, and p receives it
    // when a 291 follows; a 420 sets p directly.
    WzCmEntityColor working = p.toneColor();
    for (WzResBufPtr q = head; q; q = q->next())
    {
        const int code = q->typeCode();
        takeToneItem([&] {
            switch (code)
            {
            case 70: p.setToneFlag1(q->int16Value() != 0); break;
            case 71: p.setToneFlag2(q->int16Value() != 0); break;
            case 72: p.setToneFlag3(q->int16Value() != 0); break;
            case 73: p.setToneFlag4(q->int16Value() != 0); break;
            case 41: p.setBrightness(q->doubleValue()); break;
            case 42: p.setToneLevel(q->doubleValue()); break;
            case 43: p.setToneScale(q->doubleValue()); break;
            // The step through uint16 stops sign extension: a stored -1 becomes 65535, not
            // 4294967295.
            case 74: p.setToneMode(std::uint32_t(std::uint16_t(q->int16Value()))); break;
            case 62: working.setColorIndex(std::uint16_t(q->int16Value())); break;
            case 291: p.setToneColor(working); break;
            default: break;
            }
        });
        if (code == 420)
        {
            takeToneItem([&] {
                // The mask keeps the top byte of the stored value out of the colour method byte:
                // 0xFF123456 contributes 0x123456 only.
                working = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByColor) << 24 |
                                          (std::uint32_t(q->int32Value()) & 0xFFFFFFu));
                p.setToneColor(working);
            });
            // The writer puts its 291 there.
            if (q->next()) q = q->next();
        }
    }
}

// Brightness and the first flag are in both xrecords. With toneToo set, the values readToneChain
// has already stored win and the copies here are skipped.
void readPhotographicChain(const WzResBufPtr& head, WzGiPhotographicExposureParameters& p, bool toneToo)
{
    // Group 41 comes twice, first the brightness and then the white point, so only its position
    // tells them apart.
    int reals41 = 0;
    for (WzResBufPtr q = head; q; q = q->next())
    {
        takeToneItem([&] {
            switch (q->typeCode())
            {
            case 40: p.setExposure(q->doubleValue()); break;
            case 41:
                // The count advances before the value is read and even when the value is skipped.
                // A damaged first 41 therefore cannot make the second one pass for the brightness.
                if (reals41++ == 0)
                {
                    if (!toneToo) p.setBrightness(q->doubleValue());
                }
                else
                    p.setWhitePoint(q->doubleValue());
                break;
            case 70:
                if (!toneToo) p.setToneFlag1(q->int16Value() != 0);
                break;
            default: break;
            }
        });
    }
}
} // namespace

// Writes the tone xrecord first, then the photographic one when params is of that kind. The order
// of the items matters to the readers: the colour index goes before the true colour, and the
// brightness is the first of the two 41 items.
void writeToneOperatorXrecords(WzDbObject* pObject, const WzGiToneOperatorParameters& params, double value40,
                               const double* pPhotographicPair)
{
    ViewItemChain t;
    t.flag(70, params.toneFlag1());
    t.real(40, value40);
    t.flag(71, params.toneFlag2());
    t.flag(72, params.toneFlag3());
    // The index goes in ahead of the 420, so on reading the true colour is the one that stays.
    t.add(WzResBuf::newInt16Buffer(62, std::int16_t(params.toneColor().colorIndex())));
    t.add(WzResBuf::newInt32Buffer(420, std::int32_t(params.toneColor().color() & 0xFFFFFFu)));
    t.add(WzResBuf::newBoolBuffer(291, false));
    t.flag(73, params.toneFlag4());
    t.real(41, params.brightness());
    t.real(42, params.toneLevel());
    t.real(43, params.toneScale());
    // Narrowed to 16 bits for the group: 40000 is stored as -25536, and readToneChain turns it
    // back into 40000.
    t.add(WzResBuf::newInt16Buffer(74, std::int16_t(params.toneMode())));
    storeToneChain(pObject, kToneKey, t.head());

    // The cast below relies on this test.
    if (!params.isPhotographic()) return;
    const auto& photographic = static_cast<const WzGiPhotographicExposureParameters&>(params);
    ViewItemChain h;
    h.flag(70, photographic.toneFlag1());
    h.real(41, photographic.brightness());
    h.real(40, photographic.exposure());
    h.real(41, photographic.whitePoint());
    h.real(42, pPhotographicPair ? pPhotographicPair[0] : 0.0);
    h.real(43, pPhotographicPair ? pPhotographicPair[1] : 0.0);
    storeToneChain(pObject, kPhotographicKey, h.head());
}

// Builds the object by what is stored: the photographic xrecord decides the class, then the tone
// xrecord fills the common values, then the photographic one adds its own. The caller owns the
// result, which is never null.
std::unique_ptr<WzGiToneOperatorParameters> storedToneOperatorParameters(const WzDbObject* pObject)
{
    bool hasTone = false, hasPhotographic = false;
    const WzResBufPtr tone = toneXrecordData(pObject, kToneKey, hasTone);
    const WzResBufPtr photographic = toneXrecordData(pObject, kPhotographicKey, hasPhotographic);
    std::unique_ptr<WzGiToneOperatorParameters> pRead(hasPhotographic ? new WzGiPhotographicExposureParameters()
                                                                      : new WzGiToneOperatorParameters());
    if (hasTone) readToneChain(tone, *pRead);
    // hasPhotographic also chose the class of pRead above, which makes the downcast valid.
    if (hasPhotographic)
        readPhotographicChain(photographic, static_cast<WzGiPhotographicExposureParameters&>(*pRead), hasTone);
    return pRead;
}

// Reads into an object of the stored kind first, then copies the part that both kinds share. If
// only one side is photographic, just the base part is assigned, and the exposure and white point
// of a photographic params stay as they were.
void readToneOperatorXrecords(const WzDbObject* pObject, WzGiToneOperatorParameters& params)
{
    const std::unique_ptr<WzGiToneOperatorParameters> pRead = storedToneOperatorParameters(pObject);
    if (pRead->isPhotographic() && params.isPhotographic())
        static_cast<WzGiPhotographicExposureParameters&>(params) =
            static_cast<const WzGiPhotographicExposureParameters&>(*pRead);
    else
        static_cast<WzGiToneOperatorParameters&>(params) = *pRead;
}

// --- record operations -----------------------------------------------------------------

void WzDbAbstractViewTableRecord::toneOperatorParameters(WzGiToneOperatorParameters& params) const
{
    requireReadOpen();
    readToneOperatorXrecords(this, params);
}

void WzDbAbstractViewTableRecord::setToneOperatorParameters(const WzGiToneOperatorParameters& params)
{
    requireWriteOpen();
    // A view record has no value for group 40 and no pair for 42 and 43, so zeros go into the
    // xrecords.
    writeToneOperatorXrecords(this, params, 0.0, nullptr);
}

// Adds a new sun to the record's database with the record as its owner, and returns the sun's id.
// The arguments are checked before anything changes.
WzDbObjectId WzDbAbstractViewTableRecord::setSun(WzDbObject* pSun)
{
    auto* pImpl = static_cast<WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    if (!pSun) throw WzError(eNullObjectPointer);
    // A sun that is some view's already cannot join again: the view would
    // lose its own sun for none.
    if (!pSun->objectId().isNull()) throw WzError(eAlreadyInDatabase);
    requireWriteOpen();
    const WzDbObjectId id = pDb->addObject(pSun, objectId());
    // Assigned only after addObject has returned, so a throw there leaves the old id in place.
    pImpl->m_sunId = id;
    return id;
}

// Classes derived from the sun class count too. A null object, or a sun class that is not
// registered, gives false.
bool isSunObject(const WzDbObject* pObject)
{
    const WzRxClass* pSun = wzDbClassDesc(WzDbClass::AcDbSun);
    return pObject && pSun && pObject->dynamicClass() && pObject->dynamicClass()->isDerivedFrom(pSun);
}

// Returns null when no real sun can be made; both callers, ensureViewportSun and the viewport
// audit, then go on without one.
WzDbObjectPtr newSunObject()
{
    const WzRxClass* pSun = wzDbClassDesc(WzDbClass::AcDbSun);
    if (!pSun) return WzDbObjectPtr();
    const WzRxObjectPtr pNew = rxCreateObjectOf(pSun);
    // A placeholder only stands in for suns read from files: it has no sun
    // data to give a new one.
    if (dynamic_cast<const WzDbPlaceholderObject*>(pNew.get())) return WzDbObjectPtr();
    return tryCast<WzDbObject>(pNew.get());
}

// Gives a viewport record its missing sun. It does nothing for null, for other objects, while
// undoing or while the database suppresses dependent updates, and an existing sun id is kept.
void ensureViewportSun(WzDbObject* pObject)
{
    const WzSmartPtr<WzDbAbstractViewTableRecord> pRecord = tryCast<WzDbViewportTableRecord>(pObject);
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pRecord || !pDb || pObject->isUndoing() || pDb->suppressesDependentUpdates()) return;
    if (!pRecord->sunId().isNull()) return;
    const WzDbObjectPtr pSun = newSunObject();
    if (!pSun) return;
    // The caller may hold the record open for read only, while setSun needs it open for write. The
    // temporary open has to be ended on both ways out, hence the catch that rethrows.
    WzDbObjectPtr holder = beginTemporaryWriteOpen(pObject);
    try
    {
        pRecord->setSun(pSun.get());
    }
    catch (...)
    {
        endTemporaryWriteOpen(holder);
        throw;
    }
    endTemporaryWriteOpen(holder);
}

// Failure is acceptable here: without a view service, or when the zoom throws, the view stays as
// the caller has set it. Callers therefore store a usable view first.
void zoomViewportToExtents(WzDbObject* pRecord)
{
    const WzSmartPtr<WzAbstractViewPE> pView = abstractViewOf(pRecord);
    if (!pView) return;
    try
    {
        pView->zoomExtents(pRecord, nullptr, 1.02);
    }
    catch (const WzError&)
    {
    }
}
