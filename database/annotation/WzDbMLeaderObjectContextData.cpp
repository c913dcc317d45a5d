#include "database/annotation/WzDbMLeaderObjectContextData.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbMLeaderObjectContextData, WzDbAnnotScaleObjectContextData, AcDbMLeaderObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbMLeaderObjectContextData, &WzDbMLeaderObjectContextData::pseudoConstructor)

namespace
{
WzDbMLeaderObjectContextDataImpl* mleaderDataImpl(const WzDbMLeaderObjectContextData* p)
{
    return static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(p));
}

// The annotation context record; a refused read fails the data's read.
struct MLeaderDataRecord
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, WzDbMLeaderObjectContextDataImpl& r)
    {
        return r.readDwgData(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbMLeaderObjectContextDataImpl& r) { r.writeDwgData(pFiler); }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbMLeaderObjectContextDataImpl& r)
    {
        r.writeDxfBlock(pFiler, true);
    }
    static WzResult readBlockDxf(WzDbDxfFiler* pFiler, WzDbMLeaderObjectContextDataImpl& r)
    {
        return r.readDxfBlock(pFiler, true);
    }
};

// The rows of WzDbMLeaderObjectContextData.fields.def as one visit.
#define WZ_ROWS MLeaderDataFieldRows
#define WZ_ROWS_TABLE "database/annotation/WzDbMLeaderObjectContextData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbMLeaderObjectContextData::WzDbMLeaderObjectContextData(WzDbMLeaderObjectContextDataImpl* pImpl) noexcept
    : WzDbAnnotScaleObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbMLeaderObjectContextData> WzDbMLeaderObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbMLeaderObjectContextData, WzDbMLeaderObjectContextDataImpl>();
}

WzRxObjectPtr WzDbMLeaderObjectContextData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzSmartPtr<WzDbMLeaderObjectContextData> WzDbMLeaderObjectContextData::createInstance()
{
    WzRxClass* pClass = desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbMLeaderObjectContextData>(pClass->createObject().get());
}

const WzDbMLeaderAnnotContextImpl* WzDbMLeaderObjectContextData::record() const
{
    return static_cast<const WzDbMLeaderObjectContextDataImpl*>(WzDbObject::requireReadOpen(this));
}

void WzDbMLeaderObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (const auto* pLeader = dynamic_cast<const WzDbMLeader*>(pSource))
    {
        const auto* s = static_cast<const WzDbMLeaderImpl*>(WzDbObject::requireReadOpen(pLeader));
        requireWriteOpen(this, true, true);
        mleaderDataImpl(this)->assign(s->m_defaultContext);
        return;
    }
    const auto* pData = dynamic_cast<const WzDbMLeaderObjectContextData*>(pSource);
    if (!pData) return;
    WzDbAnnotScaleObjectContextData::copyContentsFrom(pSource);
    const WzDbMLeaderObjectContextDataImpl* s = mleaderDataImpl(pData);
    mleaderDataImpl(this)->assign(*s);
}

namespace
{
// The multileader's context data's filing (WzDbFiledClass.h): in DXF the
// context block follows the base's groups without a marker of its own.
struct MLeaderDataFiledClass
{
    using Impl = WzDbMLeaderObjectContextDataImpl;
    using Rows = MLeaderDataFieldRows;
    static constexpr bool kLeavesFailedRead = true;
    static WzResult readDxfRecord(WzDbDxfFiler* pFiler, Impl& r) { return MLeaderDataRecord::readBlockDxf(pFiler, r); }
};
} // namespace

WZ_FILED_OBJECT(WzDbMLeaderObjectContextData, WzDbAnnotScaleObjectContextData, MLeaderDataFiledClass)

const WzRxClass* WzDbMLeaderObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbAnnotScaleObjectContextData::filedStateClass(), WzDbAnnotScaleObjectContextData::desc(),
                        desc());
}
