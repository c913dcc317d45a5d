// Classes built as one block of interface and implementation: creation,
// class queries, creation through the class descriptor, a failing
// implementation constructor, life in a database; the modeler's classes.

#include "database/ObjectModelFixture.h"

#include "database/blockref/WzDbFrame.h"
#include "database/blockref/WzDbOleFrame.h"
#include "database/curves/WzDbVertex.h"
#include "database/meshes/WzDbMeshesImpl.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/blockref/WzDbOle2Frame.h"
#include "database/entities/WzDbEntityClasses.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/leaders/WzDbFcf.h"
#include "database/leaders/WzDbLeader.h"
#include "database/leaders/WzDbMline.h"
#include "database/leaders/WzDbMlineImpl.h"
#include "database/mtext/WzDbMTextImpl.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbObjectClassesImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace
{
// An implementation whose constructor fails on request, and an interface that
// counts its instances.
struct FailingImpl : WzDbObjectImpl
{
    // The throw comes before the count is raised. C++ runs no destructor for an object whose
    // constructor threw, so s_alive stays balanced on both paths.
    FailingImpl()
    {
        if (s_fail) throw WzError(eInvalidInput);
        ++s_alive;
    }
    ~FailingImpl() override { --s_alive; }
    static bool s_fail;
    static int s_alive;
};
// The static members are only declared inside the struct; these lines give them storage. The flag
// is shared by all instances, so a test that sets it has to clear it again.
bool FailingImpl::s_fail = false;
int FailingImpl::s_alive = 0;

// Counts its instances apart from those of the implementation, so a test can see that both halves
// of the block are built and destroyed together.
class CountedInterface : public WzDbObject
{
public:
    explicit CountedInterface(FailingImpl* pImpl) : WzDbObject(pImpl) { ++s_alive; }
    ~CountedInterface() override { --s_alive; }
    // The cast is unchecked and holds because the constructor accepts no other kind of
    // implementation.
    FailingImpl* impl() const { return static_cast<FailingImpl*>(m_pImpl); }
    static int s_alive;
};
int CountedInterface::s_alive = 0;

// Registers the symbol table and object classes once for the whole suite. The tests share that
// registration, so one that unregisters a class must put it back before it ends.
class ClassDescriptorTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        // The two parent classes come before the classes derived from them, and the teardown
        // removes them last. Within classes() the order is free, as no class listed there is the
        // parent of another.
        WzDbSymbolTableRecord::rxInit();
        WzDbSymbolTable::rxInit();
        for (const auto& c : classes()) c.init();
    }
    static void TearDownTestSuite()
    {
        for (const auto& c : classes()) c.uninit();
        WzDbSymbolTable::rxUninit();
        WzDbSymbolTableRecord::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // The rows hold functions and not their results: desc() is null while a class is unregistered,
    // so a descriptor read when the table is built could be out of date by the time it is used.
    struct Class
    {
        const char* name;
        WzRxClass* (*desc)();
        void (*init)();
        void (*uninit)();
        WzRxObjectPtr (*create)();
        WzRxClass* (*parent)();
    };
// #C turns the class name into the text that a failed check prints. The macro is undefined after
// the table, and the entity fixture defines its own.
#define WZ_CLASS_ROW(C, P) {#C, &C::desc, &C::rxInit, &C::rxUninit, &C::pseudoConstructor, &P::desc}
    static std::vector<Class> classes()
    {
        return {
            WZ_CLASS_ROW(WzDbLayerTable, WzDbSymbolTable),
            WZ_CLASS_ROW(WzDbLinetypeTable, WzDbSymbolTable),
            WZ_CLASS_ROW(WzDbLayerTableRecord, WzDbSymbolTableRecord),
            WZ_CLASS_ROW(WzDbLinetypeTableRecord, WzDbSymbolTableRecord),
            WZ_CLASS_ROW(WzDbGroup, WzDbObject),
            WZ_CLASS_ROW(WzDbLongTransaction, WzDbObject),
            WZ_CLASS_ROW(WzDbMlineStyle, WzDbObject),
        };
    }
#undef WZ_CLASS_ROW
};

