// The modeling operations of the 3D solid, region, body and surface
// entities: each checks the entity's open state, then reaches its operation
// of the implementation (seen by that operation's own argument checks, what
// it gives back and whether it drops the cached graphics); those the body
// provides answer through it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzDbModelingArgs.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/surfaces/WzDbExtrudedSurface.h"
#include "database/surfaces/WzDbPlaneSurface.h"
#include "database/surfaces/WzDbSurface.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/entities/ModelerDrawFixture.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"

namespace modeler_draw_test
{
namespace
{
WzDbModelerGeometryImpl& operationsImplOf(const WzDbEntity* p)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}

// The code an operation throws; 0 when it returns.
WzResult operationThrown(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

// An entity's own operation and the implementation's operation it reaches
// (0: the entity answers 3 itself); the open state it needs: n none, r
// read, w write.
struct EntityOwnOperation
{
    int row;
    char open;
    int place;
};

constexpr EntityOwnOperation kSolidOperations[] = {
    {6, 'w', 9},   {7, 'w', 10},  {9, 'w', 11},  {10, 'w', 12}, {11, 'r', 55}, {12, 'r', 61}, {13, 'r', 62},
    {14, 'r', 63}, {15, 'w', 64}, {16, 'w', 65}, {17, 'w', 66}, {18, 'w', 50}, {19, 'w', 67}, {22, 'w', 14},
    {23, 'w', 15}, {24, 'w', 68}, {26, 'w', 16}, {27, 'w', 17}, {34, 'r', 27}, {35, 'r', 28}, {36, 'w', 42},
    {37, 'w', 43}, {38, 'w', 19}, {39, 'w', 23}, {40, 'w', 20}, {41, 'w', 21}, {42, 'w', 22}, {50, 'w', 35},
    {51, 'n', 0},  {52, 'w', 39}, {57, 'n', 0},
};
constexpr EntityOwnOperation kRegionOperations[] = {{5, 'r', 55}, {7, 'r', 61}, {9, 'r', 27}, {10, 'r', 28}};
constexpr EntityOwnOperation kBodyOperations[] = {{4, 'r', 27}, {5, 'r', 28}};
constexpr EntityOwnOperation kSurfaceOperations[] = {
    {5, 'r', 61},  {6, 'r', 62},  {7, 'r', 55},  {10, 'n', 27}, {11, 'n', 28}, {18, 'w', 12},
    {19, 'r', 40}, {20, 'w', 63}, {21, 'w', 64}, {22, 'n', 0},  {23, 'w', 36}, {30, 'w', 65},
};

// The implementation's operations that change the model: a solid's from 64,
// a surface's from 63.
bool placeModifies(int place, char entity)
{
    const bool shared = (place >= 9 && place <= 12) || (place >= 14 && place <= 17) || (place >= 19 && place <= 23) ||
                        place == 35 || place == 36 || place == 37 || place == 39 || place == 42 || place == 43 ||
                        place == 50;
    return shared || (entity == 's' && place >= 64) || (entity == 'f' && place >= 63);
}

void giveOperationsWire(WzDbModelerGeometryImpl& r)
{
    WzDbModelerWire w;
    w.m_type = WzDbModelerWire::kPolyline;
    w.m_points = {WzGePoint3d(0.25, -1.5, 3.0), WzGePoint3d(-2.0, 0.5, 1.25)};
    r.m_record.m_wires = {w};
    r.m_record.m_isolineCount = 4;
}

// TS1 (a box and a region) read once; the entities made here are added to
// its model space.
class ModelerEntityOperationsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pEngine = new ModelerEngine("2000/TS1.dxf");
        s_pFileEntities = new std::vector<WzDbEntityPtr>(s_pEngine->modelerEntities());
    }
    static void TearDownTestSuite()
    {
        delete s_pFileEntities;
        delete s_pEngine;
        s_pFileEntities = nullptr;
        s_pEngine = nullptr;
    }
    // A new entity of the class holding a box, in the model space; its id.
    template <class T>
    static WzDbObjectId addedWithBox()
    {
        const WzSmartPtr<T> p = createInstance<T>();
        EXPECT_EQ(operationsImplOf(p.get()).createBox(1.5, 0.75, 2.25), eOk);
        WzDbObjectPtr pSpace;
        EXPECT_EQ(s_pEngine->db()->modelSpaceBlockId().openObject(pSpace, WzDb::kForWrite, false), eOk);
        return static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(p.get());
    }
    static ModelerEngine* s_pEngine;
    // The file's own, open for read.
    static std::vector<WzDbEntityPtr>* s_pFileEntities;
};
ModelerEngine* ModelerEntityOperationsTest::s_pEngine = nullptr;
std::vector<WzDbEntityPtr>* ModelerEntityOperationsTest::s_pFileEntities = nullptr;

