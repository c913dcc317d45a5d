// Registration of the table of database classes.

#include "database/registry/WzDbClassTable.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "database/dbcontext/WzDbAbstractPlotData.h"
#include "database/dbcontext/WzDbViewRecordsViewportData.h"
#include "database/dbcontext/WzDbViewportViewportData.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/objects/WzDbHyperlink.h"
#include "database/entities/WzDbEntity.h"
#include "database/filedependencies/WzFileDependencyManager.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/filing/WzProxyClass.h"
#include "database/registry/WzRxEvent.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/registry/WzDbDatabase.h"
#include "database/objectmodel/WzDbGraph.h"
#include "database/registry/WzDbPlaceholders.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

// Descriptors by id, null while a class is not registered. Rows of kind kCpp leave their slot
// null, as their class holds its own descriptor; wzDbClassDesc covers both cases.
WzRxClass* g_wzDbClassSlots[WzDbClass::kCount] = {};
bool g_wzDbClassHasCpp[WzDbClass::kCount] = {};

// Creation functions of the IMPL rows, defined next to their classes.
#define WZ_DB_DECL_PH(Sym)
#define WZ_DB_DECL_NONE(Sym)
#define WZ_DB_DECL_ABSTRACT(Sym)
// Only IMPL rows yield a declaration. The other variants are empty but must exist, since the
// Create column of each row is pasted onto WZ_DB_DECL_ to pick one.
#define WZ_DB_DECL_IMPL(Sym) WzRxObjectPtr wzDbCreate_##Sym();
#define WZ_DB_DECL_ABOVE(Sym)
#define WZ_DB_CLASS(Sym, Name, Parent, Dxf, App, DwgVer, MaintVer, Proxy, Custom, DwgType, Create) \
    WZ_DB_DECL_##Create(Sym)
#define WZ_DB_CPP_CLASS(Sym, Name, CppClass)
#include "database/registry/WzDbClasses.def"
#undef WZ_DB_CLASS
#undef WZ_DB_CPP_CLASS

