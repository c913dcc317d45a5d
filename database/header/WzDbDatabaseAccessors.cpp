/*
 * Answers id queries from the database's implementation object and keeps two process-wide function
 * pointers. Table ids are handed out as stored, while handle look-ups go through the handle tree
 * and may add a stub to it. The material getters share defaultMaterial, which gives the installed
 * hook a chance to supply a material whose id reads as erased.
 */
#include "database/header/WzDbDatabaseAccessors.h"

// Accessors of the database for handles, tables and default materials.

#include <atomic>

#include "database/objectmodel/WzStubBTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// Shared by all databases and null until set. Being atomic, it can be replaced while another
// thread reads it.
std::atomic<WzDbDatabase::DefaultMaterialsHook> g_defaultMaterialsHook{nullptr};
std::atomic<WzDbDatabase::HeaderVariablesWriter> g_headerVariablesWriter{nullptr};
} // namespace

// Vacant -> created: a stub for a handle the map does not hold, unless the
// handle is 0 (which no object has).
WzDbObjectId WzDbDatabase::objectIdForHandle(const WzDbHandle& handle, bool create)
{
    if (handle.isNull())
    {
        if (create)
            throw WzError(eInvalidInput);
        return WzDbObjectId();
    }
    WzStubBTree& tree = *m_pDbImpl->m_pHandleTree;
    // The tree is searched before anything is added, so repeated calls for one handle lead to the
    // same stub.
    if (WzDbStub* pStub = tree.find(handle.value()))
        return WzDbObjectId(pStub);
    if (!create)
        return WzDbObjectId();
    return WzDbObjectId(tree.addStub(this, handle));
}

int WzDbDatabase::sourceFileVersion(int* pMaintenance) const
{
    if (pMaintenance)
        *pMaintenance = m_pDbImpl->m_originalMaintenance;
    return m_pDbImpl->m_originalFileVersion;
}

// These getters neither create nor check a table; they return whatever id the member holds.
WzDbObjectId WzDbDatabase::blockTableId() const { return m_pDbImpl->m_blockTableId; }
WzDbObjectId WzDbDatabase::layerTableId() const { return m_pDbImpl->m_layerTableId; }
WzDbObjectId WzDbDatabase::linetypeTableId() const { return m_pDbImpl->m_linetypeTableId; }
WzDbObjectId WzDbDatabase::textStyleTableId() const { return m_pDbImpl->m_textStyleTableId; }
WzDbObjectId WzDbDatabase::dimStyleTableId() const { return m_pDbImpl->m_dimStyleTableId; }
WzDbObjectId WzDbDatabase::ucsTableId() const { return m_pDbImpl->m_ucsTableId; }
WzDbObjectId WzDbDatabase::viewTableId() const { return m_pDbImpl->m_viewTableId; }
WzDbObjectId WzDbDatabase::viewportTableId() const { return m_pDbImpl->m_viewportTableId; }
WzDbObjectId WzDbDatabase::regAppTableId() const { return m_pDbImpl->m_regAppTableId; }
WzDbObjectId WzDbDatabase::namedObjectsDictionaryId() const { return m_pDbImpl->m_namedObjectsDictId; }
WzDbObjectId WzDbDatabase::byLayerLinetypeId() const { return m_pDbImpl->m_linetypeByLayerId; }

void WzDbDatabase::setDefaultMaterialsHook(DefaultMaterialsHook hook) noexcept
{
    g_defaultMaterialsHook.store(hook);
}

WzDbDatabase::DefaultMaterialsHook WzDbDatabase::defaultMaterialsHook() noexcept
{
    return g_defaultMaterialsHook.load();
}

void WzDbDatabase::setHeaderVariablesWriter(HeaderVariablesWriter writer) noexcept
{
    g_headerVariablesWriter.store(writer);
}

WzDbDatabase::HeaderVariablesWriter WzDbDatabase::headerVariablesWriter() noexcept
{
    return g_headerVariablesWriter.load();
}

namespace
{
// The member pointer selects which of the material ids is tested and returned.
WzDbObjectId defaultMaterial(WzDbDatabase* pDb, WzDbObjectId WzDbDatabaseImpl::*member)
{
    WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(pDb);
    if ((pImpl->*member).isErased())
    {
        // Loaded once into a local, so a concurrent reset to null cannot fall between the test and
        // the call.
        if (const WzDbDatabase::DefaultMaterialsHook hook = g_defaultMaterialsHook.load())
            hook(pDb);
    }
    // Read again after the hook, which may have stored a new id; without a hook the erased id is
    // returned unchanged.
    return pImpl->*member;
}
} // namespace

// Not const, unlike the table getters, because the hook receives a database it may modify.
WzDbObjectId WzDbDatabase::byLayerMaterialId()
{
    return defaultMaterial(this, &WzDbDatabaseImpl::m_materialByLayerId);
}

WzDbObjectId WzDbDatabase::byBlockMaterialId()
{
    return defaultMaterial(this, &WzDbDatabaseImpl::m_materialByBlockId);
}

WzDbObjectId WzDbDatabase::globalMaterialId()
{
    return defaultMaterial(this, &WzDbDatabaseImpl::m_materialGlobalId);
}

// The member that holds the VX table's id (row ten of the recover loader's
// table of symbol tables).
WzDbObjectId* vxTableIdMember(WzDbDatabaseImpl* pImpl)
{
    // Points into pImpl, so it is valid only as long as that object, and writing through it sets
    // the database's own id.
    return pImpl ? &pImpl->m_vxTableId : nullptr;
}
