/*
 * Condenses a loaded database into plain values and prints them as text, one fact a line, without
 * handles. summarizeDrawing first copies the load counters and counts the objects still unread,
 * then takes the header variables, and only then opens every object to count entities by block and
 * class. This order matters, since the sweep itself reads what was unread. Objects that fail to
 * open are passed over, so a damaged drawing still gets a summary. formatDrawingSummary works on
 * the finished values alone and needs no database.
 */
#include "database/registry/WzDbDrawingSummary.h"

#include <algorithm>
#include <cstdio>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbProxyData.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzStubBTree.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "platform/WzFileSystem.h"
#include "runtime/errors/WzError.h"

namespace
{
std::string utf8Of(const WzString& s)
{
    return wz::platform::utf16ToUtf8(std::u16string(s.chars(), std::size_t(s.getLength())));
}

// Ten significant digits hide the noise in the last bits of a double: 0.1 + 0.2 prints as 0.3, and
// 25.4 stays 25.4.
std::string numberText(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.10g", v);
    return buf;
}

// The name of a symbol table record; empty for anything else.
std::string recordName(const WzDbObjectId& id)
{
    if (id.isNull()) return std::string();
    // A record that cannot be read yields an empty name instead of ending the whole summary.
    try
    {
        WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
        if (const WzDbSymbolTableRecord* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get()))
            return utf8Of(pRecord->getName());
    }
    catch (const WzError&)
    {
    }
    return std::string();
}

// The overloads from here on are chosen by the return type of each header getter in the macro
// lists below. A variable of a new type needs an overload of its own, or it may convert silently
// to one of these.
std::string valueText(double v) { return numberText(v); }
std::string valueText(std::uint8_t v) { return std::to_string(unsigned(v)); }
std::string valueText(std::int16_t v) { return std::to_string(v); }
std::string valueText(std::int32_t v) { return std::to_string(v); }
std::string valueText(std::uint32_t v) { return std::to_string(v); }
std::string valueText(std::uint64_t v) { return std::to_string(v); }
std::string valueText(const WzGePoint2d& p) { return numberText(p.x) + " " + numberText(p.y); }
std::string valueText(const WzGePoint3d& p)
{
    return numberText(p.x) + " " + numberText(p.y) + " " + numberText(p.z);
}
std::string valueText(const WzGeVector3d& v)
{
    return numberText(v.x) + " " + numberText(v.y) + " " + numberText(v.z);
}
std::string valueText(const WzString& s)
{
    // Named first: g++ 12 at -O2 misreads a literal put in front of a
    // temporary string as an overflow.
    const std::string text = utf8Of(s);
    return "\"" + text + "\"";
}
std::string valueText(const WzCmColor& c) { return "colour " + std::to_string(c.colorIndex()); }
std::string valueText(const WzDateTime& d) { return "day " + std::to_string(d.dayNumber()); }
// References by the record's name (no handles).
std::string valueText(const WzDbObjectId& id)
{
    if (id.isNull()) return "none";
    const std::string name = recordName(id);
    // The plain word "object" stands for a reference that is set but has no name to show, either
    // because it is no symbol table record or because it could not be opened.
    return name.empty() ? "object" : "\"" + name + "\"";
}
std::string valueText(const WzRxObjectPtr& p) { return p ? "set" : "none"; }

// Names come in the table's order with duplicates kept, which the viewport count relies on. An
// error part of the way through returns the names gathered so far.
std::vector<std::string> tableNames(const WzDbObjectId& tableId)
{
    std::vector<std::string> names;
    try
    {
        WzDbObjectPtr pObject = tableId.open(WzDb::kForRead);
        const WzDbSymbolTable* pTable = dynamic_cast<const WzDbSymbolTable*>(pObject.get());
        if (!pTable) return names;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
            names.push_back(recordName(it->getRecordId()));
    }
    catch (const WzError&)
    {
    }
    return names;
}
} // namespace

