// Runtime objects, class descriptors, registration and the protocol query.

#include <gtest/gtest.h>

#include "runtime/RxTestClasses.h"
#include "runtime/objects/WzRxClassBases.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/objects/WzRxOverrule.h"

namespace
{
// A protocol object to attach as an extension.
class RxExt : public WzRxObject
{
public:
    // The counter runs on across tests in the process, so a test compares it with a value taken
    // beforehand and not with zero.
    ~RxExt() override { ++s_destroyed; }
    static int s_destroyed;
};
int RxExt::s_destroyed = 0;

// The returned pointer is the only reference to the extension. Its count is therefore 1 until a
// descriptor attaches it, which makes 2.
WzRxObjectPtr newExt()
{
    return WzRxObjectImpl<RxExt, WzRxObject>::createObject();
}

using RxObjectTest = RxRuntimeFixture;

TEST_F(RxObjectTest, CountStartsAtOneAndTheObjectGoesWhenTheLastReferenceDoes)
{
    const int before = RxBase::s_destroyed;
    // The creator owns the first reference, so the raw pointer needs one release more than it gets
    // addReference calls: the count goes 1, 2, 1, and the last release destroys the object.
    RxBase* p = new WzRxObjectImpl<RxBase>();
    EXPECT_EQ(p->referenceCount(), 1u);
    p->addReference();
    EXPECT_EQ(p->referenceCount(), 2u);
    p->releaseReference();
    EXPECT_EQ(RxBase::s_destroyed, before);
    EXPECT_EQ(p->referenceCount(), 1u);
    p->releaseReference();
    EXPECT_EQ(RxBase::s_destroyed, before + 1);
}

TEST_F(RxObjectTest, StaticObjectsIgnoreCounting)
{
    WzStaticRxObject<RxBase> obj;
    obj.addReference();
    obj.releaseReference();
    // One release more than was added would destroy a counted object. This one lives on the stack,
    // so its count has to stay at 1.
    obj.releaseReference();
    EXPECT_EQ(obj.referenceCount(), 1u);
}

TEST_F(RxObjectTest, RootBehaviour)
{
    WzRxClass* pRoot = WzRxObject::desc();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pRoot->className(), u"WzRxObject");
    EXPECT_EQ(pRoot->parentClass(), nullptr);
    EXPECT_EQ(pRoot->owningModule(), nullptr);
    EXPECT_TRUE(pRoot->isDerivedFrom(pRoot));
    EXPECT_EQ(pRoot->overrules(0), nullptr);
    // The root descriptor is never entered in the class dictionary.
    EXPECT_FALSE(m_pClassDict->has(u"WzRxObject"));

    WzRxObjectPtr a = createInstance<RxBase>();
    WzRxObjectPtr b = createInstance<RxBase>();
    EXPECT_EQ(a->compareOrder(b.get()), 2);
    // Sameness is identity: a and b have the same class but are two objects, so isSameAs tells
    // them apart.
    EXPECT_TRUE(a->isSameAs(a.get()));
    EXPECT_FALSE(a->isSameAs(b.get()));
    // A class that does not copy contents says so.
    WzRxObjectPtr ext = newExt();
    try
    {
        ext->copyContentsFrom(a.get());
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotApplicable);
    }
}