// Every own operation of each entity that reaches one the modeler lacks:
// closed, the ones needing an open state throw 61 or 62; open for read,
// the writing ones throw 62; open for write each answers 3, drops the
// cached wires when its operation modifies, counts nothing and keeps the
// model; its operation's own checks and outputs show which it reached.
// Places of no such operation answer 5 in any state.
template <class T, std::size_t N>
void checkOwnOperations(const WzDbObjectId& id, char entity, const EntityOwnOperation (&rows)[N], const WzDbEntity* pTool)
{
    WzDbEntity* pClosed = nullptr;
    {
        const WzDbObjectPtr pOpen = id.openOrThrow(WzDb::kForRead);
        pClosed = static_cast<WzDbEntity*>(pOpen.get());
    }
    ASSERT_FALSE(pClosed->isReadEnabled());
    WzDbModelingArgs args;
    args.pEntity = pTool;
    args.pObject = pTool;
    args.distance = -0.375;
    args.angle = 0.6;
    args.kind = 1;
    args.subentity = WzDbSubentityId(WzDbSubentityId::kFace, 1);
    const auto call = [&](WzDbEntity* p, int row, const WzDbModelingArgs& a) {
        return static_cast<T*>(p)->otherModelingOperation(row, a);
    };
    for (int row = 1; row <= 60; ++row)
    {
        SCOPED_TRACE(std::string(1, entity) + std::to_string(row));
        const EntityOwnOperation* pRow = nullptr;
        for (const EntityOwnOperation& r : rows)
            if (r.row == row) pRow = &r;
        // Rows taking a face of another solid, and the solid's row that
        // always throws, are seen on their own.
        if (entity == 's' && (row == 20 || row == 21 || row == 25 || row == 28 || row == 29)) continue;
        if (!pRow)
        {
            EXPECT_EQ(call(pClosed, row, args), eInvalidInput);
            continue;
        }
        const WzResult closed = pRow->open == 'n' ? eOk : pRow->open == 'r' ? eNotOpenedForRead : eNotOpenedForWrite;
        EXPECT_EQ(operationThrown([&] { call(pClosed, row, args); }), closed);
        {
            const WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
            auto* p = static_cast<WzDbEntity*>(pRead.get());
            EXPECT_EQ(operationThrown([&] { call(p, row, args); }), pRow->open == 'w' ? eNotOpenedForWrite : eOk);
        }
        const WzDbObjectPtr pWrite = id.openOrThrow(WzDb::kForWrite);
        auto* p = static_cast<WzDbEntity*>(pWrite.get());
        WzDbModelerGeometryImpl& r = operationsImplOf(p);
        const std::int32_t counted = r.modificationCount();
        const WzStreamBufPtr pModel = r.m_pModelData;
        giveOperationsWire(r);
        EXPECT_EQ(call(p, row, args), eNotImplementedYet);
        EXPECT_EQ(r.m_record.m_wires.empty(), pRow->place != 0 && placeModifies(pRow->place, entity));
        EXPECT_EQ(r.modificationCount(), counted);
        EXPECT_EQ(r.m_pModelData.get(), pModel.get());
        // The operation reached, by its own checks and outputs.
        WzDbModelingArgs probe = args;
        WzArray<WzRxObjectPtr> output;
        output.append(WzRxObjectPtr(const_cast<WzDbEntity*>(pTool)));
        std::int32_t value = 23;
        probe.pOutput = &output;
        probe.pValue = &value;
        WzResult expected = eNotImplementedYet;
        switch (pRow->place)
        {
        case 9:
            probe.distance = 0.0;
            expected = eOutOfRange;
            break;
        case 10:
            probe.pEntity = nullptr;
            expected = eInvalidInput;
            break;
        case 11:
        case 12:
            probe.pObject = nullptr;
            expected = eInvalidInput;
            break;
        }
        giveOperationsWire(r);
        EXPECT_EQ(call(p, row, probe), expected);
        // A refused call keeps the caches.
        if (expected != eNotImplementedYet)
        {
            EXPECT_FALSE(r.m_record.m_wires.empty());
        }
        EXPECT_EQ(output.length(), pRow->place == 27 ? 0u : 1u);
        EXPECT_EQ(value, pRow->place == 28 ? 0 : 23);
    }
}
} // namespace

