#pragma once
// One entity or table record of a DWG file of the releases before 13, as the
// classes' R12 DWG field tables read it: the record's filer, the values of
// its header (type, flags byte, option word, the elevation and thickness of
// the common part) and the look-ups that only the file's reader can answer
// (a table index as a record id, a field reported as set to its default).
// The reader of those files gives it out; a class's readR12DwgFields reads
// its own fields through it.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbAuditInfo;
class WzDbDwgFiler;
class WzDbEntity;
class WzDbObject;
class WzString;
namespace WzDbClass
{
enum Id : unsigned;
}

class WzDbR12DwgRecord
{
public:
    // The tables of those files by their index in the file.
    enum Table : int
    {
        kBlocks = 1,
        kLinetypes = 2,
        kLayers = 3,
        kTextStyles = 4,
        kViews = 5,
        kUcs = 6,
        kViewports = 7,
        kRegApps = 8,
        kDimStyles = 9,
        kVx = 10,
    };

    WzDbR12DwgRecord(WzDbDwgFiler* pFiler, int version) noexcept : m_pFiler(pFiler), m_version(version) {}
    WzDbR12DwgRecord(const WzDbR12DwgRecord&) = delete;
    WzDbR12DwgRecord& operator=(const WzDbR12DwgRecord&) = delete;

    WzDbDwgFiler* filer() const noexcept { return m_pFiler; }
    // The file's release code.
    int version() const noexcept { return m_version; }

    // The record's id of a table index (null when the index names none).
    virtual WzDbObjectId recordId(Table table, std::int32_t index) = 0;
    // A field that could not be read as a number took its default: reported
    // through the audit of the read when there is one, else as a warning.
    virtual void reportDefault(WzDbObject* pObject, const char16_t* field, const char16_t* fallback) = 0;
    // How many numbers the filer has read that were not finite (it reads
    // them as 0): a field compares the count before and after its read.
    virtual std::uint32_t nonFiniteCount() const = 0;
    // The audit of the read when it repairs what it reads (recover), else null.
    virtual WzDbAuditInfo* auditInfo() const = 0;
    // A value the read repaired: reported through the audit of the read when
    // there is one, else the message as a warning.
    virtual void reportFix(WzDbObject* pObject, const WzString& message, const WzString& value,
                           const WzString& fix) = 0;
    // A text of n bytes in the drawing's code page, ended early by a zero byte.
    virtual WzString readFixedText(int n) = 0;

    // A new entity of the class of a row of the class table; WzError
    // eNotInitializedYet when that class is not registered.
    static WzSmartPtr<WzDbEntity> newEntity(WzDbClass::Id row);

    // The object being read (what a report names).
    WzDbObject* object = nullptr;
    // The entity record's header (0 for table records).
    int type = 0;
    std::uint8_t flags = 0;
    std::uint16_t options = 0;
    double elevation = 0.0;
    double thickness = 0.0;

protected:
    ~WzDbR12DwgRecord() = default;

private:
    WzDbDwgFiler* m_pFiler;
    int m_version;
};
