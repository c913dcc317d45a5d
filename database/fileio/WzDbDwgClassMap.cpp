#include "database/fileio/WzDbDwgClassMap.h"

#include <new>

#include "runtime/WzError.h"
#include "runtime/WzRxClassImpl.h"
#include "runtime/WzRxDictionary.h"
#include "runtime/WzString.h"

namespace
{
struct BuiltIn
{
    int number;
    const char16_t* dxfName;
    const char16_t* className;
    std::uint16_t dwgVersion;
    std::uint16_t maintenance;
    std::uint32_t proxyFlags;
    std::uint32_t customFlags;
};

// Numbers 0, 9, 54, 55, 58, 59 and 75 have no class.
constexpr BuiltIn kBuiltIns[] = {
    {1, u"TEXT", u"AcDbText", 19, 0, 0, 0x183},
    {2, u"ATTRIB", u"AcDbAttribute", 19, 0, 0, 0x183},
    {3, u"ATTDEF", u"AcDbAttributeDefinition", 19, 0, 0, 0x183},
    {4, u"BLOCK", u"AcDbBlockBegin", 19, 0, 0, 0x183},
    {5, u"ENDBLK", u"AcDbBlockEnd", 19, 0, 0, 0x183},
    {6, u"SEQEND", u"AcDbSequenceEnd", 19, 0, 0, 0x183},
    {7, u"INSERT", u"AcDbBlockReference", 19, 0, 0, 0x183},
    {8, u"INSERT", u"AcDbMInsertBlock", 19, 0, 0, 0x183},
    {10, u"VERTEX", u"AcDb2dVertex", 19, 0, 0, 0x183},
    {11, u"VERTEX", u"AcDb3dPolylineVertex", 19, 0, 0, 0x183},
    {12, u"VERTEX", u"AcDbPolygonMeshVertex", 19, 0, 0, 0x183},
    {13, u"VERTEX", u"AcDbPolyFaceMeshVertex", 19, 0, 0, 0x183},
    {14, u"VERTEX", u"AcDbFaceRecord", 19, 0, 0, 0x183},
    {15, u"POLYLINE", u"AcDb2dPolyline", 19, 0, 0, 0x183},
    {16, u"POLYLINE", u"AcDb3dPolyline", 19, 0, 0, 0x183},
    {17, u"ARC", u"AcDbArc", 19, 0, 0, 0x183},
    {18, u"CIRCLE", u"AcDbCircle", 19, 0, 0, 0x183},
    {19, u"LINE", u"AcDbLine", 19, 0, 0, 0x183},
    {20, u"DIMENSION", u"AcDbOrdinateDimension", 19, 0, 0, 0x183},
    {21, u"DIMENSION", u"AcDbRotatedDimension", 19, 0, 0, 0x183},
    {22, u"DIMENSION", u"AcDbAlignedDimension", 19, 0, 0, 0x183},
    {23, u"DIMENSION", u"AcDb3PointAngularDimension", 19, 0, 0, 0x183},
    {24, u"DIMENSION", u"AcDb2LineAngularDimension", 19, 0, 0, 0x183},
    {25, u"DIMENSION", u"AcDbRadialDimension", 19, 0, 0, 0x183},
    {26, u"DIMENSION", u"AcDbDiametricDimension", 19, 0, 0, 0x183},
    {27, u"POINT", u"AcDbPoint", 19, 0, 0, 0x183},
    {28, u"3DFACE", u"AcDbFace", 19, 0, 0, 0x183},
    {29, u"POLYLINE", u"AcDbPolyFaceMesh", 19, 0, 0, 0x183},
    {30, u"POLYLINE", u"AcDbPolygonMesh", 19, 0, 0, 0x183},
    {31, u"SOLID", u"AcDbSolid", 19, 0, 0, 0x183},
    {32, u"TRACE", u"AcDbTrace", 19, 0, 0, 0x183},
    {33, u"SHAPE", u"AcDbShape", 19, 0, 0, 0x183},
    {34, u"VIEWPORT", u"AcDbViewport", 19, 0, 0, 0x183},
    {35, u"ELLIPSE", u"AcDbEllipse", 19, 0, 0, 0x183},
    {36, u"SPLINE", u"AcDbSpline", 19, 0, 0, 0x183},
    {37, u"REGION", u"AcDbRegion", 19, 0, 0, 0x183},
    {38, u"3DSOLID", u"AcDb3dSolid", 19, 0, 0, 0x183},
    {39, u"BODY", u"AcDbBody", 19, 0, 0, 0x183},
    {40, u"RAY", u"AcDbRay", 19, 0, 0, 0x183},
    {41, u"XLINE", u"AcDbXline", 19, 0, 0, 0x183},
    {42, u"DICTIONARY", u"AcDbDictionary", 19, 0, 0, 0x183},
    {43, u"OLEFRAME", u"AcDbOleFrame", 19, 0, 0, 0x183},
    {44, u"MTEXT", u"AcDbMText", 19, 0, 0, 0x183},
    {45, u"LEADER", u"AcDbLeader", 19, 0, 0, 0x183},
    {46, u"TOLERANCE", u"AcDbFcf", 19, 0, 0, 0x183},
    {47, u"MLINE", u"AcDbMline", 19, 0, 0, 0x183},
    {48, u"TABLE", u"AcDbBlockTable", 19, 0, 0, 0x183},
    {49, u"BLOCK_RECORD", u"AcDbBlockTableRecord", 19, 0, 0, 0x183},
    {50, u"TABLE", u"AcDbLayerTable", 19, 0, 0, 0x183},
    {51, u"LAYER", u"AcDbLayerTableRecord", 19, 0, 0, 0x183},
    {52, u"TABLE", u"AcDbTextStyleTable", 19, 0, 0, 0x183},
    {53, u"STYLE", u"AcDbTextStyleTableRecord", 19, 0, 0, 0x183},
    {56, u"TABLE", u"AcDbLinetypeTable", 19, 0, 0, 0x183},
    {57, u"LTYPE", u"AcDbLinetypeTableRecord", 19, 0, 0, 0x183},
    {60, u"TABLE", u"AcDbViewTable", 19, 0, 0, 0x183},
    {61, u"VIEW", u"AcDbViewTableRecord", 19, 0, 0, 0x183},
    {62, u"TABLE", u"AcDbUCSTable", 19, 0, 0, 0x183},
    {63, u"UCS", u"AcDbUCSTableRecord", 19, 0, 0, 0x183},
    {64, u"TABLE", u"AcDbViewportTable", 19, 0, 0, 0x183},
    {65, u"VPORT", u"AcDbViewportTableRecord", 19, 0, 0, 0x183},
    {66, u"TABLE", u"AcDbRegAppTable", 19, 0, 0, 0x183},
    {67, u"APPID", u"AcDbRegAppTableRecord", 19, 0, 0, 0x183},
    {68, u"TABLE", u"AcDbDimStyleTable", 19, 0, 0, 0x183},
    {69, u"DIMSTYLE", u"AcDbDimStyleTableRecord", 19, 0, 0, 0x183},
    {70, u"TABLE", u"AcDbVXTable", 19, 0, 0, 0x183},
    {71, u"VX_TABLE_RECORD", u"AcDbVXTableRecord", 19, 0, 0, 0x183},
    {72, u"GROUP", u"AcDbGroup", 19, 0, 0, 0x183},
    {73, u"MLINESTYLE", u"AcDbMlineStyle", 19, 0, 0, 0x103},
    {74, u"OLE2FRAME", u"AcDbOle2Frame", 21, 0, 0x8000, 0x103},
    {76, u"LONG_TRANSACTION", u"AcDbLongTransaction", 22, 42, 0, 0x183},
    {77, u"LWPOLYLINE", u"AcDbPolyline", 20, 0, 0x8000, 0x183},
    {78, u"HATCH", u"AcDbHatch", 20, 0, 0x8000, 0x183},
    {79, u"XRECORD", u"AcDbXrecord", 21, 0, 0x8000, 0x183},
    {80, u"ACDBPLACEHOLDER", u"AcDbPlaceHolder", 22, 42, 0, 0x183},
    {81, u"VBA_PROJECT", u"AcDbVbaProject", 19, 0, 0, 0x103},
    {82, u"LAYOUT", u"AcDbLayout", 22, 42, 0, 0x103},
};

const BuiltIn* builtInOf(int number) noexcept
{
    for (const BuiltIn& b : kBuiltIns)
        if (b.number == number) return &b;
    return nullptr;
}

// A descriptor that lives inside the map: counting does nothing, and filling
// or emptying it rebuilds it in place so that its address (its number) stays.
class Entry : public WzDxfClassImpl
{
public:
    Entry() : WzDxfClassImpl(nullptr, nullptr, nullptr, WzString(), WzString(), WzString(), nullptr, 0, 0, 0, 0) {}
    Entry(const BuiltIn& b, WzRxClass* pParent, WzPseudoConstructor pfn)
        : WzDxfClassImpl(nullptr, pParent, pfn, WzString(b.className), WzString(b.dxfName),
                         WzString(u"ObjectDBX Classes"), nullptr, b.proxyFlags, b.customFlags, b.maintenance,
                         b.dwgVersion),
          m_bFilled(true)
    {
    }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    bool isFilled() const noexcept { return m_bFilled; }

private:
    bool m_bFilled = false;
};

struct EntryArray
{
    alignas(Entry) unsigned char storage[WzDbDwgClassMap::kEntryCount][sizeof(Entry)];