TEST_F(ClassDescriptorTest, NewObjectsAreOneBlockOpenForWriteAndAnswerTheirClassQueries)
{
    for (const Class& c : classes())
    {
        WzRxObjectPtr pRx = c.create();
        ASSERT_TRUE(pRx) << c.name;
        // queryProtocol() returns a pointer with a reference added for the caller. It is released
        // two lines below, and the count of 1 then shows that the object is held by pRx alone.
        auto* pObject = static_cast<WzDbObject*>(pRx->queryProtocol(WzDbObject::desc()));
        ASSERT_TRUE(pObject) << c.name;
        pObject->releaseReference();
        EXPECT_EQ(pRx->referenceCount(), 1u) << c.name;
        // A new object can be written to before it belongs to a database, and its id is still null
        // at that point.
        EXPECT_TRUE(pObject->isWriteEnabled() && pObject->isNewlyCreated() && pObject->isModified()) << c.name;
        EXPECT_EQ(pObject->objectId(), WzDbObjectId()) << c.name;
        EXPECT_EQ(pRx->dynamicClass(), c.desc()) << c.name;
        EXPECT_EQ(c.desc()->parentClass(), c.parent()) << c.name;

        // The object answers for its own class and its parents' with itself.
        for (const WzRxClass* pAsked : {c.desc(), c.parent(), WzDbObject::desc()})
        {
            // The same pointer must come back for the class, its parent and WzDbObject, which
            // means that the interface is the object itself and no helper. Where the parent is
            // WzDbObject, it is simply asked twice.
            WzRxObject* pAnswer = pRx->queryProtocol(pAsked);
            EXPECT_EQ(pAnswer, pRx.get()) << c.name;
            // Each answer carries its own reference. Left unreleased, they would raise the count
            // that is checked after the loop above 1.
            if (pAnswer) pAnswer->releaseReference();
        }
        // A class outside the object's line of parents gives null, and no reference is added that
        // would have to be released.
        EXPECT_EQ(pRx->queryProtocol(TestObject::desc()), nullptr) << c.name;
        EXPECT_EQ(pRx->referenceCount(), 1u) << c.name;
    }
}

TEST_F(ClassDescriptorTest, DescriptorsExistOnlyWhileRegistered)
{
    // The suite registered this class, so the test begins by taking it away. A second removal, and
    // creation while it is gone, both report eNotInitializedYet.
    WzDbGroup::rxUninit();
    EXPECT_EQ(WzDbGroup::desc(), nullptr);
    EXPECT_EQ(thrownCode([] { WzDbGroup::rxUninit(); }), eNotInitializedYet);
    EXPECT_EQ(thrownCode([] { createInstance<WzDbGroup>(); }), eNotInitializedYet);
    // Needed for more than the checks below: the suite's teardown unregisters this class again and
    // would throw if it were still missing.
    WzDbGroup::rxInit();
    // Registering twice is an error and not a silent repeat, so init and uninit calls have to come
    // in pairs.
    EXPECT_EQ(thrownCode([] { WzDbGroup::rxInit(); }), eExtendedError);
    WzSmartPtr<WzDbGroup> p = createInstance<WzDbGroup>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->numEntityIds(), 0u);
}

TEST_F(ClassDescriptorTest, ModelerClassesAreRegisteredWithoutCreation)
{
    struct Modeler
    {
        const char16_t* name;
        WzRxClass* (*desc)();
        void (*init)();
        void (*uninit)();
    };
    const Modeler rows[] = {
        {u"WzModelerGeometry", &WzModelerGeometry::desc, &WzModelerGeometry::rxInit, &WzModelerGeometry::rxUninit},
        {u"WzModelerGeometryCreator", &WzModelerGeometryCreator::desc, &WzModelerGeometryCreator::rxInit,
         &WzModelerGeometryCreator::rxUninit},
        {u"WzModelerGeometryCreatorPE", &WzModelerGeometryCreatorPE::desc, &WzModelerGeometryCreatorPE::rxInit,
         &WzModelerGeometryCreatorPE::rxUninit},
    };
    for (const Modeler& m : rows)
    {
        // The fixture does not register these classes, so each row starts from nothing and goes
        // through the whole cycle of init and uninit.
        EXPECT_EQ(m.desc(), nullptr);
        EXPECT_EQ(thrownCode(m.uninit), eNotInitializedYet);
        m.init();
        ASSERT_TRUE(m.desc());
        EXPECT_EQ(m.desc()->className(), WzString(m.name));
        EXPECT_EQ(m.desc()->parentClass(), WzRxObject::desc());
        // These classes are registered without a creation function, so the descriptor answers with
        // a null pointer and does not throw.
        EXPECT_FALSE(m.desc()->createObject());
        EXPECT_TRUE(m.desc()->dxfClassName().isEmpty() && m.desc()->applicationName().isEmpty());
        EXPECT_EQ(m.desc()->dwgVersion(), 0);
        EXPECT_EQ(thrownCode(m.init), eExtendedError);
        // Each row cleans up after itself, which leaves the descriptor null again for whatever
        // runs next.
        m.uninit();
        EXPECT_EQ(m.desc(), nullptr);
    }
}

