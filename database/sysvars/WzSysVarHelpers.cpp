/*
 * Turns variable values into the forms callers exchange in result buffers: transparency between
 * text and a packed 32-bit number, and dictionary entries between name and id. It also holds the
 * database operations behind the drawing's dates and named dictionaries. On the way in,
 * parseTransparency checks the buffer and transparencyFromText parses it before a typed setter
 * stores the number; on the way out, transparencyToResBuf writes the text. The ids of the material
 * and visual style dictionaries are cached in the impl object and looked up again once they are
 * null or erased.
 */
#include "database/sysvars/WzSysVarHelpers.h"

#include <cmath>

#include "database/filing/WzDbFiler.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbVisualStyle.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/values/WzResBuf.h"

namespace
{
WzDbDictionaryPtr openDictionaryForRead(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForRead, true);
    auto* pDictionary = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDictionary) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbDictionary::desc());
    return WzDbDictionaryPtr(pDictionary);
}

WzDbObjectId namedObjectsEntry(const WzDbDatabase* pDb, const char16_t* pKey)
{
    const WzDbDictionaryPtr pNamed = openDictionaryForRead(pDb->namedObjectsDictionaryId());
    WzDbObjectId id;
    pNamed->getAt(WzString(pKey), id);
    return id;
}

// An erased id counts as absent, so a cached dictionary that has since been erased is looked up
// again by name.
bool isMissing(const WzDbObjectId& id)
{
    return id.isNull() || id.isErased();
}

// The conversion works in place, hence the copy: when the local time falls out of range the stored
// universal time comes back unchanged, while other errors pass through.
WzDateTime localDate(const WzDateTime& stored)
{
    WzDateTime copy = stored;
    try
    {
        copy.convertUniversalToLocal();
    }
    catch (const WzError& e)
    {
        if (e.code() != eOutOfRange) throw;
        return stored;
    }
    return copy;
}
} // namespace

std::uint32_t transparencyFromText(const WzString& text)
{
    WzString t = text;
    t.trimLeft();
    t.trimRight();
    // Tested after trimming, so a text of blanks alone counts as empty.
    if (t.isEmpty()) throw WzError(eInvalidInput);
    t.makeUpper();
    if (t == WzString(u"BYLAYER")) return 0u;
    if (t == WzString(u"BYBLOCK")) return 1u << 24;
    if (t == WzString(u".")) return 3u << 24;
    int percent = 0;
    for (int i = 0; i < t.getLength(); ++i)
    {
        const char16_t c = t.chars()[i];
        if (c < u'0' || c > u'9') throw WzError(eOutOfRange);
        // Leading zeros count for nothing; past 90 the number is too large
        // whatever follows, so it stops growing there.
        if (percent <= 90) percent = percent * 10 + (c - u'0');
    }
    // The loop lets percent reach 90 * 10 + 9 = 909 at most, so a long digit string cannot
    // overflow. "0050" arrives here as 50, "95" is refused.
    if (percent > 90) throw WzError(eOutOfRange);
    // Whole numbers: trunc((100 - p) / 100 * 255) without rounding error.
    const std::uint32_t alpha = std::uint32_t((100 - percent) * 255 / 100);
    // Method in the top byte, alpha in the lowest: "50" gives 50 * 255 / 100 = 127, so 0x0200007F;
    // "0" gives 0x020000FF and "90" gives 0x02000019.
    return (2u << 24) | alpha;
}

std::uint32_t parseTransparency(const WzResBuf* pBuffer)
{
    if (!pBuffer || pBuffer->typeCode() != 5005) throw WzError_InvalidResBuf();
    return transparencyFromText(pBuffer->stringValue());
}

// The text is parsed before the typed setter runs, so a refused text leaves the stored value
// alone. Without a database the buffer is not even looked at.
void hptransparencySetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    pDb->setHPTRANSPARENCY(parseTransparency(pValue));
}

void cetransparencySetter(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    pDb->setCETRANSPARENCY(parseTransparency(pValue));
}

WzSmartPtr<WzResBuf> hptransparencyGetter(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(5005);
    transparencyToResBuf(pDb->getHPTRANSPARENCY(), p.get());
    return p;
}

WzSmartPtr<WzResBuf> cetransparencyGetter(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(5005);
    transparencyToResBuf(pDb->getCETRANSPARENCY(), p.get());
    return p;
}

void transparencyToResBuf(std::uint32_t transparency, WzResBuf* pBuffer)
{
    pBuffer->setTypeCode(5005);
    WzString text;
    switch (transparency >> 24)
    {
    case 0: text = u"ByLayer"; break;
    case 1: text = u"ByBlock"; break;
    case 3: text = u"."; break;
    case 2:
    {
        const double alpha = static_cast<double>(transparency & 0xFF);
        // Rounding undoes the truncation made when the text was parsed: alpha 127 is 49.8 percent,
        // rounds to 50 and shows as 50 again, and each whole percentage from 0 to 90 comes back as
        // entered.
        text.format(u"%d", 100 - static_cast<int>(std::round(alpha / 255.0 * 100.0)));
        break;
    }
    default: break;
    }
    pBuffer->setStringValue(text);
}