    EntryArray()
    {
        for (int i = 0; i < WzDbDwgClassMap::kEntryCount; ++i) ::new (static_cast<void*>(storage[i])) Entry();
    }
    ~EntryArray()
    {
        for (int i = 0; i < WzDbDwgClassMap::kEntryCount; ++i) at(i)->~Entry();
    }
    Entry* at(int i) noexcept { return std::launder(reinterpret_cast<Entry*>(storage[i])); }
    bool contains(const WzRxClass* p) const noexcept
    {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        return b >= &storage[0][0] && b < &storage[0][0] + sizeof(storage);
    }
    int indexOf(const WzRxClass* p) const noexcept
    {
        return int((reinterpret_cast<const unsigned char*>(p) - &storage[0][0]) / sizeof(Entry));
    }
};

EntryArray& entries()
{
    static EntryArray s_entries;
    return s_entries;
}

const WzRxClass* registeredClass(const char16_t* name)
{
    WzRxDictionary* pDict = rxClassDictionaryPointer();
    if (!pDict) return nullptr;
    const WzRxObjectPtr p = pDict->getAt(WzString(name));
    return dynamic_cast<const WzRxClass*>(p.get());
}
} // namespace

WzRxClass* WzDbDwgClassMap::classForNumber(int n)
{
    if (n < 0 || n >= kEntryCount) throw WzError(eInvalidInput);
    return entries().at(n);
}