TEST_F(ClassDescriptorTest, FailingImplementationConstructorLeavesNothingBehind)
{
    FailingImpl::s_fail = true;
    // The exception has to pass through the creation function with its code unchanged, while the
    // parts already built are taken down.
    EXPECT_EQ(thrownCode([] { wzCreateObjectWithImpl<CountedInterface, FailingImpl>(); }), eInvalidInput);
    // Cleared at once, since the creation further down uses the same implementation class and has
    // to succeed.
    FailingImpl::s_fail = false;
    // Both counts must be back at 0: an interface part already built when the implementation
    // failed would otherwise still be counted here.
    EXPECT_EQ(CountedInterface::s_alive, 0);
    EXPECT_EQ(FailingImpl::s_alive, 0);

    // The last release destroys the record once, inside the block.
    {
        WzSmartPtr<CountedInterface> p = wzCreateObjectWithImpl<CountedInterface, FailingImpl>();
        EXPECT_EQ(CountedInterface::s_alive, 1);
        EXPECT_EQ(FailingImpl::s_alive, 1);
        // The record lies in the same block, right after the interface part.
        const auto* pBlockStart = reinterpret_cast<const char*>(p.get());
        // Both addresses are compared as bytes. The record must start after the interface and
        // before the end of the combined type; a record allocated separately would normally lie
        // outside that range.
        const auto* pRecord = reinterpret_cast<const char*>(p->impl());
        EXPECT_GT(pRecord, pBlockStart);
        EXPECT_LT(pRecord, pBlockStart + sizeof(WzObjectWithImpl<CountedInterface, FailingImpl>));
    }
    // A count of 0 means one destruction for one construction; a record destroyed twice would show
    // as -1.
    EXPECT_EQ(CountedInterface::s_alive, 0);
    EXPECT_EQ(FailingImpl::s_alive, 0);
}

TEST_F(ClassDescriptorTest, OneBlockObjectsLiveAndDieInADatabase)
{
    WzDbObjectId kept, erased;
    {
        WzSmartPtr<WzDbLayerTable> pTable = WzDbLayerTable::createObject();
        // The ids are kept and the smart pointers end with the block, so the objects live on
        // through the database alone and are opened afresh below.
        kept = m_pDb->addObject(pTable.get());
        WzSmartPtr<WzDbLongTransaction> pWork = WzDbLongTransaction::createObject();
        erased = m_pDb->addObject(pWork.get());
    }
    {
        WzDbObjectPtr p = kept.openOrThrow();
        EXPECT_EQ(tryCast<WzDbSymbolTable>(p.get())->tableName(), u"LAYER");
    }
    {
        // Erased without undo, the object leaves the database and goes with
        // the last reference.
        WzDbObjectPtr p = erased.openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(p->erase(), eOk);
        // The database has let go of its reference, and p holds the last one. When p goes out of
        // scope, the object is destroyed.
        EXPECT_EQ(p->referenceCount(), 1u);
    }
    WzDbObjectPtr pGone;
    // Even a request that admits erased objects fails: the id is still known, but there is no
    // object behind it any more.
    EXPECT_EQ(erased.openObject(pGone, WzDb::kForRead, true), eObjectWasPermanentlyErased);
}

