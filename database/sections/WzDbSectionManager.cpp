/*
 * Keeps the list of a drawing's sections current and finds the one whose live section is on. The
 * list is filled by a scan of the blocks, run while the rebuild flag is set; afterwards
 * noteSection adds and removes ids as sections close. The list and the flag sit in the impl
 * object, which const methods can change too, so a plain query may set off the scan. A file-wide
 * flag stops noteSection from acting on the sections it is itself switching off. Filing goes
 * through small helper structs handed to macros.
 */
#include "database/sections/WzDbSectionManager.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/sections/WzDbSection.h"
#include "database/symboltables/WzDbEveryBlockEntity.h"
#include "runtime/text/WzString.h"

WZ_DB_DEFINE_MEMBERS(WzDbSectionManager, WzDbObject, AcDbSectionManager)
WZ_DB_DEFINE_CREATOR(AcDbSectionManager, &WzDbSectionManager::pseudoConstructor)

namespace
{
// The cast holds because createObject pairs the manager with this impl class. A const manager
// still yields a changeable impl, which is how liveSectionId and the DWG write hook can fill the
// list.
WzDbSectionManagerImpl* sectionManagerImpl(const WzDbSectionManager* p) noexcept
{
    return static_cast<WzDbSectionManagerImpl*>(WzDbObjectImpl::getImpl(p));
}

// The listed sections: an id array in DWG; in DXF a count that reserves
// nothing and one 330 per id.
struct SectionManagerIds
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbSectionManagerImpl& r)
    {
        pFiler->readSoftPointerIdArray(r.m_sections, false);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbSectionManagerImpl& r)
    {
        pFiler->writeSoftPointerIdArray(r.m_sections);
    }
    // Returns false, with nothing read, for a code it does not handle. The count under 90 is still
    // read so that the filer moves on to the ids behind it.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbSectionManagerImpl& r)
    {
        if (code == 90)
            pFiler->readInt32();
        else if (code == 330)
            r.m_sections.append(pFiler->readObjectId());
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbSectionManagerImpl& r)
    {
        pFiler->writeInt32(90, std::int32_t(r.m_sections.length()));
        for (const WzDbObjectId& id : r.m_sections) pFiler->writeObjectId(330, id);
    }
};

#define WZ_ROWS SectionManagerFieldRows
#define WZ_ROWS_TABLE "database/sections/WzDbSectionManager.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct SectionManagerFiledClass
{
    using Impl = WzDbSectionManagerImpl;
    using Rows = SectionManagerFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSectionManager";
    // readDxf appends, so ids already held would otherwise stay in front of those read.
    static void startDxf(WzDbSectionManagerImpl& r) { r.m_sections.setLogicalLength(0); }
    // The list written is the sections that are there now.
    static void beforeDwgWrite(const WzDbSectionManager* p, WzDbDwgFiler*) { sectionManagerImpl(p)->rebuild(p); }
};

// Set while a closing live section switches the others off: their own close
// hooks leave the manager, which is open already, alone.
bool g_switchingSectionsOff = false;

// Opens for read, so that a section already off need not be opened for write. The excepted id is
// tested first and is not opened at all. A null id, an id that does not open and an object of
// another class all count as not live.
bool isLiveSection(const WzDbObjectId& id, const WzDbObjectId& except)
{
    if (id == except) return false;
    WzDbObjectPtr pObject;
    if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk) return false;
    const auto* pSection = dynamic_cast<const WzDbSection*>(pObject.get());
    return pSection && pSection->isLiveSectionEnabled();
}

// The result of upgradeOpen is not looked at; requireWriteOpen is the check made before the list
// is changed.
void makeWritable(WzDbSectionManager* pManager)
{
    if (!pManager->isWriteEnabled()) pManager->upgradeOpen();
    pManager->requireWriteOpen();
}
} // namespace