TEST_F(ModelerEntityOperationsTest, OwnOperationsReachTheirImplementationOperation)
{
    const WzSmartPtr<WzDb3dSolid> pTool = createInstance<WzDb3dSolid>();
    ASSERT_EQ(pTool->createBox(2.0, 1.0, 0.5), eOk);
    checkOwnOperations<WzDb3dSolid>(addedWithBox<WzDb3dSolid>(), 's', kSolidOperations, pTool.get());
    checkOwnOperations<WzDbRegion>(addedWithBox<WzDbRegion>(), 'r', kRegionOperations, pTool.get());
    checkOwnOperations<WzDbBody>(addedWithBox<WzDbBody>(), 'b', kBodyOperations, pTool.get());
    checkOwnOperations<WzDbSurface>(addedWithBox<WzDbSurface>(), 'f', kSurfaceOperations, pTool.get());
    // The surface kinds keep the surface's operations.
    checkOwnOperations<WzDbSurface>(addedWithBox<WzDbExtrudedSurface>(), 'f', kSurfaceOperations, pTool.get());
    checkOwnOperations<WzDbSurface>(addedWithBox<WzDbPlaneSurface>(), 'f', kSurfaceOperations, pTool.get());
}

// The solid's operations on a face of another solid: the other must be a
// 3D solid whose face (kind 1) copies out, else 5 before anything; then the
// operation the face is handed to answers 3 (modifying: the caches go).
// One operation always throws 3; one refuses a value of 1e-10 or less
// before its open state.
TEST_F(ModelerEntityOperationsTest, SolidFaceOperationsCheckTheFaceFirst)
{
    const WzSmartPtr<WzDb3dSolid> pTool = createInstance<WzDb3dSolid>();
    ASSERT_EQ(pTool->createBox(2.0, 1.0, 0.5), eOk);
    const WzSmartPtr<WzDbRegion> pRegion = createInstance<WzDbRegion>();
    ASSERT_EQ(operationsImplOf(pRegion.get()).createBox(1.0, 1.0, 1.0), eOk);
    const WzSmartPtr<WzDbLine> pLine = createInstance<WzDbLine>();
    const WzDbObjectId id = addedWithBox<WzDb3dSolid>();
    struct Case
    {
        const WzDbEntity* pEntity;
        WzDbSubentityId face;
        WzResult result;
    };
    const Case kCases[] = {
        {pTool.get(), WzDbSubentityId(WzDbSubentityId::kFace, 6), eNotImplementedYet},
        {pTool.get(), WzDbSubentityId(WzDbSubentityId::kFace, 7), eInvalidInput},
        {pTool.get(), WzDbSubentityId(WzDbSubentityId::kFace, 0), eInvalidInput},
        {pTool.get(), WzDbSubentityId(WzDbSubentityId::kEdge, 1), eInvalidInput},
        {pTool.get(), WzDbSubentityId(WzDbSubentityId::kVertex, 1), eInvalidInput},
        {pRegion.get(), WzDbSubentityId(WzDbSubentityId::kFace, 1), eInvalidInput},
        {pLine.get(), WzDbSubentityId(WzDbSubentityId::kFace, 1), eInvalidInput},
        {nullptr, WzDbSubentityId(WzDbSubentityId::kFace, 1), eInvalidInput},
    };
    for (const int row : {20, 21, 25, 28})
    {
        {
            const WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
            WzDbModelingArgs args;
            args.pEntity = pTool.get();
            args.subentity = WzDbSubentityId(WzDbSubentityId::kFace, 1);
            EXPECT_EQ(operationThrown([&] { static_cast<WzDb3dSolid*>(pRead.get())->otherModelingOperation(row, args); }),
                      eNotOpenedForWrite);
        }
        const WzDbObjectPtr pWrite = id.openOrThrow(WzDb::kForWrite);
        auto* pSolid = static_cast<WzDb3dSolid*>(pWrite.get());
        WzDbModelerGeometryImpl& r = operationsImplOf(pSolid);
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(std::to_string(row) + " " + std::to_string(&c - kCases));
            giveOperationsWire(r);
            WzDbModelingArgs args;
            args.pEntity = c.pEntity;
            args.subentity = c.face;
            args.distance = 0.5;
            EXPECT_EQ(pSolid->otherModelingOperation(row, args), c.result);
            EXPECT_EQ(r.m_record.m_wires.empty(), c.result == eNotImplementedYet);
        }
    }
    const WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
    auto* pSolid = static_cast<WzDb3dSolid*>(pRead.get());
    WzDbModelingArgs args;
    EXPECT_EQ(operationThrown([&] { pSolid->otherModelingOperation(29, args); }), eNotImplementedYet);
    for (const double tiny : {0.0, 1e-10, -1e-10, std::nan("")})
    {
        args.distance = tiny;
        EXPECT_EQ(pSolid->otherModelingOperation(36, args), eInvalidInput) << tiny;
    }
    args.distance = 2e-10;
    EXPECT_EQ(operationThrown([&] { pSolid->otherModelingOperation(36, args); }), eNotOpenedForWrite);
}

