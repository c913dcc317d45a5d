/*
 * Keeps one colour as a database object: createObject pairs the object with its record, and the
 * accessors read or replace the record's m_color after the open state is checked. Filing takes two
 * paths: DWG goes through the field rows and a macro, while DXF is written and read here behind an
 * "AcDbColor" marker. For DWG releases before 2004, decomposeForSave puts the full colour into
 * "ACAD" extended data, and restoreAfterLoad takes it out again. These two must agree on the order
 * and kinds of the items.
 */
#include "database/objects/WzDbColor.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbColorImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbColor, WzDbObject, AcDbColor)
WZ_DB_DEFINE_CREATOR(AcDbColor, &WzDbColor::pseudoConstructor)

namespace
{
// The rows of WzDbColor.fields.def as one visit.
#define WZ_ROWS ColorFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbColor.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The cast is unchecked, so p must be an object made with a WzDbColorImpl record, as createObject
// does.
WzDbColorImpl* colorImpl(const WzDbColor* p) { return static_cast<WzDbColorImpl*>(WzDbObjectImpl::getImpl(p)); }
} // namespace

WzDbColor::WzDbColor(WzDbColorImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbColor> WzDbColor::createObject()
{
    return wzCreateObjectWithImpl<WzDbColor, WzDbColorImpl>();
}

WzRxObjectPtr WzDbColor::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzCmColor& WzDbColor::cmColor() const
{
    return static_cast<WzDbColorImpl*>(requireReadOpen())->m_color;
}

void WzDbColor::setCmColor(const WzCmColor& color)
{
    // The write-open step comes before the assignment, so it still sees the old colour.
    requireWriteOpen();
    static_cast<WzDbColorImpl*>(m_pImpl)->m_color = color;
}

WzCmEntityColor WzDbColor::entityColor() const
{
    const WzCmColor& c = cmColor();
    // Red 255, green 128 and blue 0 give 0xFF8000 in the low 24 bits, under the method byte.
    return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (std::uint32_t(c.red()) << 16) |
                           (std::uint32_t(c.green()) << 8) | c.blue());
}

namespace
{
// The colour object's DWG filing (WzDbFiledClass.h); its DXF read follows
// the colour's own reader.
struct ColorFiledClass
{
    using Impl = WzDbColorImpl;
    using Rows = ColorFieldRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbColor, WzDbObject, ColorFiledClass)

void WzDbColor::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbColor"));
    wzfields::writeDxfTable(pFiler, *colorImpl(this), ColorFieldRows{});
}

WzResult WzDbColor::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    // The string is read only for a group 100. Another group, or another marker, goes back for the
    // next reader, and the colour stays as it was.
    if (pFiler->nextGroupCode() != 100 || pFiler->readStringValue() != WzString(u"AcDbColor"))
    {
        pFiler->pushBackGroup();
        return eOk;
    }
    // The colour's groups come in their fixed order (62, 420, 430), which its
    // own reader follows, as entities' colours do.
    WzCmColor& color = colorImpl(this)->m_color;
    color.setColorMethod(WzCmEntityColor::kByLayer);
    // With nothing after the marker the colour stays by layer.
    if (!pFiler->isAtEndOfData()) color.readDxf(pFiler, 0);
    return eOk;
}

const WzRxClass* WzDbColor::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

// --- conversions for files of release 2000 and older ------------------------------------

namespace
{
const char16_t kColorXDataApp[] = u"ACAD";
const char16_t kColorXDataMarker[] = u"DBColXD";
} // namespace

void WzDbColorImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (since(version, WzDwgVersion::R2004) || format != 0) return;
    WzResBufPtr pChain = pObject->xData(WzString(kColorXDataApp));
    if (!pChain) pChain = WzResBuf::newStringBuffer(1001, WzString(kColorXDataApp));
    const std::uint16_t index = WzCmEntityColor::nearestColorIndex(m_color.red(), m_color.green(), m_color.blue());
    WzResBufPtr pItems = WzResBuf::newStringBuffer(1000, WzString(kColorXDataMarker));
    WzResBuf* pLast = pItems.get();
    pLast = pLast->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(index & 0xFF)).get()).get();
    // The cast keeps the bits: 0xC2FF8000 is stored as -1023442944, and restoreAfterLoad casts it
    // back.
    pLast = pLast->setNextBuffer(WzResBuf::newInt32Buffer(1071, std::int32_t(m_color.color())).get()).get();
    pLast = pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, m_color.dxfBookColorName()).get()).get();
    // The old items are hooked on behind the new ones before the head is relinked; the other way
    // round they would be lost. A chain of 1001, x becomes 1001, 1000, 1070, 1071, 1000, x.
    pLast->setNextBuffer(pChain->next().get());
    pChain->setNextBuffer(pItems.get());
    pObject->setXData(pChain.get());
}

void WzDbColorImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    const WzResBufPtr pChain = pObject->xData(WzString(kColorXDataApp));
    if (!pChain) return;
    WzResBuf* pBefore = pChain.get();
    for (WzResBuf* p = pChain->next().get(); p; pBefore = p, p = p->next().get())
    {
        if (p->typeCode() != 1000 || p->stringValue() != WzString(kColorXDataMarker)) continue;
        const WzResBufPtr pIndex = p->next();
        const WzResBufPtr pValue = pIndex ? pIndex->next() : WzResBufPtr();
        const WzResBufPtr pKey = pValue ? pValue->next() : WzResBufPtr();
        // Each pointer is taken only if the one before it exists, so a null pKey covers a gap at
        // any of the three places and guards the type tests after it.
        if (!pKey || pIndex->typeCode() != 1070 || pValue->typeCode() != 1071 || pKey->typeCode() != 1000)
            throw WzError_InvalidResBuf();
        const std::uint32_t value = std::uint32_t(pValue->int32Value());
        const WzString key = pKey->stringValue();
        // pBefore is the item in front of the marker, so this drops the four items and keeps what
        // stood on either side.
        pBefore->setNextBuffer(pKey->next().get());
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        m_color.setColor(value);
        m_color.setNamesFromDxf(key);
        pObject->setXData(pChain.get());
        return;
    }
}