TEST_F(ClassDescriptorTest, ImplementationDefaults)
{
    WzSmartPtr<WzDbLinetypeTable> pLinetypes = WzDbLinetypeTable::createObject();
    EXPECT_EQ(pLinetypes->tableName(), u"LTYPE");
    EXPECT_TRUE(pLinetypes->byLayerId().isNull() && pLinetypes->byBlockId().isNull());
    EXPECT_EQ(WzDbLayerTable::createObject()->tableName(), u"LAYER");

    // Marking the index unsorted takes over the caller's reference.
    WzSmartPtr<WzDbLayerTable> pLayers = WzDbLayerTable::createObject();
    // The sorted flag is not read through the table's interface here but from its implementation
    // record. That pointer is valid only as long as pLayers keeps the table alive.
    const auto* pLayersImpl = static_cast<const WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pLayers.get()));
    EXPECT_TRUE(pLayersImpl->isSorted());
    // markIndexUnsorted() gives up one reference of its caller. The extra one is there for it to
    // take: 1 + 1 - 1 leaves the 1 checked below. Without this line the call would use up the
    // reference that pLayers counts on.
    pLayers->addReference();
    WzDbSymbolTable::markIndexUnsorted(pLayers.get());
    EXPECT_FALSE(pLayersImpl->isSorted());
    EXPECT_EQ(pLayers->referenceCount(), 1u);

    WzSmartPtr<WzDbLongTransaction> pWork = WzDbLongTransaction::createObject();
    EXPECT_EQ(pWork->numMappedIds(), 0u);
    EXPECT_EQ(pWork->numWorkSetIds(), 0u);
    EXPECT_EQ(WzDbObjectImpl::getImpl(pWork.get())->flags(), std::uint32_t(WzDbObjectImpl::kInitialFlags));
}

// The entity classes with the intermediate classes they rest on.
class EntityClassTest : public ObjectModelTest
{
protected:
    using Fn = void (*)();
    // The order matters: a base class stands before the classes derived from it, WzDbEntity before
    // WzDbCurve and WzDbFrame before WzDbOleFrame. The teardown walks the same list backwards.
    static std::vector<std::pair<Fn, Fn>> bases()
    {
        return {{&WzDbEntity::rxInit, &WzDbEntity::rxUninit},       {&WzDbCurve::rxInit, &WzDbCurve::rxUninit},
                {&WzDbDimension::rxInit, &WzDbDimension::rxUninit}, {&WzDbVertex::rxInit, &WzDbVertex::rxUninit},
                {&WzDbFrame::rxInit, &WzDbFrame::rxUninit},         {&WzDbOleFrame::rxInit, &WzDbOleFrame::rxUninit}};
    }
    struct Class
    {
        const char* name;
        WzRxClass* (*desc)();
        void (*init)();
        void (*uninit)();
        WzRxObjectPtr (*create)();
        WzRxClass* (*parent)();
    };
#define WZ_CLASS_ROW(C, P) {#C, &C::desc, &C::rxInit, &C::rxUninit, &C::pseudoConstructor, &P::desc}
    static std::vector<Class> classes()
    {
        return {
            WZ_CLASS_ROW(WzDbFace, WzDbEntity),
            WZ_CLASS_ROW(WzDbFaceRecord, WzDbEntity),
            WZ_CLASS_ROW(WzDbFcf, WzDbEntity),
            WZ_CLASS_ROW(WzDbHatch, WzDbEntity),
            WZ_CLASS_ROW(WzDbLeader, WzDbCurve),
            WZ_CLASS_ROW(WzDbLine, WzDbCurve),
            WZ_CLASS_ROW(WzDbMline, WzDbEntity),
            WZ_CLASS_ROW(WzDbMText, WzDbEntity),
            WZ_CLASS_ROW(WzDbOle2Frame, WzDbOleFrame),
            WZ_CLASS_ROW(WzDbOrdinateDimension, WzDbDimension),
            WZ_CLASS_ROW(WzDbPoint, WzDbEntity),
            WZ_CLASS_ROW(WzDbPolyFaceMesh, WzDbEntity),
            WZ_CLASS_ROW(WzDbPolyFaceMeshVertex, WzDbVertex),
        };
    }
#undef WZ_CLASS_ROW
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        // The intermediate classes must be there before the concrete ones, whose registration and
        // checks use the parent's descriptor.
        for (const auto& b : bases()) b.first();
        for (const auto& c : classes()) c.init();
    }
    static void TearDownTestSuite()
    {
        for (const auto& c : classes()) c.uninit();
        const auto b = bases();
        // Going backwards removes the derived intermediate classes before those they rest on, once
        // the concrete classes are gone.
        for (auto it = b.rbegin(); it != b.rend(); ++it) it->second();
        ObjectModelTest::TearDownTestSuite();
    }

    // Reaches the implementation record of an object to read members directly. Neither cast is
    // checked, so TImpl must be the class's real implementation type, and the result must not
    // outlive the pointer it was taken from.
    template <class TImpl>
    static const TImpl* implOf(const WzRxObjectPtr& p)
    {
        return static_cast<const TImpl*>(WzDbObjectImpl::getImpl(static_cast<WzDbObject*>(p.get())));
    }
};

