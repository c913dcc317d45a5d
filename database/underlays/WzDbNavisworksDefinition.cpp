/*
 * Implements the coordination model definition: its creation, its filing and the accessors to its
 * record. Filing is put together from parts: the field rows, the held load state and the traits
 * struct that names impl, rows and marker, which the macro on the last line turns into the
 * object's filing methods. After a load restoreAfterLoad sets the load suppression from the
 * extended data. The accessors check the open mode first and then work directly on the impl.
 */
#include "database/underlays/WzDbNavisworksDefinition.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbNavisworksDefinition, WzDbObject, AcDbNavisworksModelDef)
WZ_DB_DEFINE_CREATOR(AcDbNavisworksModelDef, &WzDbNavisworksDefinition::pseudoConstructor)

namespace
{
using NavisDefImpl = WzDbNavisworksDefinitionImpl;

// The cast is unchecked, so p must be a WzDbNavisworksDefinition. It gives a writable impl even
// for a const object; const methods must keep from changing it themselves.
NavisDefImpl* navisDefinitionImpl(const WzDbObject* p) { return static_cast<NavisDefImpl*>(WzDbObjectImpl::getImpl(p)); }

struct NavisworksDefinitionHeld
{
    static void readDwg(WzDbDwgFiler* pFiler, NavisDefImpl& r)
    {
        // The values carry no tags, so this order must match writeDwg. Two swapped flags would
        // still read without an error, each holding the other's value.
        r.m_loadPending = pFiler->readBool();
        r.m_loaded = pFiler->readBool();
        r.m_loadFailed = pFiler->readBool();
        r.m_noLoad = pFiler->readBool();
        r.m_resolvedFileName = pFiler->readString();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const NavisDefImpl& r)
    {
        pFiler->writeBool(r.m_loadPending);
        pFiler->writeBool(r.m_loaded);
        pFiler->writeBool(r.m_loadFailed);
        pFiler->writeBool(r.m_noLoad);
        pFiler->writeString(r.m_resolvedFileName);
    }
};

// Both macros must be defined before the include: they give the name of the rows struct, used
// below as Rows, and the table it is made from.
#define WZ_ROWS NavisworksDefinitionFieldRows
#define WZ_ROWS_TABLE "database/underlays/WzDbNavisworksDefinition.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The definition's filing (WzDbFiledClass.h): a DXF group missing or out
// of its place makes the object a proxy.
struct NavisworksDefinitionFiledClass
{
    using Impl = NavisDefImpl;
    using Rows = NavisworksDefinitionFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbNavisworksModelDef";
    static constexpr WzResult kDxfOutOfOrder = eMakeMeProxy;
};
} // namespace

void WzDbNavisworksDefinitionImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // The base restores its part first.
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    for (WzResBufPtr p = pObject->xData(WzString(u"ACAD")); p; p = p->next())
        if (p->typeCode() == 1000)
        {
            // The first 1000 string decides alone: any other text there clears the flag, even if a
            // later string says NOLOAD. Without such a string m_noLoad stays as it was.
            m_noLoad = p->stringValue() == WzString(u"NOLOAD");
            return;
        }
}

WzDbNavisworksDefinition::WzDbNavisworksDefinition(WzDbNavisworksDefinitionImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbNavisworksDefinition> WzDbNavisworksDefinition::createObject()
{
    return wzCreateObjectWithImpl<WzDbNavisworksDefinition, WzDbNavisworksDefinitionImpl>();
}

// The entry point registered with the class at the top, giving the new object as a general
// run-time object pointer.
WzRxObjectPtr WzDbNavisworksDefinition::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbNavisworksDefinition::extents(WzGePoint3d& minimum, WzGePoint3d& maximum) const
{
    requireReadOpen();
    minimum = navisDefinitionImpl(this)->m_extentsMin;
    maximum = navisDefinitionImpl(this)->m_extentsMax;
}

void WzDbNavisworksDefinition::setExtents(const WzGePoint3d& minimum, const WzGePoint3d& maximum)
{
    requireWriteOpen();
    // The corners are stored as given; they are neither sorted nor compared.
    navisDefinitionImpl(this)->m_extentsMin = minimum;
    navisDefinitionImpl(this)->m_extentsMax = maximum;
}

bool WzDbNavisworksDefinition::isVisible() const
{
    requireReadOpen();
    return navisDefinitionImpl(this)->m_visible;
}

void WzDbNavisworksDefinition::setVisible(bool visible)
{
    requireWriteOpen();
    navisDefinitionImpl(this)->m_visible = visible;
}

WzString WzDbNavisworksDefinition::sourceFileName() const
{
    requireReadOpen();
    return navisDefinitionImpl(this)->m_sourceFileName;
}

bool WzDbNavisworksDefinition::isLoadSuppressed() const
{
    requireReadOpen();
    // Comes from the extended data after a load or from the held state read by readDwg.
    return navisDefinitionImpl(this)->m_noLoad;
}

// Supplies the DWG and DXF field methods the header declares, so it has to follow the traits
// struct it takes.
WZ_FILED_OBJECT(WzDbNavisworksDefinition, WzDbObject, NavisworksDefinitionFiledClass)