// What the body provides, through the entities' named operations: their
// open state and subentity kinds first, then the body's answer.
TEST_F(ModelerEntityOperationsTest, NamedOperationsCheckThenAskTheBody)
{
    WzDbEntity* pClosed = nullptr;
    const WzDbObjectId id = addedWithBox<WzDb3dSolid>();
    {
        const WzDbObjectPtr pOpen = id.openOrThrow(WzDb::kForRead);
        pClosed = static_cast<WzDbEntity*>(pOpen.get());
    }
    auto* pClosedSolid = static_cast<WzDb3dSolid*>(pClosed);
    const WzDbSubentityId face(WzDbSubentityId::kFace, 2), edge(WzDbSubentityId::kEdge, 3),
        vertex(WzDbSubentityId::kVertex, 1);
    WzSmartPtr<WzDbEntity> pPiece;
    WzCmColor colour;
    WzDbObjectId material;
    WzGeMatrix3d transform;
    std::uint8_t projection = 0, tiling = 0, autoTransform = 0;
    struct Case
    {
        const char* what;
        std::function<WzResult()> call;
        WzResult closed;
    };
    const Case kOpenStates[] = {
        {"createBox", [&] { return pClosedSolid->createBox(1, 1, 1); }, eNotOpenedForWrite},
        {"createFrustum", [&] { return pClosedSolid->createFrustum(1, 1, 1, 0.5); }, eNotOpenedForWrite},
        {"createSphere", [&] { return pClosedSolid->createSphere(1); }, eNotOpenedForWrite},
        {"createTorus", [&] { return pClosedSolid->createTorus(2, 1); }, eNotOpenedForWrite},
        {"createWedge", [&] { return pClosedSolid->createWedge(1, 1, 1); }, eNotOpenedForWrite},
        {"setModelerBody", [&] { return pClosedSolid->setModelerBody(nullptr); }, eNotOpenedForWrite},
        {"body",
         [&] {
             pClosedSolid->body();
             return eOk;
         },
         eNotOpenedForRead},
        {"copyEdgeAsEntity", [&] { return pClosedSolid->copyEdgeAsEntity(edge, pPiece); }, eNotOpenedForRead},
        {"copyFaceAsEntity", [&] { return pClosedSolid->copyFaceAsEntity(face, pPiece); }, eNotOpenedForRead},
        {"setSubentColor", [&] { return pClosedSolid->setSubentColor(face, colour); }, eNotOpenedForWrite},
        {"getSubentColor", [&] { return pClosedSolid->getSubentColor(face, colour); }, eNotOpenedForRead},
        {"setSubentMaterial", [&] { return pClosedSolid->setSubentMaterial(face, material); }, eNotOpenedForWrite},
        {"getSubentMaterial", [&] { return pClosedSolid->getSubentMaterial(face, material); }, eNotOpenedForRead},
        {"setSubentMaterialMapper",
         [&] { return pClosedSolid->setSubentMaterialMapper(face, transform, 1, 1, 1); }, eNotOpenedForWrite},
        {"getSubentMaterialMapper",
         [&] { return pClosedSolid->getSubentMaterialMapper(face, transform, projection, tiling, autoTransform); },
         eNotOpenedForRead},
        {"setHistoryFlagA", [&] { return pClosedSolid->setHistoryFlagA(true); }, eNotOpenedForWrite},
        {"setHistoryFlagB", [&] { return pClosedSolid->setHistoryFlagB(true); }, eNotOpenedForWrite},
        {"historyFlagA", [&] { return pClosedSolid->historyFlagA() ? eNotApplicable : eOk; }, eOk},
        {"modificationCount",
         [&] {
             pClosedSolid->modificationCount();
             return eOk;
         },
         eNotOpenedForRead},
    };
    for (const Case& c : kOpenStates) EXPECT_EQ(operationThrown([&] { c.call(); }), c.closed) << c.what;
    // The region's and the body's counters answer closed.
    for (const WzDbObjectId& other : {addedWithBox<WzDbRegion>(), addedWithBox<WzDbBody>()})
    {
        WzDbEntity* pOther = nullptr;
        {
            const WzDbObjectPtr pOpen = other.openOrThrow(WzDb::kForRead);
            pOther = static_cast<WzDbEntity*>(pOpen.get());
        }
        EXPECT_EQ(operationThrown([&] {
                      if (auto* pRegion = dynamic_cast<WzDbRegion*>(pOther)) pRegion->modificationCount();
                      if (auto* pBody = dynamic_cast<WzDbBody*>(pOther)) pBody->modificationCount();
                  }),
                  eOk);
    }

    const WzDbObjectPtr pWrite = id.openOrThrow(WzDb::kForWrite);
    auto* pSolid = static_cast<WzDb3dSolid*>(pWrite.get());
    colour.setColorIndex(3);
    const Case kKinds[] = {
        {"edge as face", [&] { return pSolid->copyFaceAsEntity(edge, pPiece); }, eInvalidInput},
        {"face as edge", [&] { return pSolid->copyEdgeAsEntity(face, pPiece); }, eInvalidInput},
        {"vertex colour", [&] { return pSolid->setSubentColor(vertex, colour); }, eInvalidInput},
        {"vertex colour back", [&] { return pSolid->getSubentColor(vertex, colour); }, eInvalidInput},
        {"edge material", [&] { return pSolid->setSubentMaterial(edge, material); }, eInvalidInput},
        {"edge material back", [&] { return pSolid->getSubentMaterial(edge, material); }, eInvalidInput},
        {"edge mapper", [&] { return pSolid->setSubentMaterialMapper(edge, transform, 1, 1, 1); }, eInvalidInput},
        {"edge mapper back",
         [&] { return pSolid->getSubentMaterialMapper(edge, transform, projection, tiling, autoTransform); },
         eInvalidInput},
        {"history A", [&] { return pSolid->setHistoryFlagA(true); }, eNotInitializedYet},
        {"history B", [&] { return pSolid->setHistoryFlagB(false); }, eNotInitializedYet},
    };
    const std::int32_t counted = pSolid->modificationCount();
    for (const Case& c : kKinds) EXPECT_EQ(c.call(), c.closed) << c.what;
    EXPECT_EQ(pSolid->modificationCount(), counted);
    EXPECT_FALSE(pSolid->historyFlagB());

    // The body's answers: an edge of the box is a line, a face a region; an
    // edge takes a colour, a face a mapping, both counted.
    ASSERT_EQ(pSolid->copyEdgeAsEntity(edge, pPiece), eOk);
    EXPECT_TRUE(dynamic_cast<WzDbLine*>(pPiece.get()));
    ASSERT_EQ(pSolid->copyFaceAsEntity(face, pPiece), eOk);
    EXPECT_TRUE(dynamic_cast<WzDbRegion*>(pPiece.get()));
    ASSERT_EQ(pSolid->setSubentColor(edge, colour), eOk);
    WzCmColor back;
    ASSERT_EQ(pSolid->getSubentColor(edge, back), eOk);
    EXPECT_EQ(back.colorIndex(), 3);
    WzGeMatrix3d mapping;
    mapping.setToTranslation(WzGeVector3d(0.5, -2.0, 7.0));
    ASSERT_EQ(pSolid->setSubentMaterialMapper(face, mapping, 2, 3, 1), eOk);
    ASSERT_EQ(pSolid->getSubentMaterialMapper(face, transform, projection, tiling, autoTransform), eOk);
    EXPECT_TRUE(transform.isEqualTo(mapping));
    EXPECT_EQ(projection, 2);
    EXPECT_EQ(tiling, 3);
    EXPECT_EQ(autoTransform, 1);
    EXPECT_EQ(pSolid->modificationCount(), counted + 1);
    // A solid outside a database has no material ids to give.
    const WzSmartPtr<WzDb3dSolid> pLoose = createInstance<WzDb3dSolid>();
    ASSERT_EQ(pLoose->createBox(1, 1, 1), eOk);
    EXPECT_EQ(pLoose->getSubentMaterial(face, material), eInvalidInput);
    // The primitives replace the model and count whatever the answer.
    const std::int32_t before = pLoose->modificationCount();
    EXPECT_EQ(pLoose->createSphere(-1.0), eInvalidInput);
    EXPECT_EQ(pLoose->createTorus(3.0, 0.5), eOk);
    EXPECT_EQ(pLoose->modificationCount(), before + 2);
    // A body handed over becomes the model; null empties it.
    const WzSmartPtr<WzDbBody> pBody = createInstance<WzDbBody>();
    ASSERT_EQ(pBody->setModelerBody(pLoose->body().get()), eOk);
    ASSERT_TRUE(pBody->body());
    EXPECT_EQ(pBody->body()->bodyKind(), 2);
    ASSERT_EQ(pBody->setModelerBody(nullptr), eOk);
    EXPECT_FALSE(pBody->body());
}

