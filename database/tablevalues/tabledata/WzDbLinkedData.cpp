/*
 * Stores the name and description of a table data object and files them to DWG and DXF. The values
 * live in the WzDbLinkedDataImpl that linkedDataImplOf reaches, and the accessors ask for the
 * matching open mode before they touch it. Both formats work from the same set of rows,
 * LinkedDataRows.
 */
#include "database/tablevalues/tabledata/WzDbLinkedData.h"

#include <utility>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"

WZ_DB_DEFINE_MEMBERS(WzDbLinkedData, WzDbObject, AcDbLinkedData)
WZ_DB_DEFINE_CREATOR(AcDbLinkedData, &WzDbLinkedData::pseudoConstructor)

namespace
{
// The cast is unchecked: it holds because the constructor takes nothing but a WzDbLinkedDataImpl
// or a class derived from it. It also turns a const object into a writable impl, so const methods
// must keep from writing through it.
WzDbLinkedDataImpl* linkedDataImplOf(const WzDbObject* pObject)
{
    return static_cast<WzDbLinkedDataImpl*>(WzDbObjectImpl::getImpl(pObject));
}
} // namespace

WzDbLinkedData::WzDbLinkedData(WzDbLinkedDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbLinkedData> WzDbLinkedData::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinkedData, WzDbLinkedDataImpl>();
}

WzRxObjectPtr WzDbLinkedData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzString WzDbLinkedData::name() const
{
    requireReadOpen();
    return linkedDataImplOf(this)->m_name;
}

void WzDbLinkedData::setName(const WzString& name)
{
    requireWriteOpen(true, true);
    linkedDataImplOf(this)->m_name = name;
}

WzString WzDbLinkedData::description() const
{
    requireReadOpen();
    return linkedDataImplOf(this)->m_description;
}

void WzDbLinkedData::setDescription(const WzString& description)
{
    requireWriteOpen(true, true);
    linkedDataImplOf(this)->m_description = description;
}

namespace
{
// The rows of WzDbLinkedData.fields.def as one visit.
#define WZ_ROWS LinkedDataRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzDbLinkedData.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The DWG filing (WzDbFiledClass.h): a read that fails leaves what it set.
struct LinkedDataFiledClass
{
    using Impl = WzDbLinkedDataImpl;
    using Rows = LinkedDataRows;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_OBJECT_DWG(WzDbLinkedData, WzDbObject, LinkedDataFiledClass)

WzResult WzDbLinkedData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    // Without its subclass marker the object keeps its present name and description, and the read
    // still succeeds.
    if (!pFiler->atSubclassData(WzString(u"AcDbLinkedData"))) return eOk;
    WzDbLinkedDataImpl* pImpl = linkedDataImplOf(this);
    // One group is taken per pass, until the subclass data or the file ends.
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
        wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), *pImpl, LinkedDataRows{});
    return eOk;
}

void WzDbLinkedData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    // The marker must be the text that readDxfFields looks for, and it must follow the base
    // class's data.
    pFiler->writeSubclassMarker(WzString(u"AcDbLinkedData"));
    wzfields::writeDxfTable(pFiler, std::as_const(*linkedDataImplOf(this)), LinkedDataRows{});
}
