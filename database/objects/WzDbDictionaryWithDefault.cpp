/*
 * Implements a dictionary that carries one extra object id, its default, and a placeholder object
 * that has no data. The id lives in the dictionary's implementation object, where defaultId and
 * setDefaultId reach it directly and the filing rows read and write it. The placeholder handles
 * DXF by hand because its subclass marker depends on the file version.
 */
#include "database/objects/WzDbDictionaryWithDefault.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDictionaryWithDefault, WzDbDictionary, AcDbDictionaryWithDefault)
WZ_DB_DEFINE_CREATOR(AcDbDictionaryWithDefault, &WzDbDictionaryWithDefault::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbPlaceHolder, WzDbObject, AcDbPlaceHolder)
WZ_DB_DEFINE_CREATOR(AcDbPlaceHolder, &WzDbPlaceHolder::pseudoConstructor)

namespace
{
// Uses getImpl, which leaves the open state unchecked, so callers that need the check must make it
// themselves.
WzDbDictionaryWithDefaultImpl* defaultImpl(const WzDbDictionaryWithDefault* p)
{
    return static_cast<WzDbDictionaryWithDefaultImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbDictionaryWithDefault.fields.def as one visit.
#define WZ_ROWS DefaultFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbDictionaryWithDefault.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The filing (WzDbFiledClass.h): a DWG read that fails leaves what it set;
// a DXF read takes the last 340 and skips the other groups.
struct DefaultFiledClass
{
    using Impl = WzDbDictionaryWithDefaultImpl;
    using Rows = DefaultFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbDictionaryWithDefault";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

// Base and derived class share this one implementation object. Passing a
// WzDbDictionaryWithDefaultImpl here is what makes the cast in defaultImpl valid.
WzDbDictionaryWithDefault::WzDbDictionaryWithDefault(WzDbDictionaryWithDefaultImpl* pImpl) noexcept
    : WzDbDictionary(pImpl)
{
}

WzSmartPtr<WzDbDictionaryWithDefault> WzDbDictionaryWithDefault::createObject()
{
    return wzCreateObjectWithImpl<WzDbDictionaryWithDefault, WzDbDictionaryWithDefaultImpl>();
}

WzRxObjectPtr WzDbDictionaryWithDefault::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzDbObjectId WzDbDictionaryWithDefault::defaultId() const
{
    return defaultImpl(this)->m_defaultId;
}

void WzDbDictionaryWithDefault::setDefaultId(const WzDbObjectId& id)
{
    // The id is stored as given: a null id is accepted, and nothing tests whether it belongs to an
    // entry of this dictionary.
    defaultImpl(this)->m_defaultId = id;
}

// Supplies the DWG and DXF overrides from DefaultFiledClass, with WzDbDictionary as the base.
WZ_FILED_OBJECT(WzDbDictionaryWithDefault, WzDbDictionary, DefaultFiledClass)

const WzRxClass* WzDbDictionaryWithDefault::filedStateClass() const
{
    return filedThrough(WzDbDictionary::filedStateClass(), WzDbDictionary::desc(), desc());
}

// Takes the plain object implementation, since there are no fields to hold; createObject pairs the
// class with the same type.
WzDbPlaceHolder::WzDbPlaceHolder(WzDbObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbPlaceHolder> WzDbPlaceHolder::createObject()
{
    return wzCreateObjectWithImpl<WzDbPlaceHolder, WzDbObjectImpl>();
}

WzRxObjectPtr WzDbPlaceHolder::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzRxClass* WzDbPlaceHolder::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbPlaceHolder::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    // From R2000 on, only the base object's groups are written.
    if (before(pFiler->fileVersion(), WzDwgVersion::R2000)) pFiler->writeString(100, WzString(u"AcDbPlaceHolder"));
}

WzResult WzDbPlaceHolder::readDxfFields(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    // The marker is optional, so a file with or without it reads as eOk. When it is present, the
    // groups under it are skipped so that the filer ends up past this subclass.
    if (pFiler->atSubclassData(WzString(u"AcDbPlaceHolder"))) pFiler->skipToEndOfSubclass();
    return eOk;
}