namespace
{
// Gives an abstract class a creator that answers a null object, unlike NONE rows, which have no
// creator at all.
WzRxObjectPtr abstractPseudoConstructor()
{
    return WzRxObjectPtr();
}

// Creation functions of the ABOVE rows, as their library registered them.
WzPseudoConstructor g_aboveCreators[WzDbClass::kCount] = {};

// A pseudo constructor takes no argument, so the id is baked into one function per row. The real
// creator is looked up at each call, which lets wzDbSetRowCreator supply it after the class was
// registered; until then the result is null.
template <unsigned Id>
WzRxObjectPtr aboveCreate()
{
    const WzPseudoConstructor pfn = g_aboveCreators[Id];
    return pfn ? pfn() : WzRxObjectPtr();
}

template <unsigned Id>
WzRxObjectPtr placeholderCreate()
{
    // A placeholder of a class built in C++ must not answer that class's
    // casts: it is not an object of that C++ class.
    return wzMakePlaceholder(g_wzDbClassSlots[Id], !g_wzDbClassHasCpp[Id]);
}

// Tells how a row is registered and created. kValues and kPlaceholder both register from the row's
// values and differ in what their creator makes; kCpp hands registration to the C++ class itself.
enum class RowKind : std::uint8_t
{
    kValues,
    kPlaceholder,
    kCpp,
};

// One class of the table, at the index equal to its id. A kCpp row fills only the name, the kind
// and the three functions; its dwgType of -1 means no fixed DWG type number.
struct Row
{
    const char16_t* name;
    const char16_t* parent;
    const char16_t* dxf;
    const char16_t* app;
    int dwgVersion;
    int maintVersion;
    std::uint32_t proxyFlags;
    std::uint32_t customFlags;
    int dwgType;
    WzPseudoConstructor create;
    RowKind kind;
    void (*cppInit)();
    void (*cppUninit)();
    WzRxClass* (*cppDesc)();
};

// Each variant supplies two initializers at once, the creator and the kind, so it fills two
// neighbouring fields of Row.
#define WZ_DB_FN_PH(Sym) &placeholderCreate<WzDbClass::Sym>, RowKind::kPlaceholder
#define WZ_DB_FN_NONE(Sym) nullptr, RowKind::kValues
#define WZ_DB_FN_ABSTRACT(Sym) &abstractPseudoConstructor, RowKind::kValues
#define WZ_DB_FN_IMPL(Sym) &wzDbCreate_##Sym, RowKind::kValues
#define WZ_DB_FN_ABOVE(Sym) &aboveCreate<WzDbClass::Sym>, RowKind::kValues

const Row kRows[] = {
#define WZ_DB_CLASS(Sym, Name, Parent, Dxf, App, DwgVer, MaintVer, Proxy, Custom, DwgType, Create) \
    {Name, Parent, Dxf, App, DwgVer, MaintVer, Proxy, Custom, DwgType, WZ_DB_FN_##Create(Sym), nullptr, nullptr, nullptr},
#define WZ_DB_CPP_CLASS(Sym, Name, CppClass) \
    {Name, u"", u"", u"", 0, 0, 0, 0, -1, nullptr, RowKind::kCpp, &CppClass::rxInit, &CppClass::rxUninit, &CppClass::desc},
#include "database/registry/WzDbClasses.def"
#undef WZ_DB_CLASS
#undef WZ_DB_CPP_CLASS
};
// Lookups index kRows by any id below kCount, so a row too few would let them read past the end.
static_assert(std::size(kRows) == WzDbClass::kCount);

using NameIndex = std::vector<std::pair<std::u16string_view, unsigned>>;

// Built on first use and kept for the run. The views point at string literals in kRows, so they
// stay valid.
const NameIndex& nameIndex()
{
    static const NameIndex index = [] {
        NameIndex v;
        v.reserve(WzDbClass::kCount);
        for (unsigned i = 0; i < WzDbClass::kCount; ++i) v.emplace_back(kRows[i].name, i);
        // Pairs sort by name and then by id, which puts the lowest id first among equal names.
        std::sort(v.begin(), v.end());
        return v;
    }();
    return index;
}

WzDbClass::Id idOf(std::u16string_view name) noexcept
{
    const NameIndex& v = nameIndex();
    // Searching with id 0 lands on the first entry of the name. With (A,3), (B,1), (B,7), looking
    // for B finds (B,1); looking for C reaches the end and gives kCount.
    auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(name, 0u));
    if (it != v.end() && it->first == name) return static_cast<WzDbClass::Id>(it->second);
    return WzDbClass::kCount;
}

// Looks in this table first, then in the runtime class dictionary. A parent listed here but not
// registered yet has no descriptor and falls through to the later steps, so parents have to be
// registered before their children to get the right chain.
WzRxClass* resolveParent(const char16_t* parentName)
{
    const WzDbClass::Id id = idOf(parentName);
    if (id != WzDbClass::kCount)
    {
        if (WzRxClass* p = wzDbClassDesc(id)) return p;
    }
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        const WzRxObjectPtr pEntry = pDict->getAt(WzString(parentName));
        if (WzRxClass* p = dynamic_cast<WzRxClass*>(pEntry.get())) return p;
    }
    // The root stands in for a parent that no running part registered.
    return WzRxObject::desc();
}
} // namespace

// Null means not registered or out of range, so callers can use it as the test for a live class.
WzRxClass* wzDbClassDesc(WzDbClass::Id id) noexcept
{
    if (id >= WzDbClass::kCount) return nullptr;
    const Row& row = kRows[id];
    return row.kind == RowKind::kCpp ? row.cppDesc() : g_wzDbClassSlots[id];
}

bool wzDbClassHasCpp(WzDbClass::Id id) noexcept
{
    return id < WzDbClass::kCount && g_wzDbClassHasCpp[id];
}

WzDbClass::Id wzDbClassIdOf(const WzString& name) noexcept
{
    return idOf(name.chars());
}

const char16_t* wzDbClassName(WzDbClass::Id id) noexcept
{
    return id < WzDbClass::kCount ? kRows[id].name : u"";
}