WzDbSectionManager::WzDbSectionManager(WzDbSectionManagerImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbSectionManager> WzDbSectionManager::createObject()
{
    return wzCreateObjectWithImpl<WzDbSectionManager, WzDbSectionManagerImpl>();
}

WzRxObjectPtr WzDbSectionManager::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbSectionManagerImpl::rebuild(const WzDbObject* pManager)
{
    if (!m_bNeedsRebuild) return;
    // Cleared before the scan, so that a nested call during it returns at once instead of
    // gathering the sections a second time.
    m_bNeedsRebuild = false;
    forEveryBlockEntity(
        pManager->database(), [](const WzDbObject* p) { return dynamic_cast<const WzDbSection*>(p) != nullptr; },
        [&](const WzDbObjectPtr& pObject, const WzDbObjectId& id) {
            if (dynamic_cast<const WzDbSection*>(pObject.get())) m_sections.append(id);
        });
}

void WzDbSectionManagerImpl::noteSection(WzDbSectionManager* pManager, WzDbSection* pSection)
{
    if (g_switchingSectionsOff) return;
    WzDbSectionManagerImpl& r = *sectionManagerImpl(pManager);
    const bool erasedNow = pSection->eraseStatusChanged() && pSection->isErased();
    const WzDbObjectId id = pSection->objectId();
    // A section that is not new but was both modified and erased goes to the erase branch and is
    // not listed again.
    if (pSection->isNewlyCreated() || (pSection->isModified() && !erasedNow))
    {
        makeWritable(pManager);
        r.rebuild(pManager);
        // The rebuild just above may have gathered this section already; the test keeps its id
        // from being listed twice.
        if (!r.m_sections.contains(id)) r.m_sections.append(id);
        if (!pSection->isLiveSectionEnabled()) return;
        // One live section per drawing: the others are switched off.
        g_switchingSectionsOff = true;
        try
        {
            // A copy, so that a change to the manager's list while sections are opened and closed
            // cannot disturb the loop.
            const WzDbObjectIdArray listed = r.m_sections;
            for (const WzDbObjectId& other : listed)
            {
                if (!isLiveSection(other, id)) continue;
                // Local to one turn of the loop, so that the section is released while the flag is
                // still set and its close hook returns early.
                WzDbObjectPtr pObject;
                if (other.openObject(pObject, WzDb::kForWrite, false) != eOk) continue;
                if (auto* pOther = dynamic_cast<WzDbSection*>(pObject.get())) pOther->enableLiveSection(false);
            }
        }
        catch (...)
        {
            // Left set after an exception, the flag would make later calls of noteSection return
            // without updating the list.
            g_switchingSectionsOff = false;
            throw;
        }
        g_switchingSectionsOff = false;
    }
    else if (erasedNow)
    {
        makeWritable(pManager);
        if (!r.m_bNeedsRebuild) r.m_sections.remove(id);
    }
}

WzDbObjectId WzDbSectionManager::liveSectionId() const
{
    requireReadOpen();
    WzDbSectionManagerImpl& r = *sectionManagerImpl(this);
    r.rebuild(this);
    for (const WzDbObjectId& id : r.m_sections)
    {
        WzDbObjectPtr pObject;
        if (id.isNull() || id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) continue;
        // A listed object of another class is passed over: a drawing that
        // lists one would otherwise stop every regeneration.
        const auto* pSection = dynamic_cast<const WzDbSection*>(pObject.get());
        if (pSection && pSection->isLiveSectionEnabled()) return id;
    }
    return WzDbObjectId();
}

// Does not set off the scan: while needsRebuild is true, the result may lack sections that the
// blocks hold. Calling liveSectionId first brings the list up to date.
WzDbObjectIdArray WzDbSectionManager::sectionIds() const
{
    requireReadOpen();
    return sectionManagerImpl(this)->m_sections;
}

bool WzDbSectionManager::needsRebuild() const
{
    requireReadOpen();
    return sectionManagerImpl(this)->m_bNeedsRebuild;
}

WZ_FILED_OBJECT(WzDbSectionManager, WzDbObject, SectionManagerFiledClass)