// The cast keeps the bit pattern, so the later shift by 24 works on an unsigned number and yields
// the method byte without sign bits.
std::uint32_t readTransparency(WzDbDwgFiler* pFiler)
{
    return static_cast<std::uint32_t>(pFiler->readInt32());
}

void resolveDictionaryEntry(const WzDbObjectId& dictionaryId, WzResBuf* pBuffer, std::int32_t direction,
                            const char16_t* pDefaultName)
{
    const WzDbDictionaryPtr pDictionary = openDictionaryForRead(dictionaryId);
    if (direction == 1)
    {
        const WzString name = pBuffer->stringValue();
        WzDbObjectId id;
        if (!name.isEmpty() && !pDictionary->getAt(name, id))
        {
            const bool isDefault = pDefaultName && *pDefaultName && name == WzString(pDefaultName);
            if (!isDefault) throw WzError(eInvalidInput);
        }
        pBuffer->setTypeCode(330);
        pBuffer->setObjectId(id);
        return;
    }
    // The id is taken out before the type code changes to text, since the buffer then no longer
    // stands for an object id.
    const WzDbObjectId id = pBuffer->objectId(pDictionary->database());
    pBuffer->setTypeCode(5005);
    WzString name = pDictionary->nameAt(id);
    if (name.isEmpty() && pDefaultName) name = pDefaultName;
    pBuffer->setStringValue(name);
}

// --- dates ---------------------------------------------------------------------------

WzDateTime WzDbDatabaseImpl::localCreationDate() const
{
    return localDate(m_TDUCREATE);
}

WzDateTime WzDbDatabaseImpl::localUpdateDate() const
{
    return localDate(m_TDUUPDATE);
}

WzDateTime WzDbDatabase::localCreationDate() const
{
    return impl()->localCreationDate();
}

WzDateTime WzDbDatabase::localUpdateDate() const
{
    return impl()->localUpdateDate();
}

void WzDbDatabase::initializeDates()
{
    WzDbDatabaseImpl* pImpl = impl();
    WzDateTime now;
    WzDateTime::currentUniversal(now);
    pImpl->m_TDUCREATE = now;
    // One millisecond later, without a carry into the day.
    pImpl->m_TDUUPDATE = now;
    pImpl->m_TDUUPDATE.setMillisecondOfDay(now.millisecondOfDay() + 1);
    pImpl->m_TDINDWG.setDayAndMillisecond(0, 1);
    pImpl->m_TDUSRTIMER.setDayAndMillisecond(0, 1);
}

// --- named dictionaries ---------------------------------------------------------------

WzDbObjectId WzDbDatabase::materialDictionaryId(bool create)
{
    // A reference into the impl object, so each assignment below refreshes the cache as well. If
    // the lookup finds nothing, the null id stays there and the next call searches again.
    WzDbObjectId& cached = impl()->m_materialDictId;
    if (isMissing(cached)) cached = namedObjectsEntry(this, u"ACAD_MATERIAL");
    const DefaultMaterialsHook makeMaterials = defaultMaterialsHook();
    if (isMissing(cached) && create && makeMaterials)
    {
        // The dictionary and its default materials are part of the drawing's
        // set-up, not an undoable change.
        suspendUndoRecording(true);
        try
        {
            makeMaterials(this);
        }
        catch (...)
        {
            // Recording must be switched back on before the exception leaves, or later changes to
            // the drawing would go unrecorded.
            suspendUndoRecording(false);
            throw;
        }
        suspendUndoRecording(false);
        cached = namedObjectsEntry(this, u"ACAD_MATERIAL");
    }
    return cached;
}

WzDbObjectId WzDbDatabase::visualStyleDictionaryId(bool create)
{
    // Unlike the making of the default materials, the presets step below runs on each call with
    // create set, even when the dictionary is already there, as long as no filer controller is
    // active.
    WzDbObjectId& cached = impl()->m_visualStyleDictId;
    if (isMissing(cached)) cached = namedObjectsEntry(this, u"ACAD_VISUALSTYLE");
    // Asked for with creation allowed, the dictionary holds the presets: part
    // of the drawing's set-up, not an undoable change. While a file is read
    // the dictionary may still come; the read's last step makes the presets.
    if (create && !impl()->m_pFilerController)
    {
        suspendUndoRecording(true);
        try
        {
            wzCreatePresetVisualStyles(this);
        }
        catch (...)
        {
            suspendUndoRecording(false);
            throw;
        }
        suspendUndoRecording(false);
        if (isMissing(cached)) cached = namedObjectsEntry(this, u"ACAD_VISUALSTYLE");
    }
    return cached;
}

WzDbObjectId WzDbDatabase::sectionManagerId() const
{
    return namedObjectsEntry(this, u"ACAD_SECTION_MANAGER");
}