const char16_t* wzDbClassDxfName(WzDbClass::Id id) noexcept
{
    return id < WzDbClass::kCount ? kRows[id].dxf : u"";
}

int wzDbClassDwgType(WzDbClass::Id id) noexcept
{
    return id < WzDbClass::kCount ? kRows[id].dwgType : -1;
}

bool wzDbClassIsPlaceholder(WzDbClass::Id id) noexcept
{
    return id < WzDbClass::kCount && kRows[id].kind == RowKind::kPlaceholder;
}

// Registers one row by one of three ways: the C++ class's own rxInit, the DWG class map for rows
// with a type number, or the general class registration.
void wzDbRegisterClass(WzDbClass::Id id)
{
    if (id >= WzDbClass::kCount) throw WzError(eInvalidInput);
    const Row& row = kRows[id];
    if (row.kind == RowKind::kCpp)
    {
        row.cppInit();
        return;
    }
    WzRxClass*& rSlot = g_wzDbClassSlots[id];
    // A filled slot means the class is already registered; going on would overwrite the descriptor
    // that others may point to.
    if (rSlot) throw WzError(eExtendedError);
    WzRxClass* pParent = resolveParent(row.parent);
    // Rows with a negative type number, and all rows while no map exists, take the general path
    // below.
    WzDbDwgClassMap* pMap = row.dwgType >= 0 ? wzDbDwgClassMap() : nullptr;
    if (pMap)
    {
        rSlot = pMap->fill(static_cast<unsigned>(row.dwgType), pParent, row.create, WzString(row.name),
                           WzString(row.dxf), WzString(row.app), row.proxyFlags, row.customFlags,
                           row.maintVersion, row.dwgVersion);
        return;
    }
    rxInitClass(rSlot, row.name, pParent, row.create, row.dwgVersion, row.maintVersion, row.proxyFlags, row.dxf,
                row.app, row.customFlags);
}

void wzDbUnregisterClass(WzDbClass::Id id)
{
    if (id >= WzDbClass::kCount) throw WzError(eInvalidInput);
    const Row& row = kRows[id];
    if (row.kind == RowKind::kCpp)
    {
        row.cppUninit();
        return;
    }
    WzRxClass*& rSlot = g_wzDbClassSlots[id];
    if (!rSlot) throw WzError(eNotInitializedYet);
    WzDbDwgClassMap* pMap = wzDbDwgClassMap();
    // The map is asked about the descriptor itself instead of trusting dwgType, because a class
    // with a type number was registered the general way if the map did not exist then.
    if (pMap && pMap->isBuiltInClass(rSlot))
    {
        WzRxClass* pClass = rSlot;
        // The slot is cleared before the map empties the entry, so wzDbClassDesc no longer hands
        // out the descriptor at that point; the local copy carries it over.
        rSlot = nullptr;
        pMap->empty(pClass);
        return;
    }
    rxUninitClass(rSlot);
}

void registerDatabaseClasses()
{
    // Table order matters: resolveParent finds a table parent only if its row came earlier. An
    // exception stops the loop and leaves the earlier rows registered.
    for (unsigned i = 0; i < WzDbClass::kCount; ++i) wzDbRegisterClass(static_cast<WzDbClass::Id>(i));
}

void unregisterDatabaseClasses() noexcept
{
    // Runs backwards so that children registered after their parent go before it. The test
    // decrements first, so a count of 3 visits 2, 1, 0 and the unsigned index never wraps inside
    // the loop.
    for (unsigned i = WzDbClass::kCount; i-- > 0;)
    {
        const WzDbClass::Id id = static_cast<WzDbClass::Id>(i);
        // Rows without a descriptor are passed over, which also lets this clean up after a
        // registration that stopped halfway.
        if (!wzDbClassDesc(id)) continue;
        try
        {
            wzDbUnregisterClass(id);
        }
        catch (...)
        {
            // A class removed by someone else meanwhile is simply gone.
        }
    }
}

// --- placeholders -------------------------------------------------------------