TEST_F(RxObjectTest, DescriptorAnswersItsRegistrationValues)
{
    WzRxClass* pClass = RxDerived::desc();
    ASSERT_NE(pClass, nullptr);
    // Starts at a value the class does not have, so the 3 below proves that dwgVersion wrote
    // through the pointer.
    int maint = -1;
    EXPECT_EQ(pClass->className(), u"RxDerived");
    EXPECT_EQ(pClass->dwgVersion(&maint), 27);
    EXPECT_EQ(maint, 3);
    EXPECT_EQ(pClass->proxyFlags(), 1153u);
    EXPECT_EQ(pClass->customFlags(), 384u);
    EXPECT_EQ(pClass->dxfClassName(), u"RXDERIVED");
    EXPECT_EQ(pClass->applicationName(), u"TestApp");
    EXPECT_EQ(pClass->extraCallback(), nullptr);
    EXPECT_EQ(pClass->parentClass(), RxBase::desc());
    // A descriptor is a runtime object too, and its own class is WzRxClass.
    EXPECT_EQ(pClass->dynamicClass(), WzRxClass::desc());

    EXPECT_TRUE(pClass->isDerivedFrom(pClass));
    EXPECT_TRUE(pClass->isDerivedFrom(RxBase::desc()));
    EXPECT_TRUE(pClass->isDerivedFrom(WzRxObject::desc()));
    EXPECT_FALSE(RxBase::desc()->isDerivedFrom(pClass));
    EXPECT_FALSE(pClass->isDerivedFrom(nullptr));

    // The root keeps no creation function slot; a named descriptor does.
    EXPECT_THROW(WzRxObject::desc()->setConstructorFunction(nullptr), WzError);
    WzPseudoConstructor pfn = RxOther::desc()->constructorFunction();
    EXPECT_EQ(pfn, nullptr);
    // The function makes an RxBase although it sits on RxOther. createObject on the descriptor
    // hands the result back without comparing classes; it is createInstance that rejects such a
    // mismatch.
    RxOther::desc()->setConstructorFunction(&rxCreateCounted<RxBase>);
    EXPECT_TRUE(RxOther::desc()->createObject());
    RxOther::desc()->setConstructorFunction(nullptr);
    EXPECT_FALSE(RxOther::desc()->createObject());
}

TEST_F(RxObjectTest, QueryForOwnClassReturnsTheObjectWithAReferenceAdded)
{
    WzSmartPtr<RxDerived> p = createInstance<RxDerived>();
    ASSERT_EQ(p->referenceCount(), 1u);
    // The object's own class, its parent and the root all answer with the same object.
    for (const WzRxClass* pClass : {RxDerived::desc(), RxBase::desc(), WzRxObject::desc()})
    {
        WzRxObject* q = p->queryProtocol(pClass);
        EXPECT_EQ(q, static_cast<WzRxObject*>(p.get()));
        EXPECT_EQ(p->referenceCount(), 2u);
        // queryProtocol returns a raw pointer that carries a reference. Without this release the
        // count would be 3 in the second pass instead of 2.
        q->releaseReference();
    }
    // A failed query returns null and adds no reference, so there is nothing to release here.
    EXPECT_EQ(p->queryProtocol(RxOther::desc()), nullptr);
    EXPECT_EQ(p->queryProtocol(nullptr), nullptr);
}

TEST_F(RxObjectTest, ExtensionsServeSubclassesAndTheMostDerivedLevelWins)
{
    WzRxObjectPtr onBase = newExt();
    WzRxObjectPtr onDerived = newExt();
    WzRxObjectPtr forBase = newExt();
    // The call returns the extension it replaces, so an empty result means there was none for this
    // protocol before.
    EXPECT_FALSE(RxBase::desc()->addProtocolExtension(RxOther::desc(), onBase.get()));
    WzSmartPtr<RxBase> base = createInstance<RxBase>();
    WzSmartPtr<RxDerived> derived = createInstance<RxDerived>();

    struct Case
    {
        const char* what;
        WzRxObject* pObject;
        const WzRxClass* pProtocol;
        WzRxObject* pExpected;
    };
    // kWzAttach takes over the reference that the query added instead of adding another, and the
    // pointer gives it back when the lambda returns. The count checks at the end of the test
    // depend on this balance.
    auto check = [](const Case& c)
    {
        WzRxObjectPtr got(c.pObject->queryProtocol(c.pProtocol), kWzAttach);
        EXPECT_EQ(got.get(), c.pExpected) << c.what;
    };
    check({"base's extension on the base", base.get(), RxOther::desc(), onBase.get()});
    // RxDerived has no extension of its own yet, so the search moves up to the parent and finds
    // the one on RxBase.
    check({"base's extension reaches the subclass", derived.get(), RxOther::desc(), onBase.get()});

    EXPECT_FALSE(RxDerived::desc()->addProtocolExtension(RxOther::desc(), onDerived.get()));
    // An extension for one of the object's own base classes, on its own level,
    // wins over the object itself.
    EXPECT_FALSE(RxDerived::desc()->addProtocolExtension(RxBase::desc(), forBase.get()));
    // The search goes level by level from the object's class upwards. Asking the derived object
    // for RxBase meets forBase on the RxDerived level, before the RxBase level is reached where
    // the object itself would answer. Asking it for RxDerived still gives the object.
    const Case afterSubclass[] = {
        {"subclass extension wins", derived.get(), RxOther::desc(), onDerived.get()},
        {"base objects keep the base extension", base.get(), RxOther::desc(), onBase.get()},
        {"own level extension before the base level itself", derived.get(), RxBase::desc(), forBase.get()},
        {"own class still answers with the object", derived.get(), RxDerived::desc(), derived.get()},
    };
    for (const Case& c : afterSubclass) check(c);

    // protocolExtension looks only at the descriptor's own list.
    EXPECT_FALSE(RxDerived::desc()->protocolExtension(RxDerived::desc()));
    // The list on RxBase is unaffected by what was attached to RxDerived for the same protocol.
    EXPECT_EQ(RxBase::desc()->protocolExtension(RxOther::desc()).get(), onBase.get());

    RxDerived::desc()->removeProtocolExtension(RxBase::desc());
    RxDerived::desc()->removeProtocolExtension(RxOther::desc());
    RxBase::desc()->removeProtocolExtension(RxOther::desc());
    // Only the local pointers are left, so neither the descriptors nor the queries kept a
    // reference.
    EXPECT_EQ(onBase->referenceCount(), 1u);
    EXPECT_EQ(onDerived->referenceCount(), 1u);
}