bool WzDbDwgClassMap::isBuiltInClass(const WzRxClass* pClass) noexcept
{
    return pClass && entries().contains(pClass);
}

int WzDbDwgClassMap::numberForClass(const WzRxClass* pClass)
{
    if (!pClass) return 0;
    if (entries().contains(pClass)) return entries().indexOf(pClass);
    if (pClass == registeredClass(u"AcDbProxyEntity")) return kProxyEntityNumber;
    if (pClass == registeredClass(u"AcDbProxyObject")) return kProxyObjectNumber;
    return 0;
}

const char16_t* WzDbDwgClassMap::builtInClassName(int number) noexcept
{
    const BuiltIn* b = builtInOf(number);
    return b ? b->className : u"";
}

WzRxClass* WzDbDwgClassMap::registerBuiltInClass(int number, WzRxClass* pParent, WzPseudoConstructor pfnCreate)
{
    const BuiltIn* b = builtInOf(number);
    if (!b) throw WzError(eInvalidInput);
    Entry* pEntry = entries().at(number);
    if (pEntry->isFilled()) throw WzError(eExtendedError);
    pEntry->~Entry();
    ::new (static_cast<void*>(pEntry)) Entry(*b, pParent, pfnCreate);
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        try
        {
            pDict->putAt(WzString(b->className), pEntry);
        }
        catch (...)
        {
            pEntry->~Entry();
            ::new (static_cast<void*>(pEntry)) Entry();
            throw;
        }
    }
    return pEntry;
}

void WzDbDwgClassMap::unregisterBuiltInClass(int number)
{
    if (number < 0 || number >= kEntryCount) throw WzError(eInvalidInput);
    Entry* pEntry = entries().at(number);
    if (!pEntry->isFilled()) throw WzError(eNotInitializedYet);
    if (WzRxDictionary* pDict = rxClassDictionaryPointer())
    {
        const WzString name = pEntry->className();
        const WzRxObjectPtr p = pDict->getAt(name);
        if (p.get() == pEntry) pDict->remove(name);
    }
    pEntry->~Entry();
    ::new (static_cast<void*>(pEntry)) Entry();
}