TEST_F(EntityClassTest, CreationThroughTheDescriptorGivesNewEntitiesOfTheClass)
{
    for (const Class& c : classes())
    {
        // Unlike the first fixture, which calls pseudoConstructor, this goes through the
        // registered descriptor, the way to create an object when only its class is known at run
        // time.
        WzRxObjectPtr pRx = c.desc()->createObject();
        ASSERT_TRUE(pRx) << c.name;
        EXPECT_EQ(pRx->dynamicClass(), c.desc()) << c.name;
        EXPECT_EQ(c.desc()->parentClass(), c.parent()) << c.name;
        // Checked before tryCast() below, because the pointer made there holds a second reference.
        EXPECT_EQ(pRx->referenceCount(), 1u) << c.name;
        const WzSmartPtr<WzDbEntity> pEntity = tryCast<WzDbEntity>(pRx.get());
        ASSERT_TRUE(pEntity) << c.name;
        EXPECT_TRUE(pEntity->isWriteEnabled() && pEntity->isNewlyCreated()) << c.name;
        // Curves answer as curves, and nothing else does.
        EXPECT_EQ(hasProtocol<WzDbCurve>(pRx.get()), c.parent() == WzDbCurve::desc()) << c.name;
        // By the table this is true for WzDbPolyFaceMeshVertex alone, as WzDbCurve is for
        // WzDbLeader and WzDbLine.
        EXPECT_EQ(hasProtocol<WzDbVertex>(pRx.get()), c.parent() == WzDbVertex::desc()) << c.name;
    }
}

TEST_F(EntityClassTest, NewHatchDefaults)
{
    WzSmartPtr<WzDbHatch> p = WzDbHatch::createObject();
    EXPECT_EQ(p->patternScale(), 1.0);
    EXPECT_TRUE(p->associative());
    EXPECT_FALSE(p->isSolidFill());
    EXPECT_FALSE(p->isGradient());
    EXPECT_EQ(p->numLoops(), 0u);
    EXPECT_TRUE(p->patternName().isEmpty());
    EXPECT_EQ(p->patternAngle(), 0.0);
    // The interface calls above cover part of the state; the normal, style and gradient values are
    // read from the implementation record.
    const auto* pImpl = static_cast<const WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p.get()));
    EXPECT_EQ(pImpl->m_normal, WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_EQ(pImpl->m_gradientOneColorMode, 1);
    EXPECT_EQ(pImpl->m_hatchStyle, 0);
    EXPECT_EQ(pImpl->m_patternType, 0);
    EXPECT_TRUE(pImpl->m_seedPoints.isEmpty() && pImpl->m_patternLines.empty() && pImpl->m_gradientColors.isEmpty());

    // A hatch that is not open answers nothing.
    p.release();
    WzDbObjectId id;
    {
        WzSmartPtr<WzDbHatch> q = WzDbHatch::createObject();
        id = m_pDb->addObject(q.get());
    }
    // openOrThrow() returns a temporary smart pointer that ends with this statement and closes the
    // hatch. The raw pointer stays valid because the database still owns the object, but reading
    // through it must now be refused.
    WzDbHatch* pRaw = static_cast<WzDbHatch*>(id.openOrThrow().get());
    EXPECT_EQ(thrownCode([&] { pRaw->patternScale(); }), eNotOpenedForRead);
}