// The surface shares the solid's: a subentity colour of faces and edges, a
// face's mapping, a body handed over, each after its open state.
TEST_F(ModelerEntityOperationsTest, TheSurfaceSharesTheSolidsSubentityOperations)
{
    const WzDbObjectId id = addedWithBox<WzDbSurface>();
    const WzDbSubentityId face(WzDbSubentityId::kFace, 4), edge(WzDbSubentityId::kEdge, 5),
        vertex(WzDbSubentityId::kVertex, 2);
    WzGeMatrix3d mapping, transform;
    mapping.setToTranslation(WzGeVector3d(-1.5, 4.0, 0.25));
    std::uint8_t projection = 0, tiling = 0, autoTransform = 0;
    WzCmColor colour;
    {
        const WzDbObjectPtr pRead = id.openOrThrow(WzDb::kForRead);
        auto* pSurface = static_cast<WzDbSurface*>(pRead.get());
        EXPECT_EQ(operationThrown([&] { pSurface->setModelerBody(nullptr); }), eNotOpenedForWrite);
        EXPECT_EQ(operationThrown([&] { pSurface->setSubentMaterialMapper(face, mapping, 1, 1, 1); }),
                  eNotOpenedForWrite);
        EXPECT_EQ(pSurface->getSubentColor(vertex, colour), eInvalidInput);
    }
    const WzDbObjectPtr pWrite = id.openOrThrow(WzDb::kForWrite);
    auto* pSurface = static_cast<WzDbSurface*>(pWrite.get());
    EXPECT_EQ(pSurface->setSubentMaterialMapper(edge, mapping, 1, 1, 1), eInvalidInput);
    ASSERT_EQ(pSurface->setSubentMaterialMapper(face, mapping, 3, 2, 0), eOk);
    ASSERT_EQ(pSurface->getSubentMaterialMapper(face, transform, projection, tiling, autoTransform), eOk);
    EXPECT_TRUE(transform.isEqualTo(mapping));
    EXPECT_EQ(projection, 3);
    EXPECT_EQ(tiling, 2);
    EXPECT_EQ(autoTransform, 0);
    colour.setColorIndex(5);
    ASSERT_EQ(pSurface->setSubentColor(edge, colour), eOk);
    WzCmColor back;
    ASSERT_EQ(pSurface->getSubentColor(edge, back), eOk);
    EXPECT_EQ(back.colorIndex(), 5);
    ASSERT_EQ(pSurface->setModelerBody(nullptr), eOk);
    EXPECT_FALSE(pSurface->body());
}

