#include "database/misc/WzDbCellStyleMap.h"

#include "database/filing/WzDbFiler.h"
#include "database/misc/WzDbCellStyleMapImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbCellStyleMap, WzDbObject, AcDbCellStyleMap)
WZ_DB_DEFINE_CREATOR(AcDbCellStyleMap, &WzDbCellStyleMap::pseudoConstructor)

namespace
{
WzDbCellStyleMapImpl* csmImpl(const WzDbCellStyleMap* p)
{
    return static_cast<WzDbCellStyleMapImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

WzDbCellStyleMap::WzDbCellStyleMap(WzDbCellStyleMapImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbCellStyleMap> WzDbCellStyleMap::createObject()
{
    return wzCreateObjectWithImpl<WzDbCellStyleMap, WzDbCellStyleMapImpl>();
}

WzRxObjectPtr WzDbCellStyleMap::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzCellStyleArray& WzDbCellStyleMap::cellStyles() const
{
    return static_cast<WzDbCellStyleMapImpl*>(requireReadOpen())->m_cellStyles;
}

void WzDbCellStyleMap::setCellStyles(const WzCellStyleArray& styles)
{
    requireWriteOpen();
    csmImpl(this)->m_cellStyles = styles;
}

WzResult WzDbCellStyleMap::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    WzCellStyleArray& list = csmImpl(this)->m_cellStyles;
    list.setLogicalLength(0);
    const std::int32_t count = pFiler->readInt32();
    // An entry holds at least four numbers of two bits each.
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    if (std::uint64_t(count) * 8 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzCellStyle style;
        style.readDwg(pFiler);
        style.m_styleId = std::uint32_t(pFiler->readInt32());
        style.m_styleClass = std::uint32_t(pFiler->readInt32());
        style.m_name = pFiler->readString();
        list.append(style);
    }
    return eOk;
}

void WzDbCellStyleMap::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzCellStyleArray& list = csmImpl(this)->m_cellStyles;
    pFiler->writeInt32(std::int32_t(list.length()));
    for (const WzCellStyle& style : list)
    {
        style.writeDwg(pFiler);
        pFiler->writeInt32(std::int32_t(style.m_styleId));
        pFiler->writeInt32(std::int32_t(style.m_styleClass));
        pFiler->writeString(style.m_name);
    }
}

WzResult WzDbCellStyleMap::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen();
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbCellStyleMap"))) return eOk;
    WzCellStyleArray& list = csmImpl(this)->m_cellStyles;
    list.setLogicalLength(0);
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 300 && pFiler->readStringValue() == WzString(u"CELLSTYLE"))
        {
            list.append(WzCellStyle());
            continue;
        }
        if (code != 1) continue;
        const WzString text = pFiler->readStringValue();
        const bool tableFormat = text == WzString(u"TABLEFORMAT_BEGIN");
        if (!tableFormat && text != WzString(u"CELLSTYLE_BEGIN")) continue;
        // A block before any cell style: this record fails, the file's other
        // records still load.
        if (list.isEmpty()) return eInvalidIndex;
        WzCellStyle& current = list[list.length() - 1];
        if (tableFormat)
            current.readDxfTableFormat(pFiler);
        else
            current.readDxfCellStyle(pFiler);
    }
    return eOk;
}

void WzDbCellStyleMap::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    const WzCellStyleArray& list = csmImpl(this)->m_cellStyles;
    // The title, header and data positions are needed: nothing is written
    // without them.
    if (list.length() < 3) throw WzError_InvalidIndex();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbCellStyleMap"));
    pFiler->writeInt32(90, std::int32_t(list.length()));
    // Title, header and data first, then the added styles.
    for (std::uint32_t i = 0; i < list.length(); ++i)
    {
        const std::uint32_t at = i == 0 ? 1 : i == 1 ? 2 : i == 2 ? 0 : i;
        pFiler->writeString(300, WzString(u"CELLSTYLE"));
        list[at].writeDxfTableFormat(pFiler);
        list[at].writeDxfCellStyle(pFiler);
    }
}

const WzRxClass* WzDbCellStyleMap::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
