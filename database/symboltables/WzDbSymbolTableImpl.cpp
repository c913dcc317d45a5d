#include "database/symboltables/WzDbSymbolTableImpl.h"

#include <algorithm>
#include <vector>

#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/WzError.h"

const char16_t* WzDbSymbolTableImpl::recordDxfName() const { return u"SYMBOL_TABLE_RECORD"; }
const char16_t* WzDbBlockTableImpl::recordDxfName() const { return u"BLOCK_RECORD"; }
const char16_t* WzDbDimStyleTableImpl::recordDxfName() const { return u"DIMSTYLE"; }
const char16_t* WzDbLayerTableImpl::recordDxfName() const { return u"LAYER"; }
const char16_t* WzDbLinetypeTableImpl::recordDxfName() const { return u"LTYPE"; }

WzString symbolRecordNameOf(const WzDbObjectId& id)
{
    return symbolRecordName(id);
}

bool recordNameLess(const WzDbObjectIdArray& recordIds, std::uint32_t a, std::uint32_t b)
{
    if (b >= recordIds.length() || a >= recordIds.length())
        throw WzError_InvalidIndex();
    const WzString nameB = symbolRecordNameOf(recordIds[b]);
    const WzString nameA = symbolRecordNameOf(recordIds[a]);
    return nameA.compareNoCase(nameB) < 0;
}

void WzDbSymbolTableImpl::sort()
{
    if (m_bSorted)
        return;
    // Each record's name is read once: opening records is the cost here.
    const std::uint32_t count = m_recordIds.length();
    std::vector<std::uint32_t> positions(m_sortedIndex.begin(), m_sortedIndex.end());
    for (std::uint32_t p : positions)
    {
        if (p >= count)
            throw WzError_InvalidIndex();
    }
    std::vector<WzString> names(count);
    std::vector<bool> fetched(count, false);
    for (std::uint32_t p : positions)
    {
        if (!fetched[p])
        {
            names[p] = symbolRecordNameOf(m_recordIds[p]);
            fetched[p] = true;
        }
    }
    std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        return names[a].compareNoCase(names[b]) < 0;
    });
    for (std::size_t i = 0; i < positions.size(); ++i)
        m_sortedIndex[static_cast<WzArray<std::uint32_t>::size_type>(i)] = positions[i];
    m_bSorted = true;
}

void WzDbSymbolTableRecordImpl::getName(WzString& name, int) const
{
    name = m_name;
}

WzString WzDbSymbolTableRecordImpl::nameCopy() const
{
    WzString name;
    getName(name, 0);
    return name;
}
