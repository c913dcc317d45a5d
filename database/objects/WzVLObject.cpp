// The VL object's DWG and DXF fields.

#include "database/objects/WzVLObject.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzVLObject, WzDbObject, vlo_VL)
WZ_DB_DEFINE_CREATOR(vlo_VL, &WzVLObject::pseudoConstructor)

WzVLObject::WzVLObject(WzVLObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}
WzSmartPtr<WzVLObject> WzVLObject::createObject() { return wzCreateObjectWithImpl<WzVLObject, WzVLObjectImpl>(); }
WzRxObjectPtr WzVLObject::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
constexpr std::int32_t kVLMarker = -64512;

// What the rows file: the record, and the length of its text (what a write
// files, what a DWG read announces), which the values and the text follow.
struct VLFiling
{
    explicit VLFiling(const WzVLObjectImpl& record)
        : impl(const_cast<WzVLObjectImpl&>(record)), textLength(std::int32_t(record.m_text.getLength()))
    {
    }
    WzVLObjectImpl& impl;
    std::int32_t textLength;
    static constexpr std::int32_t kMarker = kVLMarker;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The text comes last: its bytes must be in what is left of the record.
struct VLTextLengthRead
{
    static void after(WzDbDwgFiler* pFiler, VLFiling& r)
    {
        if (r.textLength < 0 || std::uint64_t(r.textLength) > pFiler->bitsLeft() / 8)
            throw WzError_DwgObjectImproperlyRead();
    }
    static void after(WzDbDxfFiler*, VLFiling&) {}
};
struct VLValues
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, VLFiling& f)
    {
        WzVLObjectImpl& r = f.impl;
        if (f.textLength == 0) return eOk;
        const std::int32_t count = pFiler->readInt32();
        // Each value takes at least its kind byte and one bit of its value.
        if (count < 0 || std::uint64_t(count) > pFiler->bitsLeft() / 9) throw WzError_DwgObjectImproperlyRead();
        for (std::int32_t k = 0; k < count; ++k)
        {
            WzVLValue value;
            const std::int8_t kind = pFiler->readInt8();
            if (kind == 2)
            {
                value.real = pFiler->readDouble();
                wzcurves::requireFinite(std::isfinite(value.real));
            }
            else if (kind == 1)
            {
                value.dataType = WzVLValue::kObjectId;
                value.id = pFiler->readHardPointerId();
            }
            else
                return eMakeMeProxy;
            r.m_values.append(value);
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const VLFiling& f)
    {
        const WzVLObjectImpl& r = f.impl;
        if (f.textLength == 0) return;
        pFiler->writeInt32(std::int32_t(r.m_values.length()));
        for (const WzVLValue& v : r.m_values)
        {
            if (v.dataType == WzVLValue::kObjectId)
            {
                pFiler->writeInt8(1);
                pFiler->writeHardPointerId(v.id);
            }
            else
            {
                pFiler->writeInt8(2);
                pFiler->writeDouble(v.dataType == WzVLValue::kReal ? v.real : 0.0);
            }
        }
    }
};
struct VLText
{
    static void readDwg(WzDbDwgFiler* pFiler, VLFiling& f)
    {
        const std::uint32_t n = std::uint32_t(f.textLength);
        if (n == 0) return;
        std::vector<char> bytes(n + 1, 0);
        pFiler->readBytes(bytes.data(), n);
        // The text ends at its first zero byte.
        f.impl.m_text = WzAnsiString(bytes.data(), int(std::strlen(bytes.data())));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const VLFiling& f)
    {
        const std::uint32_t n = std::uint32_t(f.textLength);
        if (n > 0) pFiler->writeBytes(f.impl.m_text.chars(), n);
    }
};

#define WZ_ROWS VLFieldRows
#define WZ_ROWS_TABLE "database/objects/WzVLObject.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The object's DWG filing (WzDbFiledClass.h): a read starts from no text and
// no values, and leaves what it read when it fails.
struct VLFiledClass
{
    using Impl = WzVLObjectImpl;
    using Rows = VLFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static void startDwg(WzVLObjectImpl& r)
    {
        r.m_text = WzAnsiString();
        r.m_values.setLogicalLength(0);
    }
    static VLFiling filed(const WzVLObjectImpl* p) { return VLFiling(*p); }
};
} // namespace

WZ_FILED_OBJECT_DWG(WzVLObject, WzDbObject, VLFiledClass)

WzResult WzVLObject::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    WzVLObjectImpl* p = wzcurves::writable<WzVLObjectImpl>(this);
    if (!pFiler->atSubclassData(WzString(u"vlo_VL"))) return eBadDxfSequence;
    p->m_text = WzAnsiString();
    p->m_values.setLogicalLength(0);
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        WzVLValue value;
        switch (code)
        {
        case 40:
            value.real = pFiler->readDouble();
            if (!std::isfinite(value.real)) return eObjectImproperlyRead;
            p->m_values.append(value);
            break;
        case 340:
            value.dataType = WzVLValue::kObjectId;
            value.id = pFiler->readObjectId();
            p->m_values.append(value);
            break;
        case 300:
            p->m_text = WzAnsiString(pFiler->readStringValue(), kCodePageUndefined);
            break;
        // 90, 91 and 92 (the count, which reserves nothing) are passed over.
        default: break;
        }
    }
    return eOk;
}

void WzVLObject::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    const WzVLObjectImpl* p = wzcurves::readable<WzVLObjectImpl>(this);
    pFiler->writeSubclassMarker(WzString(u"vlo_VL"));
    pFiler->writeInt32(90, kVLMarker);
    pFiler->writeInt32(91, std::int32_t(p->m_text.getLength()));
    if (p->m_text.getLength() == 0) return;
    pFiler->writeInt32(92, std::int32_t(p->m_values.length()));
    for (const WzVLValue& v : p->m_values)
    {
        if (v.dataType == WzVLValue::kObjectId)
            pFiler->writeObjectId(340, v.id);
        else
            pFiler->writeDouble(40, v.dataType == WzVLValue::kReal ? v.real : 0.0);
    }
    pFiler->writeString(300, WzString(p->m_text));
}
