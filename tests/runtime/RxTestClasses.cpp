/*
 * Defines the runtime test classes and the fixture that raises and lowers the class system around
 * each test. SetUp registers the kernel classes, builds the dictionaries, installs them as globals
 * and registers the test classes last, base before derived. TearDown goes the opposite way, so a
 * base class outlives the classes derived from it.
 */
#include "RxTestClasses.h"

#include "runtime/objects/WzRxModule.h"

int RxBase::s_destroyed = 0;

void RxBase::copyContentsFrom(const WzRxObject* pSource)
{
    m_value = checkedCast<RxBase>(pSource)->m_value;
}

WZ_RX_DEFINE_MEMBERS_CONS(RxBase, WzRxObject, &rxCreateCounted<RxBase>)
WZ_RX_DEFINE_MEMBERS_FULL(RxDerived, RxBase, u"RxDerived", &rxCreateCounted<RxDerived>, 27, 3, 1153,
                          u"RXDERIVED", u"TestApp", 384)
WZ_RX_DEFINE_MEMBERS(RxOther, WzRxObject)

void RxRuntimeFixture::SetUp()
{
    // Kernel classes first, before any class dictionary exists.
    WzRxClass::rxInit();
    WzRxDictionary::rxInit();
    m_pRegistry = newCaseInsensitiveDictionary();
    m_pClassDict = newCaseInsensitiveDictionary();
    m_pRegistry->putAt(u"ClassDictionary", m_pClassDict.get());
    m_pRegistry->putAt(u"ServiceDictionary", newCaseInsensitiveDictionary().get());
    rxSetSystemRegistry(m_pRegistry.get());
    rxSetClassDictionaryPointer(m_pClassDict.get());
    RxBase::rxInit();
    RxDerived::rxInit();
    RxOther::rxInit();
}

void RxRuntimeFixture::TearDown()
{
    // Classes of a test may already be gone; the kernel ones must not be.
    for (auto uninit : {&RxOther::rxUninit, &RxDerived::rxUninit, &RxBase::rxUninit})
    {
        // Each class has its own try, so one that throws stops neither the others nor the kernel
        // teardown below.
        try
        {
            uninit();
        }
        catch (const WzError&)
        {
        }
    }
    // The globals let go of the dictionaries before the fixture's own pointers do.
    rxSetClassDictionaryPointer(nullptr);
    rxSetSystemRegistry(nullptr);
    m_pClassDict = nullptr;
    m_pRegistry = nullptr;
    WzRxDictionary::rxUninit();
    WzRxClass::rxUninit();
}