namespace
{
// The extension for pProtocol attached on the chain from pClass up to (not
// including) pStop; the object itself for its own class.
WzRxObject* queryPlaceholder(const WzRxObject* pThis, const WzRxClass* pClass, const WzRxClass* pStop,
                             const WzRxClass* pProtocol, bool bAnswerOwn)
{
    if (!pProtocol || !pClass) return nullptr;
    if (pProtocol == pClass)
    {
        // Null here sends the caller on to its base class's own query instead of claiming a C++
        // type the placeholder does not have.
        if (!bAnswerOwn) return nullptr;
        WzRxObject* p = const_cast<WzRxObject*>(pThis);
        // The caller receives a reference it must release, just as with the detached extension
        // below.
        p->addReference();
        return p;
    }
    // The step limit ends the walk even if the parent chain should loop.
    int nSteps = 0;
    for (const WzRxClass* pLevel = pClass; pLevel && pLevel != pStop && nSteps < 1000;
         pLevel = pLevel->parentClass(), ++nSteps)
    {
        // The nearest class wins: an extension on the class itself hides one for the same protocol
        // on a parent.
        if (WzRxObject* pExt = pLevel->protocolExtension(pProtocol).detach()) return pExt;
    }
    return nullptr;
}
} // namespace

WzRxObject* WzDbPlaceholderObject::queryProtocol(const WzRxClass* pClass) const
{
    // The walk stops short of WzDbObject because the base call below answers for that class and
    // those above it.
    if (WzRxObject* p = queryPlaceholder(this, m_pClass, WzDbObject::desc(), pClass, m_bAnswerOwn)) return p;
    return WzDbObject::queryProtocol(pClass);
}

// The placeholder has only the common entity record; the class it stands for is known just through
// m_pClass.
WzDbPlaceholderEntity::WzDbPlaceholderEntity(WzRxClass* pClass, bool bAnswerOwn)
    : WzDbEntity(new WzDbEntityImpl()), m_pClass(pClass), m_bAnswerOwn(bAnswerOwn)
{
}

WzRxObject* WzDbPlaceholderEntity::queryProtocol(const WzRxClass* pClass) const
{
    if (WzRxObject* p = queryPlaceholder(this, m_pClass, WzDbEntity::desc(), pClass, m_bAnswerOwn)) return p;
    return WzDbEntity::queryProtocol(pClass);
}

WzRxObject* WzRxPlaceholderObject::queryProtocol(const WzRxClass* pClass) const
{
    if (WzRxObject* p = queryPlaceholder(this, m_pClass, WzRxObject::desc(), pClass, m_bAnswerOwn)) return p;
    return WzRxObject::queryProtocol(pClass);
}

// Picks the placeholder type by the nearest known base. Entities are tested before objects because
// an entity class also derives from WzDbObject and would otherwise become a plain object.
WzRxObjectPtr wzMakePlaceholder(WzRxClass* pClass, bool bAnswerOwn)
{
    if (!pClass) return WzRxObjectPtr();
    const WzRxClass* pEntityClass = WzDbEntity::desc();
    // A base that is not registered has no descriptor to compare with, so its test is skipped.
    if (pEntityClass && pClass->isDerivedFrom(pEntityClass))
        return WzRxObjectPtr(new WzDbPlaceholderEntity(pClass, bAnswerOwn), kWzAttach);
    const WzRxClass* pObjectClass = WzDbObject::desc();
    if (pObjectClass && pClass->isDerivedFrom(pObjectClass))
        return WzRxObjectPtr(new WzDbPlaceholderObject(pClass, bAnswerOwn), kWzAttach);
    return WzRxObjectImpl<WzRxPlaceholderObject, WzRxObject>::createObject(pClass, bAnswerOwn);
}

// Takes effect at the next creation, since aboveCreate reads the entry each time. Passing null
// withdraws the creator, and an id out of range is ignored.
void wzDbSetRowCreator(WzDbClass::Id id, WzPseudoConstructor pfnCreate) noexcept
{
    if (id < WzDbClass::kCount) g_aboveCreators[id] = pfnCreate;
}