TEST_F(RxObjectTest, AddingAndRemovingExtensionsHandsBackThePreviousOne)
{
    WzRxObjectPtr e1 = newExt();
    WzRxObjectPtr e2 = newExt();
    WzRxClass* pClass = RxBase::desc();
    EXPECT_FALSE(pClass->addProtocolExtension(RxOther::desc(), e1.get()));
    EXPECT_EQ(e1->referenceCount(), 2u);
    // The returned pointer is a temporary that dies with this statement. The node has given up e1
    // as well, so the next line finds only the local reference.
    EXPECT_EQ(pClass->addProtocolExtension(RxOther::desc(), e2.get()).get(), e1.get());
    EXPECT_EQ(e1->referenceCount(), 1u);
    EXPECT_EQ(e2->referenceCount(), 2u);
    // Re-adding the attached extension keeps one reference for the node.
    EXPECT_EQ(pClass->addProtocolExtension(RxOther::desc(), e2.get()).get(), e2.get());
    EXPECT_EQ(e2->referenceCount(), 2u);
    // A null extension removes the node.
    EXPECT_EQ(pClass->addProtocolExtension(RxOther::desc(), nullptr).get(), e2.get());
    EXPECT_EQ(e2->referenceCount(), 1u);
    EXPECT_FALSE(pClass->protocolExtension(RxOther::desc()));
    // Removing an extension that is not there is no error; it returns an empty pointer.
    EXPECT_FALSE(pClass->removeProtocolExtension(RxOther::desc()));
}

TEST_F(RxObjectTest, DescriptorReleasesItsExtensionsWhenDestroyed)
{
    const int before = RxExt::s_destroyed;
    {
        // The inner scope ends the local reference, so the descriptor is the last holder of the
        // extension.
        WzRxObjectPtr ext = newExt();
        RxBase::desc()->addProtocolExtension(RxOther::desc(), ext.get());
    }
    EXPECT_EQ(RxExt::s_destroyed, before);
    // A registered child keeps its parent's descriptor (and what it holds)
    // after the parent is unregistered; the last child frees it.
    RxBase::rxUninit();
    // RxDerived still refers to its parent's descriptor, so the extension outlives the
    // unregistering of RxBase.
    EXPECT_EQ(RxExt::s_destroyed, before);
    RxDerived::rxUninit();
    EXPECT_EQ(RxExt::s_destroyed, before + 1);
}