// TS1's region: its normal (0, 0, 1) and perimeter 11.993 through the
// region's own operations; a region without a body has no plane (144) and
// gives (0, 0, 1).
TEST_F(ModelerEntityOperationsTest, TheRegionAnswersItsNormalAndEdges)
{
    int regions = 0;
    for (const WzDbEntityPtr& p : *s_pFileEntities)
    {
        auto* pRegion = dynamic_cast<WzDbRegion*>(p.get());
        if (!pRegion) continue;
        ++regions;
        WzGeVector3d normal;
        ASSERT_EQ(pRegion->getNormal(normal), eOk);
        EXPECT_TRUE(normal.isEqualTo(WzGeVector3d(0, 0, 1)));
        double length = 0.0;
        ASSERT_EQ(pRegion->edgesLength(length), eOk);
        EXPECT_NEAR(length, 11.993, 5e-4);
        ASSERT_TRUE(pRegion->body());
    }
    EXPECT_EQ(regions, 1);
    const WzSmartPtr<WzDbRegion> pEmpty = createInstance<WzDbRegion>();
    WzGeVector3d normal(1, 2, 3);
    EXPECT_EQ(pEmpty->getNormal(normal), eGeneralModelingFailure);
    EXPECT_TRUE(normal.isEqualTo(WzGeVector3d(0, 0, 1)));
    EXPECT_FALSE(pEmpty->body());
}
} // namespace modeler_draw_test
