#pragma once
// Class descriptors: every runtime class has one, registered by name while its
// part of the system runs. Declare a class's descriptor with
// WZ_RX_DECLARE_MEMBERS(Class) inside the class and define it with one of the
// WZ_RX_DEFINE_MEMBERS... macros in its .cpp.

#include <cstdint>

#include "runtime/objects/WzRxObject.h"

class WzString;
class WzRxModule;
class WzRxOverrule;

// Creation function of a class: a new object owning one reference, or null.
using WzPseudoConstructor = WzRxObjectPtr (*)();
// Stored at registration; nothing in the system passes one.
using WzRxExtraCallback = void (*)();

// One node of a descriptor's overrule list (the descriptor owns the node, not
// the overrule).
struct WzRxOverruleNode
{
    WzRxOverrule* m_pOverrule;
    WzRxOverruleNode* m_pNext;
};

#define WZ_RX_DECLARE_MEMBERS(ClassName)                                   \
public:                                                                    \
    static WzRxClass* desc();                                              \
    static void rxInit();                                                  \
    static void rxUninit();                                                \
    WzRxClass* dynamicClass() const override;                              \
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;     \
                                                                           \
private:                                                                   \
    static WzRxClass* g_pDesc;                                             \
                                                                           \
public:

// Full form: registered name text, creation function (or nullptr), DWG and
// maintenance versions, proxy flags, DXF and application names (u"" texts)
// and custom flags. ParentName is both the C++ base and the registered parent.
#define WZ_RX_DEFINE_MEMBERS_FULL(ClassName, ParentName, NameText, pfnCreate, DwgVer, MaintVer, ProxyFlags,  \
                                  DxfName, AppName, CustomFlags)                                            \
    WzRxClass* ClassName::g_pDesc = nullptr;                                                                \
    WzRxClass* ClassName::desc() { return g_pDesc; }                                                        \
    WzRxClass* ClassName::dynamicClass() const { return g_pDesc; }                                          \
    void ClassName::rxInit()                                                                                \
    {                                                                                                       \
        rxInitClass(g_pDesc, NameText, ParentName::desc(), pfnCreate, DwgVer, MaintVer, ProxyFlags, DxfName, \
                    AppName, CustomFlags);                                                                  \
    }                                                                                                       \
    void ClassName::rxUninit() { rxUninitClass(g_pDesc); }                                                  \
    WzRxObject* ClassName::queryProtocol(const WzRxClass* pClass) const                                     \
    {                                                                                                       \
        if (WzRxObject* p = rxQueryLevel(this, g_pDesc, pClass)) return p;                                  \
        return ParentName::queryProtocol(pClass);                                                           \
    }

// Kernel form: no creation function, no versions, names or flags.
#define WZ_RX_DEFINE_MEMBERS(ClassName, ParentName) \
    WZ_RX_DEFINE_MEMBERS_FULL(ClassName, ParentName, u"" #ClassName, nullptr, 0, 0, 0, u"", u"", 0)

// Kernel form with a creation function.
#define WZ_RX_DEFINE_MEMBERS_CONS(ClassName, ParentName, pfnCreate) \
    WZ_RX_DEFINE_MEMBERS_FULL(ClassName, ParentName, u"" #ClassName, pfnCreate, 0, 0, 0, u"", u"", 0)

class WzRxClass : public WzRxObject
{
public:
    static constexpr unsigned kOverruleKinds = 10;

    WZ_RX_DECLARE_MEMBERS(WzRxClass)

    // Returns the extension previously attached for pProtocol; a null pExt
    // removes the attachment.
    virtual WzRxObjectPtr addProtocolExtension(const WzRxClass* pProtocol, WzRxObject* pExt) = 0;
    // This descriptor's own extension for pProtocol (no walk to the parents).
    virtual WzRxObjectPtr protocolExtension(const WzRxClass* pProtocol) const = 0;
    virtual WzRxObjectPtr removeProtocolExtension(const WzRxClass* pProtocol) = 0;
    virtual WzRxObjectPtr createObject() const = 0;
    virtual WzString applicationName() const = 0;
    virtual WzRxExtraCallback extraCallback() const = 0;
    virtual WzString dxfClassName() const = 0;
    virtual WzString className() const = 0;
    virtual int dwgVersion(int* pMaintVersion = nullptr) const = 0;
    virtual std::uint32_t proxyFlags() const = 0;
    virtual bool isDerivedFrom(const WzRxClass* pClass) const = 0;
    virtual WzRxClass* parentClass() const = 0;
    virtual WzRxModule* owningModule() const = 0;
    virtual WzPseudoConstructor constructorFunction() const = 0;
    virtual void setConstructorFunction(WzPseudoConstructor pfn) = 0;
    virtual std::uint32_t customFlags() const = 0;

    // Head of the overrule list of a kind (0..9); null when empty or when the
    // descriptor keeps no lists (the root).
    virtual WzRxOverruleNode* overrules(unsigned kind) const = 0;
    // Appends an overrule to the list of its kind; false when kind is out of
    // range, the overrule is null or already listed.
    virtual bool addOverrule(unsigned kind, WzRxOverrule* pOverrule) = 0;
    virtual bool removeOverrule(unsigned kind, WzRxOverrule* pOverrule) = 0;
    // Frees the nodes of all ten lists.
    virtual void clearOverrules() = 0;
};

using WzRxClassPtr = WzSmartPtr<WzRxClass>;

// Registers a class: a new descriptor holding the reference the caller keeps;
// entered in the class dictionary when it exists (replacing a same-named entry).
// A null creation function creates nothing.
WzRxClass* newRxClass(const WzString& className, WzRxClass* pParent, WzPseudoConstructor pfnCreate = nullptr,
                      int dwgVersion = 0, int maintVersion = 0, std::uint32_t proxyFlags = 0,
                      const WzString* pDxfName = nullptr, const WzString* pAppName = nullptr,
                      WzRxExtraCallback pfnExtra = nullptr, std::uint32_t customFlags = 0);
// Undoes newRxClass; null does nothing.
void deleteRxClass(WzRxClass* pClass);

// A new object of the class registered under the name (compared without regard
// to case), or null when there is no such class or it creates nothing.
WzRxObjectPtr createObjectOfClass(const WzString& className);

// Registration bodies behind the macros: rxInit throws 313 when the slot is
// set, rxUninit 255 when it is empty.
void rxInitClass(WzRxClass*& rSlot, const char16_t* className, WzRxClass* pParent, WzPseudoConstructor pfnCreate,
                 int dwgVersion, int maintVersion, std::uint32_t proxyFlags, const char16_t* dxfName,
                 const char16_t* appName, std::uint32_t customFlags);
void rxUninitClass(WzRxClass*& rSlot);
// One level of the protocol query: the object itself when pProtocol is this
// level's descriptor, else this level's extension for it; null otherwise.
WzRxObject* rxQueryLevel(const WzRxObject* pThis, const WzRxClass* pLevel, const WzRxClass* pProtocol);

// The default creation function of a counted class.
template <class TImpl>
WzRxObjectPtr rxCreateCounted()
{
    return WzRxObjectPtr(static_cast<WzRxObject*>(new WzRxObjectImpl<TImpl>()), kWzAttach);
}