TEST_F(RxObjectTest, StrictQueryErrors)
{
    WzSmartPtr<RxBase> p = createInstance<RxBase>();
    try
    {
        // A null protocol is reported as invalid input and not as a failed cast, which is the next
        // case.
        p->queryProtocolOrThrow(nullptr);
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
    try
    {
        p->queryProtocolOrThrow(RxOther::desc());
        FAIL();
    }
    catch (const WzError_NotThatKindOfClass& e)
    {
        EXPECT_EQ(e.code(), eNotThatKindOfClass);
        EXPECT_EQ(e.description(), u"Object of class RxBase can't be cast to RxOther.");
    }
    // Neither of the two failed queries left a reference behind.
    EXPECT_EQ(p->referenceCount(), 1u);
    // On success the strict query also returns a reference that the caller owns, so it is attached
    // and not counted again.
    WzRxObjectPtr self(p->queryProtocolOrThrow(RxBase::desc()), kWzAttach);
    EXPECT_EQ(self.get(), static_cast<WzRxObject*>(p.get()));
}

TEST_F(RxObjectTest, RegisteringTwiceAndRemovingTwiceFail)
{
    WzRxClass* pFirst = RxOther::desc();
    try
    {
        RxOther::rxInit();
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eExtendedError);
    }
    // The refused second registration must leave both the class's own pointer and the dictionary
    // entry on the first descriptor.
    EXPECT_EQ(RxOther::desc(), pFirst);
    EXPECT_EQ(m_pClassDict->getAt(u"RxOther").get(), pFirst);

    // Unregistering clears desc() and takes the entry out of the dictionary. A second call then
    // has no descriptor to work on and throws.
    RxOther::rxUninit();
    EXPECT_EQ(RxOther::desc(), nullptr);
    EXPECT_FALSE(m_pClassDict->has(u"RxOther"));
    try
    {
        RxOther::rxUninit();
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }
}

TEST_F(RxObjectTest, ClassDictionaryIgnoresCaseAndLaterClassesReplaceEarlierOnes)
{
    WzRxClass* pUpper = newRxClass(u"CASECLASS", WzRxObject::desc());
    EXPECT_EQ(m_pClassDict->getAt(u"caseclass").get(), pUpper);
    // The two names differ only in case and so share one dictionary key. The new class takes over
    // the entry, and pUpper falls from two references, caller and dictionary, to the caller's one.
    WzRxClass* pLower = newRxClass(u"caseClass", WzRxObject::desc());
    EXPECT_EQ(m_pClassDict->getAt(u"CaseClass").get(), pLower);
    EXPECT_EQ(pUpper->referenceCount(), 1u);  // the dictionary let it go

    // Removing the replaced class leaves the newer entry alone.
    deleteRxClass(pUpper);
    // Removal has to compare the descriptor and not just the name: both classes answer to this
    // key, and going by name alone would have thrown out pLower.
    EXPECT_EQ(m_pClassDict->getAt(u"CASECLASS").get(), pLower);
    deleteRxClass(pLower);
    EXPECT_FALSE(m_pClassDict->has(u"caseclass"));
    // Null is accepted and ignored.
    deleteRxClass(nullptr);
}

TEST_F(RxObjectTest, ClassesMadeBeforeTheDictionaryStayOutOfIt)
{
    EXPECT_FALSE(m_pClassDict->has(u"WzRxDictionary"));
    EXPECT_FALSE(m_pClassDict->has(u"WzRxClass"));
    EXPECT_TRUE(m_pClassDict->has(u"rxbase"));
}

TEST_F(RxObjectTest, CreateObjectOfClass)
{
    struct Case
    {
        const char16_t* name;
        bool created;
    };
    // RXDERIVED is found because lookup ignores case. RxOther is registered but has no creation
    // function, while the last two names are not in the dictionary. All three failures give an
    // empty pointer instead of an exception.
    const Case cases[] = {
        {u"RxBase", true}, {u"RXDERIVED", true}, {u"RxOther", false}, {u"NoSuchClass", false}, {u"", false}};
    for (const Case& c : cases)
    {
        WzRxObjectPtr p = createObjectOfClass(c.name);
        EXPECT_EQ(static_cast<bool>(p), c.created) << WzString(c.name).ansiChars();
        if (p) { EXPECT_EQ(p->referenceCount(), 1u); }
    }
    WzRxObjectPtr p = createObjectOfClass(u"rxderived");
    ASSERT_TRUE(p);
    // The object gets the class that was looked up, whatever case the name was written in.
    EXPECT_EQ(p->dynamicClass(), RxDerived::desc());
}

TEST_F(RxObjectTest, CloneCreatesTheSameClassAndCopiesContents)
{
    WzSmartPtr<RxDerived> p = createInstance<RxDerived>();
    p->m_value = 42;
    // The clone is made from the object's dynamic class, so even through a base pointer an
    // RxDerived would give an RxDerived.
    WzRxObjectPtr clone = p->cloneObject();
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), static_cast<WzRxObject*>(p.get()));
    EXPECT_EQ(clone->dynamicClass(), RxDerived::desc());
    // The pointer from checkedCast is a temporary that is gone after this statement, so the count
    // checked next is the clone's own.
    EXPECT_EQ(checkedCast<RxDerived>(clone.get())->m_value, 42);
    EXPECT_EQ(clone->referenceCount(), 1u);
}

