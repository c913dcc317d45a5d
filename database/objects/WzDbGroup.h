#pragma once
// A named, ordered set of entities, owned by a dictionary (normally the
// database's group dictionary) under its name. Every member carries the
// group's id among its persistent reactors; the group keeps that so when
// members are appended and when the group is erased, un-erased or copied.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "runtime/text/WzString.h"

class WzDbGroupImpl;

class WzDbGroup : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbGroup)

    // Flag bits.
    enum : std::int16_t
    {
        kAnonymous = 0x1,   // the name is a key generated from "*A"
        kWblockCopy = 0x2,  // made by a wblock clone in block or xref-insert context
    };

    static WzSmartPtr<WzDbGroup> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- getters (61 unless open) -------------------------------------------
    // Number of entity ids in the group, null entries included.
    std::uint32_t numEntityIds() const;
    WzDbObjectIdArray allEntityIds() const;
    WzString description() const;
    std::int16_t flags() const;
    bool isAnonymous() const;
    bool isSelectable() const;
    bool hasMember(const WzDbObjectId& id) const;
    // The key under which the owner dictionary holds the group; "*A" when
    // there is no owner or no entry holds it. WzError_NotThatKindOfClass for
    // an owner that is not a dictionary.
    WzString groupName() const;

    // --- modifiers (62 unless open for write) -------------------------------
    void setDescription(const WzString& text);
    void setSelectable(bool selectable);
    // Renames the owner's entry; an anonymous group keeps its key for a new
    // name that begins with "*". 187 without an owner.
    void setGroupName(const WzString& name);
    // 200 for a member already in the group. A resident group opens the
    // entity for write (an open failure throws) and gives it the group's id
    // as persistent reactor.
    void appendMember(const WzDbObjectId& id);

    // --- object protocol -----------------------------------------------------
    void subClose() override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;
    // Copies of members do not join the group.
    void onCopy(const WzDbObject* pObject, const WzDbObject* pCopy) override;
    WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;
    WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary) override;

protected:
    explicit WzDbGroup(WzDbGroupImpl* pImpl) noexcept;
};
