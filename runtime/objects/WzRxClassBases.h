#pragma once
// The chain of descriptor implementations, each level adding fields and
// answers. Registered descriptors are counted WzDxfClassImpl objects; the root
// descriptor is a static RxClass. Public: modules above the runtime derive
// their descriptors from these levels.

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

// Protocol-extension list and the defaults of a descriptor.
class WzRxClassProtocolExtImpl : public WzRxClass
{
public:
    ~WzRxClassProtocolExtImpl() override;

    WzRxObjectPtr addProtocolExtension(const WzRxClass* pProtocol, WzRxObject* pExt) override;
    WzRxObjectPtr protocolExtension(const WzRxClass* pProtocol) const override;
    WzRxObjectPtr removeProtocolExtension(const WzRxClass* pProtocol) override;
    WzRxObjectPtr createObject() const override { return WzRxObjectPtr(); }
    WzString applicationName() const override;
    WzRxExtraCallback extraCallback() const override { return nullptr; }
    WzString dxfClassName() const override;
    int dwgVersion(int* pMaintVersion = nullptr) const override;
    std::uint32_t proxyFlags() const override { return 0; }
    bool isDerivedFrom(const WzRxClass* pClass) const override;
    WzPseudoConstructor constructorFunction() const override { return nullptr; }
    void setConstructorFunction(WzPseudoConstructor pfn) override;
    std::uint32_t customFlags() const override { return 0; }
    WzRxOverruleNode* overrules(unsigned) const override { return nullptr; }
    bool addOverrule(unsigned, WzRxOverrule*) override { return false; }
    bool removeOverrule(unsigned, WzRxOverrule*) override { return false; }
    void clearOverrules() override {}

private:
    struct ExtNode
    {
        WzRxClass* m_pProtocol;
        WzRxObject* m_pExt;
        ExtNode* m_pNext;
    };
    ExtNode* m_pFirstExt = nullptr;
};

// Owning module, parent class and the ten overrule lists.
class WzRxBaseClassImpl : public WzRxClassProtocolExtImpl
{
public:
    WzRxBaseClassImpl(WzRxModule* pModule, WzRxClass* pParent) noexcept : m_pModule(pModule), m_pParent(pParent) {}
    ~WzRxBaseClassImpl() override;

    WzRxClass* parentClass() const override { return m_pParent; }
    WzRxModule* owningModule() const override { return m_pModule; }
    WzRxOverruleNode* overrules(unsigned kind) const override;
    bool addOverrule(unsigned kind, WzRxOverrule* pOverrule) override;
    bool removeOverrule(unsigned kind, WzRxOverrule* pOverrule) override;
    void clearOverrules() override;

private:
    WzRxModule* m_pModule;
    WzRxClass* m_pParent;
    WzRxOverruleNode* m_overrules[kOverruleKinds] = {};
};

// The creation function.
class WzRxClassConsImpl : public WzRxBaseClassImpl
{
public:
    WzRxClassConsImpl(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn) noexcept
        : WzRxBaseClassImpl(pModule, pParent), m_pfnCreate(pfn) {}

protected:
    WzPseudoConstructor m_pfnCreate;
};

// The class name.
class WzRxNamedClassImpl : public WzRxClassConsImpl
{
public:
    WzRxNamedClassImpl(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn, const WzString& name);

    WzRxObjectPtr createObject() const override;
    WzString className() const override;
    WzPseudoConstructor constructorFunction() const override { return m_pfnCreate; }
    void setConstructorFunction(WzPseudoConstructor pfn) override;

private:
    WzString m_name;
};

// DXF and application names, callback, flags and versions.
class WzDxfClassImpl : public WzRxNamedClassImpl
{
public:
    WzDxfClassImpl(WzRxModule* pModule, WzRxClass* pParent, WzPseudoConstructor pfn, const WzString& name,
                   const WzString& dxfName, const WzString& appName, WzRxExtraCallback pfnExtra,
                   std::uint32_t proxyFlags, std::uint32_t customFlags, std::uint16_t maintVersion,
                   std::uint16_t dwgVersion);

    WzString applicationName() const override;
    WzRxExtraCallback extraCallback() const override { return m_pfnExtra; }
    WzString dxfClassName() const override;
    int dwgVersion(int* pMaintVersion = nullptr) const override;
    std::uint32_t proxyFlags() const override { return m_proxyFlags; }
    std::uint32_t customFlags() const override { return m_customFlags; }

private:
    WzString m_dxfName;
    WzString m_appName;
    WzRxExtraCallback m_pfnExtra;
    std::uint32_t m_proxyFlags;
    std::uint32_t m_customFlags;
    std::uint16_t m_maintVersion;
    std::uint16_t m_dwgVersion;
};
