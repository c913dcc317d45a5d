#pragma once
// A record of a DWG file before release 13 as the classes' R12 DWG tables
// read it: the loader's filer and header values, its index look-ups and its
// reports.

#include <cstdint>

#include "database/filing/WzDbR12DwgRecord.h"
#include "fileio/helpers/WzDbR12FieldReaders.h"
#include "fileio/r12/WzDwgR12FileLoader.h"

// One record of the file as the classes' R12 DWG tables read it.
class R12LoaderRecord final : public WzDbR12DwgRecord
{
public:
    // A table record.
    R12LoaderRecord(WzDwgR12FileLoader* pLoader, WzR12DwgFiler* pFiler, WzDbObject* pObject)
        : WzDbR12DwgRecord(pFiler, pLoader->fileVersion()), m_pLoader(pLoader), m_pFiler(pFiler)
    {
        object = pObject;
    }
    // An entity record with its header.
    R12LoaderRecord(WzDwgR12FileLoader* pLoader, WzR12DwgFiler* pFiler, WzDbObject* pObject,
                    const R12EntityHeader& h)
        : R12LoaderRecord(pLoader, pFiler, pObject)
    {
        type = h.type;
        flags = h.flags;
        options = h.opts;
        elevation = h.elevation;
        thickness = h.thickness;
    }

    WzDbObjectId recordId(Table table, std::int32_t index) override
    {
        return m_pLoader->recordIdByIndex(int(table), index);
    }
    void reportDefault(WzDbObject* pObject, const char16_t* field, const char16_t* fallback) override
    {
        reportR12FieldDefault(m_pLoader, pObject, field, fallback);
    }
    std::uint32_t nonFiniteCount() const override { return m_pFiler->nonFiniteCount(); }
    WzDbAuditInfo* auditInfo() const override { return m_pLoader->auditInfo(); }
    void reportFix(WzDbObject* pObject, const WzString& message, const WzString& value,
                   const WzString& fix) override
    {
        reportR12Fix(m_pLoader, pObject, message, value, fix);
    }
    WzString readFixedText(int n) override { return m_pLoader->readFixedName(m_pFiler, n); }

private:
    WzDwgR12FileLoader* m_pLoader;
    WzR12DwgFiler* m_pFiler;
};
static_assert(int(WzDbR12DwgRecord::kBlocks) == kR12Block && int(WzDbR12DwgRecord::kTextStyles) == kR12Style &&
              int(WzDbR12DwgRecord::kDimStyles) == kR12DimStyle && int(WzDbR12DwgRecord::kVx) == kR12Vx);
