#pragma once
// Base of the B-rep access handles: a borrowed pointer to an item of a
// modeler body (null: an empty handle), the shared path it was reached
// through, and a validation flag passed on unchanged. A handle is valid only
// while the body lives.

#include <cstdint>

#include "modeler/brep/WzBrPath.h"

class WzBrBrep;
class WzIBrEntity;
struct WzSubentityPath;

class WzBrEntity
{
public:
    WzBrEntity() = default;
    WzBrEntity(const WzBrEntity&) = default;
    WzBrEntity& operator=(const WzBrEntity&) = default;
    virtual ~WzBrEntity() = default;

    // True when both are empty; otherwise the items' own equality.
    bool isEqualTo(const WzBrEntity& other) const;
    bool isNull() const;
    // Points the given brep handle at the body holding this item (its path
    // and flag stay). Throws 3021 for an empty handle.
    bool getBrep(WzBrBrep& brep) const;
    std::uint32_t getDisplayFlags() const;
    void releaseDisplayFlags();
    // Takes the path's ids (whatever the outcome), then the item it names:
    // 0 when found, 189 for an unknown type or a missing item.
    std::int32_t setSubentPath(const WzBrBrep& brep, const WzSubentityPath& path);
    // 121 without an item or path, 39 when the item has no subentity id.
    std::int32_t getSubentPath(WzSubentityPath& path) const;

    WzIBrEntity* implementation() const noexcept { return m_pImp; }
    void setImplementation(WzIBrEntity* pImp) noexcept { m_pImp = pImp; }
    const WzBrPath& path() const noexcept { return m_path; }
    std::uint8_t validationFlag() const noexcept { return m_validationFlag; }
    // The path and flag of the handle or traverser this one is made from.
    void setOrigin(const WzBrPath& path, std::uint8_t flag)
    {
        m_path = path;
        m_validationFlag = flag;
    }

protected:
    // Throws 3021 when the handle is empty.
    void requireSet() const;
    // The item as its kind; throws 3021 when the handle is empty or holds
    // an item of another kind.
    template <class T>
    T& item() const
    {
        T* pItem = dynamic_cast<T*>(m_pImp);
        if (!pItem) throwEmpty();
        return *pItem;
    }
    [[noreturn]] static void throwEmpty();

private:
    WzIBrEntity* m_pImp = nullptr;
    WzBrPath m_path;
    std::uint8_t m_validationFlag = 0;
};
