#pragma once
// The class record of an entry of a drawing's class list. It answers like a
// class descriptor; creating an object through it gives an object of the named
// class when that class is registered, else a proxy entity or proxy object
// that keeps this record as the class it stands for.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzProxyClass : public WzRxClass
{
    WZ_RX_DECLARE_MEMBERS(WzProxyClass)

    WzProxyClass() = default;

    // Protocol extensions: WzError 4.
    WzRxObjectPtr addProtocolExtension(const WzRxClass* pProtocol, WzRxObject* pExt) override;
    WzRxObjectPtr protocolExtension(const WzRxClass* pProtocol) const override;
    WzRxObjectPtr removeProtocolExtension(const WzRxClass* pProtocol) override;
    WzRxObjectPtr createObject() const override;
    WzString applicationName() const override { return m_appName; }
    WzRxExtraCallback extraCallback() const override { return nullptr; }
    WzString dxfClassName() const override { return m_dxfName; }
    WzString className() const override { return m_className; }
    int dwgVersion(int* pMaintVersion = nullptr) const override;
    std::uint32_t proxyFlags() const override { return m_proxyFlags; }
    // As the entity class answers when the record is an entity's, else as the
    // object class answers.
    bool isDerivedFrom(const WzRxClass* pClass) const override;
    WzRxClass* parentClass() const override;
    WzRxModule* owningModule() const override { return nullptr; }
    WzPseudoConstructor constructorFunction() const override { return nullptr; }
    void setConstructorFunction(WzPseudoConstructor) override {}
    std::uint32_t customFlags() const override { return 0; }
    WzRxOverruleNode* overrules(unsigned) const override { return nullptr; }
    bool addOverrule(unsigned, WzRxOverrule*) override { return false; }
    bool removeOverrule(unsigned, WzRxOverrule*) override { return false; }
    void clearOverrules() override {}
    // From another class descriptor (WzError 302 for anything else): names,
    // proxy flags, versions and whether it is an entity class. The instance
    // count and the was-a-proxy bit stay.
    void copyContentsFrom(const WzRxObject* pSource) override;

    void setClassName(const WzString& name) { m_className = name; }
    void setDxfName(const WzString& name) { m_dxfName = name; }
    void setApplicationName(const WzString& name) { m_appName = name; }
    std::int32_t instanceCount() const noexcept { return m_instanceCount; }
    void setInstanceCount(std::int32_t n) noexcept { m_instanceCount = n; }
    void setProxyFlags(std::uint32_t flags) noexcept { m_proxyFlags = flags; }
    void setDwgVersion(int version, int maintenance) noexcept
    {
        m_dwgVersion = version;
        m_maintenance = maintenance;
    }
    bool wasAProxy() const noexcept { return m_bWasAProxy; }
    void setWasAProxy(bool b) noexcept { m_bWasAProxy = b; }
    bool isAnEntity() const noexcept { return m_bIsAnEntity; }
    void setIsAnEntity(bool b) noexcept { m_bIsAnEntity = b; }
    // The item class id of a class section entry: 498 (0x1F2) marks entities.
    void setItemClassId(int id) noexcept { m_bIsAnEntity = id == 0x1F2; }

private:
    WzString m_className;
    WzString m_dxfName;
    WzString m_appName;
    std::int32_t m_instanceCount = 1;
    std::uint32_t m_proxyFlags = 0;
    std::int32_t m_maintenance = 0;
    std::int32_t m_dwgVersion = 0;
    bool m_bWasAProxy = true;
    bool m_bIsAnEntity = false;
};

using WzProxyClassPtr = WzSmartPtr<WzProxyClass>;
