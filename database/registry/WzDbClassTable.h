#pragma once
// The table of database classes (WzDbClasses.def): one descriptor slot per row,
// the registration of single rows and of the whole table, and the macros with
// which a C++ class takes its descriptor from its row.
//
//   // WzDbLine.h:   class WzDbLine : public WzDbCurve { WZ_RX_DECLARE_MEMBERS(WzDbLine) ... };
//   // WzDbLine.cpp: WZ_DB_DEFINE_MEMBERS(WzDbLine, WzDbCurve, AcDbLine)
//   //               WZ_DB_DEFINE_CREATOR(AcDbLine, &WzDbLine::pseudoConstructor)
//   // and the row's creation PH becomes IMPL.
//
// A class whose row is WZ_DB_CLASS must not define its descriptor with
// WZ_RX_DEFINE_MEMBERS as well (there would be two descriptors of one name); a
// class that keeps its own registration has a WZ_DB_CPP_CLASS row instead. A
// class built in C++ never keeps PH: a placeholder answers the class query for
// its row's class, and a cast to the C++ class must never find one.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

class WzString;

namespace WzDbClass
{
enum Id : unsigned
{
#define WZ_DB_CLASS(Sym, Name, Parent, Dxf, App, DwgVer, MaintVer, Proxy, Custom, DwgType, Create) Sym,
#define WZ_DB_CPP_CLASS(Sym, Name, CppClass) Sym,
#include "database/registry/WzDbClasses.def"
#undef WZ_DB_CLASS
#undef WZ_DB_CPP_CLASS
    kCount
};
} // namespace WzDbClass

// Descriptor slots of the WZ_DB_CLASS rows (null while a row is not
// registered). WZ_DB_CPP_CLASS rows keep theirs in their C++ class.
extern WzRxClass* g_wzDbClassSlots[WzDbClass::kCount];

// Set (during static initialisation) for each row whose C++ class takes its
// descriptor from the table: such a row never makes placeholders.
extern bool g_wzDbClassHasCpp[WzDbClass::kCount];
bool wzDbClassHasCpp(WzDbClass::Id id) noexcept;

// The descriptor of a row of either kind, or null.
WzRxClass* wzDbClassDesc(WzDbClass::Id id) noexcept;
// The row registered under a name (case-sensitive), or kCount.
WzDbClass::Id wzDbClassIdOf(const WzString& name) noexcept;
// Registered name, DXF name and DWG object type (-1 for none) of a row.
const char16_t* wzDbClassName(WzDbClass::Id id) noexcept;
const char16_t* wzDbClassDxfName(WzDbClass::Id id) noexcept;
int wzDbClassDwgType(WzDbClass::Id id) noexcept;
// Whether the row makes placeholder objects.
bool wzDbClassIsPlaceholder(WzDbClass::Id id) noexcept;

// Registers one row with its values: WzError 313 when it is registered
// already. The parent is the row of that name when registered, else the class
// of that name in the class dictionary, else the root class. A row with a DWG
// object type fills its entry of the running database module's class map.
void wzDbRegisterClass(WzDbClass::Id id);
// Removes one row: WzError 255 when it is not registered.
void wzDbUnregisterClass(WzDbClass::Id id);

// Every row in table order (stops at the first error, e.g. 313 for a row that
// is registered already).
void registerDatabaseClasses();
// Every registered row in reverse table order; rows that are gone already are
// passed over, so nothing of the table stays registered.
void unregisterDatabaseClasses() noexcept;

// The creation function of an IMPL row, defined next to its class.
#define WZ_DB_DEFINE_CREATOR(Sym, pfnCreate) \
    WzRxObjectPtr wzDbCreate_##Sym() { return (pfnCreate)(); }

// The creation function of an ABOVE row: its library registers it when the
// program starts (that library is linked whole, so the registration stays).
void wzDbSetRowCreator(WzDbClass::Id id, WzPseudoConstructor pfnCreate) noexcept;
#define WZ_DB_REGISTER_CREATOR(Sym, pfnCreate)                                                  \
    namespace                                                                                   \
    {                                                                                           \
    [[maybe_unused]] const bool g_wzDbCreatorOf##Sym =                                          \
        (wzDbSetRowCreator(WzDbClass::Sym, []() -> WzRxObjectPtr { return (pfnCreate)(); }), true); \
    }

// Descriptor accessor, class query and registration pair of a class whose
// registration values are the row Sym of the table.
#define WZ_DB_DEFINE_MEMBERS(ClassName, ParentName, Sym)                                      \
    WzRxClass* ClassName::desc() { return g_wzDbClassSlots[WzDbClass::Sym]; }                   \
    WzRxClass* ClassName::dynamicClass() const { return g_wzDbClassSlots[WzDbClass::Sym]; }     \
    void ClassName::rxInit() { wzDbRegisterClass(WzDbClass::Sym); }                             \
    void ClassName::rxUninit() { wzDbUnregisterClass(WzDbClass::Sym); }                         \
    WzRxObject* ClassName::queryProtocol(const WzRxClass* pClass) const                         \
    {                                                                                           \
        if (WzRxObject* p = rxQueryLevel(this, g_wzDbClassSlots[WzDbClass::Sym], pClass)) return p; \
        return ParentName::queryProtocol(pClass);                                               \
    }                                                                                           \
    [[maybe_unused]] static const bool g_wzDbCppMark_##ClassName =                              \
        (g_wzDbClassHasCpp[WzDbClass::Sym] = true);
