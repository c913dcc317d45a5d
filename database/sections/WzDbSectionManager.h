#pragma once
// The one object per drawing (named-objects key "ACAD_SECTION_MANAGER") that
// lists the drawing's sections and answers which is the live section. The
// list is gathered from the blocks when it must be rebuilt and follows the
// sections through their close hooks afterwards.

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbSection;
class WzDbSectionManagerImpl;

class WzDbSectionManager : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbSectionManager)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbSectionManager> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The first listed section whose live section is on (the list rebuilt
    // first when it must be), else null. Ids that do not open, and listed
    // objects of another class, are passed over.
    WzDbObjectId liveSectionId() const;
    // The listed ids as they stand.
    WzDbObjectIdArray sectionIds() const;
    bool needsRebuild() const;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // Rebuilds the list first when it must be.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbSectionManager(WzDbSectionManagerImpl* pImpl) noexcept;
};

class WzDbSectionManagerImpl : public WzDbObjectImpl
{
public:
    // Appends every section of every block (nothing while no rebuild is
    // pending); the list is not emptied first.
    void rebuild(const WzDbObject* pManager);
    // The close hook of a section: a new or changed section joins the list
    // and, when live, switches the others off; an erased one leaves it.
    static void noteSection(WzDbSectionManager* pManager, WzDbSection* pSection);

    bool m_bNeedsRebuild = true;
    WzDbObjectIdArray m_sections;
};