WzDbDrawingSummary summarizeDrawing(WzDbDatabase* pDb)
{
    WzDbDrawingSummary out;
    if (!pDb) return out;
    WzDbDatabaseImpl* pImpl = pDb->impl();
    out.m_version = pImpl->m_loadedFileVersion;
    out.m_maintenance = pImpl->m_loadedMaintenance;
    out.m_codePage = pImpl->m_DWGCODEPAGE;
    const WzDwgLoadCounts& counts = pImpl->m_loadCounts;
    out.m_objectsInMap = counts.m_mapEntries;
    out.m_read = counts.m_read;
    out.m_incomplete = counts.m_incomplete;
    out.m_failed = counts.m_failed;
    out.m_skippedGroups = counts.m_skippedGroups;
    out.m_incompleteByClass.assign(counts.m_incompleteByClass.begin(), counts.m_incompleteByClass.end());
    // Largest count first; classes with equal counts keep their previous order. A 1, B 3, C 1
    // becomes B, A, C.
    std::stable_sort(out.m_incompleteByClass.begin(), out.m_incompleteByClass.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });

    // The stubs are collected once and used twice, for the unread count and for the sweep, so no
    // tree iterator is in use while objects are being opened.
    std::vector<WzDbStub*> stubs;
    WzStubBTree::Iterator it;
    for (it.start(*pImpl->m_pHandleTree); !it.done(); it.step()) stubs.push_back(it.current());
    // Has to stay ahead of the code that opens objects, as loading them would change what is
    // counted here.
    for (WzDbStub* pStub : stubs)
        if (pStub->isSet(WzDbStub::kResolverLoad)) ++out.m_unread;

    // Header variables, by the tables' getters.
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) \
    out.m_header.emplace_back(#NAME, valueText(pDb->get##NAME()));
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
// In this list the getter is named by the second column, while the label in the summary keeps the
// first.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    out.m_header.emplace_back(#NAME, valueText(pDb->lower()));
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

    // Every object, read now when it was not.
    const WzRxClass* pEntityClass = wzDbClassDesc(WzDbClass::AcDbEntity);
    const WzRxClass* pBlockClass = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord);
    std::map<WzDbStub*, std::string> blockNames;
    for (WzDbStub* pStub : stubs)
    {
        WzDbObjectPtr pObject;
        try
        {
            pObject = WzDbObjectId(pStub).open(WzDb::kForRead, true);
        }
        catch (const WzError&)
        {
            continue;
        }
        if (!pObject || !pEntityClass || !pObject->dynamicClass()->isDerivedFrom(pEntityClass)) continue;
        // The block's begin and end marks are not among its entities.
        if (pObject->dynamicClass() == wzDbClassDesc(WzDbClass::AcDbBlockBegin) ||
            pObject->dynamicClass() == wzDbClassDesc(WzDbClass::AcDbBlockEnd))
            continue;
        // A proxy is counted under the class it stands for when its data names one, so the entity
        // appears under its real type and not as a generic proxy.
        const WzRxClass* pClass = pObject->dynamicClass();
        bool bProxy = false;
        if (WzDbProxyDataOwner* pProxy = dynamic_cast<WzDbProxyDataOwner*>(pObject.get()))
        {
            bProxy = true;
            if (pProxy->proxyData().m_pClass) pClass = pProxy->proxyData().m_pClass.get();
        }
        // A class newer than the file stands there as a proxy too.
        if (pClass && pClass->dwgVersion() > out.m_version) bProxy = true;
        const WzDbObjectId ownerId = pObject->ownerId();
        WzDbStub* pOwner = ownerId.stub();
        if (!pOwner) continue;
        // Each owner is opened once and its name remembered, so a block with thousands of entities
        // costs a single lookup. An empty name is remembered too and marks an owner that is not a
        // block or could not be read.
        auto found = blockNames.find(pOwner);
        if (found == blockNames.end())
        {
            std::string name;
            try
            {
                WzDbObjectPtr pOwnerObject = ownerId.open(WzDb::kForRead, true);
                // Vertices and attributes stay with their owners.
                if (pOwnerObject && pBlockClass && pOwnerObject->dynamicClass()->isDerivedFrom(pBlockClass))
                    name = recordName(ownerId);
            }
            catch (const WzError&)
            {
            }
            found = blockNames.emplace(pOwner, name).first;
        }
        // Leaves out entities whose owner is no block, so a polyline counts once and not once more
        // for each vertex.
        if (found->second.empty()) continue;
        const std::pair<std::string, std::string> key{found->second,
                                                      pClass ? utf8Of(pClass->dxfClassName()) : std::string("?")};
        ++out.m_entities[key];
        // Proxies are counted in both maps under the same key, so this count is a part of the
        // entity count and not an addition to it.
        if (bProxy) ++out.m_proxies[key];
    }

    try
    {
        if (WzDbObjectPtr pLayouts = pDb->layoutDictionaryId(false).open(WzDb::kForRead))
            if (const WzDbDictionary* pDict = dynamic_cast<const WzDbDictionary*>(pLayouts.get()))
                for (WzDbDictionaryIteratorPtr d = pDict->newIterator(); !d->done(); d->next())
                    out.m_layouts.push_back(utf8Of(d->name()));
    }
    catch (const WzError&)
    {
    }
    out.m_views = tableNames(pDb->viewTableId());
    // Every record with the active name counts, so a screen split into three tiles gives 3.
    for (const std::string& name : tableNames(pDb->viewportTableId()))
        if (isActiveViewportName(WzString(reinterpret_cast<const char16_t*>(
                std::u16string(name.begin(), name.end()).c_str()))))
            ++out.m_activeViewports;
    return out;
}

std::string formatDrawingSummary(const WzDbDrawingSummary& s)
{
    std::string text;
    text += "release " + std::to_string(s.m_version) + " maintenance " + std::to_string(s.m_maintenance) + "\n";
    text += "codepage " + std::to_string(s.m_codePage) + "\n";
    for (const std::string& name : s.m_layouts) text += "layout " + name + "\n";
    for (const std::string& name : s.m_views) text += "view " + name + "\n";
    text += "active viewports " + std::to_string(s.m_activeViewports) + "\n";
    for (const auto& [key, count] : s.m_entities)
        text += "entities " + key.first + " " + key.second + " " + std::to_string(count) + "\n";
    for (const auto& [name, value] : s.m_header) text += "header " + name + " " + value + "\n";
    text += "objects in map " + std::to_string(s.m_objectsInMap) + "\n";
    text += "objects read " + std::to_string(s.m_read) + "\n";
    text += "objects unread " + std::to_string(s.m_unread) + "\n";
    text += "objects read incompletely " + std::to_string(s.m_incomplete) + "\n";
    for (const auto& [name, count] : s.m_incompleteByClass)
        text += "objects read incompletely " + name + " " + std::to_string(count) + "\n";
    text += "objects failed " + std::to_string(s.m_failed) + "\n";
    text += "groups skipped " + std::to_string(s.m_skippedGroups) + "\n";
    return text;
}