// A module that only counts.
class CountingModule : public WzRxModule
{
public:
    bool isLibraryModule() const override { return false; }
    void deleteModule() override {}
    void initApp() override {}
    void uninitApp() override {}
    WzString moduleName() const override { return WzString(u"m"); }
};

TEST_F(RxObjectTest, ClassesOfAModuleHoldTheirParentAndItsModule)
{
    // Raw pointers that own the first reference of each module; the two releases at the end of the
    // test give them back.
    WzRxObjectImpl<CountingModule>* pParentModule = new WzRxObjectImpl<CountingModule>();
    WzRxObjectImpl<CountingModule>* pModule = new WzRxObjectImpl<CountingModule>();

    // A new class belongs to whichever module is current when it is made, so the module has to be
    // switched before newRxClass is called.
    setCurrentModule(pParentModule);
    WzRxClass* pParent = newRxClass(u"ModParent", WzRxObject::desc());
    setCurrentModule(pModule);
    WzRxClass* pChild = newRxClass(u"ModChild", pParent);
    WzRxClass* pSibling = newRxClass(u"ModSibling", pChild);  // same module as its parent
    setCurrentModule(nullptr);

    EXPECT_EQ(pChild->owningModule(), pModule);
    // A class holds its parent's module only if that differs from its own. ModChild and ModParent
    // have different modules, so pParentModule goes from 1 to 2, while ModSibling adds nothing to
    // pModule.
    EXPECT_EQ(pParentModule->referenceCount(), 2u);  // held by ModChild only
    EXPECT_EQ(pModule->referenceCount(), 1u);        // ModSibling shares its parent's module
    EXPECT_EQ(pParent->referenceCount(), 3u);        // caller, dictionary, ModChild
    EXPECT_EQ(pChild->referenceCount(), 3u);         // caller, dictionary, ModSibling

    // Children go before their parents. Deleting ModChild gives up its parent and the parent's
    // module together: pParent falls from 3 to 2 and pParentModule from 2 to 1.
    deleteRxClass(pSibling);
    deleteRxClass(pChild);
    EXPECT_EQ(pParentModule->referenceCount(), 1u);
    EXPECT_EQ(pParent->referenceCount(), 2u);
    deleteRxClass(pParent);
    pParentModule->releaseReference();
    pModule->releaseReference();
}

class TestOverrule : public WzRxOverrule
{
public:
    bool isApplicable(const WzRxObject*) const override { return true; }
};

TEST_F(RxObjectTest, OverruleListsPerKind)
{
    EXPECT_FALSE(WzRxOverrule::isOverruling());
    WzStaticRxObject<TestOverrule> a, b;
    WzRxClass* pClass = RxBase::desc();
    EXPECT_TRUE(pClass->addOverrule(0, &a));
    EXPECT_TRUE(pClass->addOverrule(0, &b));
    // An overrule can be in the list of one kind only once, so the repeat is refused.
    // kOverruleKinds is itself out of range and is refused too, but the same overrule may also
    // join the list of another kind, as with kind 9 below.
    EXPECT_FALSE(pClass->addOverrule(0, &a));
    EXPECT_FALSE(pClass->addOverrule(WzRxClass::kOverruleKinds, &a));
    EXPECT_TRUE(pClass->addOverrule(9, &a));
    ASSERT_NE(pClass->overrules(0), nullptr);
    EXPECT_EQ(pClass->overrules(0)->m_pOverrule, &a);
    // New overrules go to the end of the list, so they stay in the order in which they were added.
    EXPECT_EQ(pClass->overrules(0)->m_pNext->m_pOverrule, &b);
    EXPECT_EQ(pClass->overrules(1), nullptr);
    EXPECT_TRUE(pClass->removeOverrule(0, &a));
    // The first removal unlinked the head and made b the new one; a second finds no node for a and
    // reports false.
    EXPECT_FALSE(pClass->removeOverrule(0, &a));
    EXPECT_EQ(pClass->overrules(0)->m_pOverrule, &b);
    // Nodes left in the lists are freed with the descriptor (checked by the
    // leak detector when the fixture removes the class).
}

} // namespace