TEST_F(EntityClassTest, ImplementationDefaults)
{
    const WzRxObjectPtr pPoint = WzDbPoint::pseudoConstructor();
    EXPECT_EQ(implOf<WzDbPointImpl>(pPoint)->m_normal, WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_EQ(implOf<WzDbPointImpl>(pPoint)->m_thickness, 0.0);
    // A reference into the point's own record, usable because pPoint keeps the object alive to the
    // end of the test.
    const WzGePoint3d& position = implOf<WzDbPointImpl>(pPoint)->m_position;
    EXPECT_TRUE(position.x == 0.0 && position.y == 0.0 && position.z == 0.0);

    const WzRxObjectPtr pVertex = WzDbPolyFaceMeshVertex::pseudoConstructor();
    EXPECT_EQ(implOf<WzDbPolyFaceMeshVertexImpl>(pVertex)->m_vertexFlags, 192);

    const WzRxObjectPtr pMline = WzDbMline::pseudoConstructor();
    const auto* pMlineImpl = implOf<WzDbMlineImpl>(pMline);
    EXPECT_EQ(pMlineImpl->m_scale, 1.0);
    EXPECT_EQ(pMlineImpl->m_justification, WzDbMlineImpl::kZero);
    EXPECT_EQ(pMlineImpl->m_normal, WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_TRUE(pMlineImpl->m_vertices.isEmpty() && pMlineImpl->m_styleId.isNull());
    // The member starts at DBL_MAX and not at 0, so code reading it in a new mline must expect
    // that value.
    EXPECT_EQ(pMlineImpl->m_cachedValue, DBL_MAX);

    const WzRxObjectPtr pRecord = WzDbFaceRecord::pseudoConstructor();
    for (std::int16_t index : implOf<WzDbFaceRecordImpl>(pRecord)->m_vertexIndices) EXPECT_EQ(index, 0);
    const WzRxObjectPtr pFace = WzDbFace::pseudoConstructor();
    EXPECT_EQ(implOf<WzDbFaceImpl>(pFace)->m_invisibleEdges, 0);
}

// Counts graphics notices only. Like any reactor on the stack, it has to be removed from the line
// before the test ends.
class GraphicsLog : public WzDbObjectReactor
{
public:
    void onModifyGraphics(const WzDbObject*) override { ++m_nGraphics; }
    int m_nGraphics = 0;
};

TEST_F(EntityClassTest, GraphicsChangeFollowsModificationButNotOwnerOrReactorChanges)
{
    WzSmartPtr<WzDbLine> pNew = WzDbLine::createObject();
    // A new entity counts as changed in its graphics from the start. Adding it and releasing the
    // pointer closes it, which clears the flag for the checks that follow.
    EXPECT_TRUE(pNew->isGraphicsChanged());
    const WzDbObjectId id = m_pDb->addObject(pNew.get());
    pNew.release();
    const WzDbObjectId reactorId = addClosed();

    WzStaticRxObject<GraphicsLog> log;
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        EXPECT_FALSE(p->isGraphicsChanged());
        p->addReactor(&log);
        // Owner and reactor changes modify the entity but not its graphics.
        p->setOwnerId(reactorId);
        p->addPersistentReactor(reactorId);
        // Both flags are checked together: the object is modified, yet its graphics are not, so
        // being modified does not by itself mean that a redraw is due.
        EXPECT_TRUE(p->isModified());
        EXPECT_FALSE(p->isGraphicsChanged());
    }
    // Checked after the block, when the line has been closed and its notices have gone out.
    EXPECT_EQ(log.m_nGraphics, 0);
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        // Called without arguments, this marks the graphics changed as well, even though no value
        // of the line is touched.
        p->requireWriteOpen();
        EXPECT_TRUE(p->isGraphicsChanged());
    }
    EXPECT_EQ(log.m_nGraphics, 1);
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
    p->removeReactor(&log);
    // The flag belongs to one opening: set in the block before, it is clear again after the close
    // and reopening.
    EXPECT_FALSE(p->isGraphicsChanged());
}

TEST_F(EntityClassTest, EntitiesLiveAndDieInADatabase)
{
    WzDbObjectId id;
    {
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        id = m_pDb->addObject(pLine.get());
    }
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        // Asked of the object opened from the database, to show that it keeps its place in the
        // class tree once it is stored.
        EXPECT_TRUE(hasProtocol<WzDbCurve>(p.get()));
        ASSERT_EQ(p->erase(), eOk);
    }
    WzDbObjectPtr pGone;
    // As with the table objects, an entity erased without undo is gone for good when its last
    // pointer ends.
    EXPECT_EQ(id.openObject(pGone, WzDb::kForRead, true), eObjectWasPermanentlyErased);
}

} // namespace
