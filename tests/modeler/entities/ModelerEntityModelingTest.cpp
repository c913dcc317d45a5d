// The modeling operations a region, 3D solid or body hands to its modeler
// body: the argument checks, the counter of changes, the model bytes that a
// successful change replaces and a failed one leaves alone, the cached wires
// that move and take colours with the body, and explode.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/modelerentities/WzDbMaterialResolver.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/entities/ModelerDrawFixture.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

namespace modeler_draw_test
{
namespace
{
// The tests reach behind an entity to its implementation object, run an operation there and look
// at what it left: modificationCount, the m_pModelData pointer and the wires in m_record. Wires
// are planted by hand beforehand, so that a cache which is dropped, moved or recoloured can be
// told from one left alone. A ModelerEngine is created before any operation runs, and its settings
// decide whether a modeler answers at all. The last two tests share giveCachedWire and walk
// otherOperation by place number.
WzDbModelerGeometryImpl& modelingImplOf(WzDbEntity* p)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(p));
}

// The origin is fixed at (1, 2, 3) and the columns go in as given, without being normalised, so
// callers can build scaled, sheared or singular matrices.
WzGeMatrix3d matrixOfColumns(const WzGeVector3d& x, const WzGeVector3d& y, const WzGeVector3d& z)
{
    WzGeMatrix3d m;
    m.setCoordSystem(WzGePoint3d(1, 2, 3), x, y, z);
    return m;
}
} // namespace

TEST(ModelerEntityModelingTest, PrimitivesCountWhateverTheModelerAnswers)
{
    {
        ModelerEngine engine;
        const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
        WzDbModelerGeometryImpl& r = modelingImplOf(pSolid.get());
        ASSERT_EQ(r.createBox(2.0, 3.0, 4.0), eOk);
        EXPECT_EQ(r.modificationCount(), 1);
        ASSERT_TRUE(r.m_pModelData);
        WzGeExtents3d box;
        ASSERT_EQ(pSolid->getGeomExtents(box), eOk);
        // The box is centred on the origin, so sides of 2, 3 and 4 reach 1, 1.5 and 2 to either
        // side.
        EXPECT_TRUE(box.minPoint().isEqualTo(WzGePoint3d(-1.0, -1.5, -2.0)));
        EXPECT_TRUE(box.maxPoint().isEqualTo(WzGePoint3d(1.0, 1.5, 2.0)));
        // A primitive the modeler refuses leaves the model, yet counts.
        const WzStreamBufPtr pBefore = r.m_pModelData;
        EXPECT_NE(r.createSphere(-1.0), eOk);
        // Equal pointers mean that the model was not replaced. pBefore also keeps the old buffer
        // alive, so a new one could not turn up at the same address.
        EXPECT_EQ(r.m_pModelData.get(), pBefore.get());
        // The counter goes from 1 to 2 although the call failed: for primitives it records the
        // attempt, not the success.
        EXPECT_EQ(r.modificationCount(), 2);
    }
    // Without the modeler: 3, counted.
    ModelerEngine engine(nullptr, false);
    const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = modelingImplOf(pSolid.get());
    EXPECT_EQ(r.createBox(1, 1, 1), eNotImplementedYet);
    EXPECT_EQ(r.modificationCount(), 1);
    WzGePlane plane;
    // A reading call fails with a different code from createBox when no modeler is there.
    EXPECT_EQ(r.getPlane(plane), eGeneralModelingFailure);
    // No modeler-history extension here.
    auto& solid = static_cast<WzDb3dSolidImpl&>(r);
    EXPECT_FALSE(solid.historyFlagA());
    // The getter quietly answers false where the setter reports an error.
    EXPECT_EQ(solid.setHistoryFlagB(true), eNotInitializedYet);
}

TEST(ModelerEntityModelingTest, TransformsAreCheckedAndMoveTheCachesWithTheBody)
{
    ModelerEngine engine;
    const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = modelingImplOf(pSolid.get());
    ASSERT_EQ(r.createBox(2.0, 2.0, 2.0), eOk);
    RecordingModelerWorldDraw wd;
    wd.ctx.pDb = engine.db();
    pSolid->worldDraw(&wd);
    WzDbModelerWire w;
    w.m_type = WzDbModelerWire::kPolyline;
    w.m_points = {WzGePoint3d(1, 1, 1), WzGePoint3d(-1, 1, 1)};
    // Replaces whatever the draw above left in the record, so from here on exactly one known wire
    // is cached.
    r.m_record.m_wires = {w};
    // Taken after createBox has counted, so the checks below measure only the transforms.
    const std::int32_t counted = r.modificationCount();
    const WzStreamBufPtr pBefore = r.m_pModelData;
    struct Case
    {
        WzGeMatrix3d xform;
        WzResult result;
    };
    // Unit vectors at right angles: 0.36 + 0.64 = 1 and -0.48 + 0.48 = 0. Each refusal below
    // therefore comes from the one change made to them.
    const WzGeVector3d x(0.6, 0.8, 0), y(-0.8, 0.6, 0), z(0, 0, 1);
    // A zero column and two parallel columns make the matrix singular. The third case stretches y
    // alone by 2, and the fourth leans y towards x, so their dot product is 0.1. The first case is
    // not uniform either, yet it answers eGeneralModelingFailure, so being singular takes
    // precedence.
    const Case kCases[] = {
        {matrixOfColumns(x, y, WzGeVector3d(0, 0, 0)), eGeneralModelingFailure},
        {matrixOfColumns(x, x * 2.0, z), eGeneralModelingFailure},
        {matrixOfColumns(x, y * 2.0, z), eCannotTransformByNonUniformScaling},
        {matrixOfColumns(x, y + x * 0.1, z), eCannotTransformByNonUniformScaling},
    };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(pSolid->transformBy(c.xform), c.result);
        // Unlike a refused primitive, a refused transform does not count.
        EXPECT_EQ(r.modificationCount(), counted);
        EXPECT_EQ(r.m_pModelData.get(), pBefore.get());
    }
    // A rotation, scaling and move: the body, its extents and the kept wire
    // go together.
    const WzGeMatrix3d move = matrixOfColumns(x * 3.0, y * 3.0, z * 3.0);
    ASSERT_EQ(pSolid->transformBy(move), eOk);
    EXPECT_EQ(r.modificationCount(), counted + 1);
    EXPECT_NE(r.m_pModelData.get(), pBefore.get());
    ASSERT_EQ(r.m_record.m_wires.size(), 1u);
    // The planted wire has to follow the same matrix as the body; otherwise the cached graphics
    // would stay at the old place.
    EXPECT_TRUE(r.m_record.m_wires[0].m_points[1].isEqualTo(WzGePoint3d(-1, 1, 1).transformBy(move)));
    WzGeExtents3d box;
    ASSERT_EQ(pSolid->getGeomExtents(box), eOk);
    const WzGePoint3d centre = box.minPoint() + (box.maxPoint() - box.minPoint()) * 0.5;
    // The cube was centred on the origin, so its centre lands on the matrix's translation.
    EXPECT_TRUE(centre.isEqualTo(WzGePoint3d(1, 2, 3)));
    // The turn is about z and leaves the height alone; only the scale acts on it, 2 * 3 = 6.
    EXPECT_NEAR(box.maxPoint().z - box.minPoint().z, 6.0, 1e-9);
}

TEST(ModelerEntityModelingTest, SubentityColoursRecolourTheirWiresAndMaterialsMapToEntries)
{
    ModelerEngine engine("2000/TS1.dxf");
    WzDbEntityPtr pSolid;
    for (const WzDbEntityPtr& p : engine.modelerEntities())
        if (dynamic_cast<WzDb3dSolid*>(p.get())) pSolid = p;
    ASSERT_TRUE(pSolid);
    // The solid belongs to the drawing's database, so it is opened for writing before its colours
    // and materials change.
    pSolid->upgradeOpen();
    WzDbModelerGeometryImpl& r = modelingImplOf(pSolid.get());
    WzDbModelerWire a, b;
    a.m_type = b.m_type = WzDbModelerWire::kPolyline;
    // Marker -n ties a wire to face n: colouring face 2 below has to reach wire a and leave wire
    // b, with marker -3, as it is.
    a.m_selectionMarker = -2;
    b.m_selectionMarker = -3;
    a.m_points = b.m_points = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)};
    r.m_record.m_isolineCount = 4;
    r.m_record.m_wires = {a, b};
    const std::int32_t counted = r.modificationCount();
    WzCmColor red;
    red.setColorIndex(1);
    ASSERT_EQ(r.setSubentColor(WzDbSubentityId(WzDbSubentityId::kFace, 2), red), eOk);
    EXPECT_EQ(r.modificationCount(), counted + 1);
    // The count planted above survives, which shows that the cache was recoloured in place and not
    // thrown away.
    EXPECT_EQ(r.m_record.m_isolineCount, 4);
    EXPECT_EQ(r.m_record.m_wires[0].m_color, red.color());
    EXPECT_NE(r.m_record.m_wires[1].m_color, red.color());
    WzCmColor back;
    // The wires are only the cache; this reads the colour back through the entity to show that the
    // body took it as well.
    ASSERT_EQ(r.getSubentColor(WzDbSubentityId(WzDbSubentityId::kFace, 2), back), eOk);
    EXPECT_EQ(back.colorIndex(), 1);
    // A face that is not there: refused, nothing counted.
    EXPECT_NE(r.setSubentColor(WzDbSubentityId(WzDbSubentityId::kFace, 70), red), eOk);
    EXPECT_EQ(r.modificationCount(), counted + 1);

    // A face's material key that an entry names gives the entry's material.
    const WzDbObjectId material = engine.db()->layerZeroId();
    ASSERT_EQ(r.setSubentMaterial(WzDbSubentityId(WzDbSubentityId::kFace, 1), material), eOk);
    std::uint64_t key = 0;
    ASSERT_EQ(r.getSubentMaterial(WzDbSubentityId(WzDbSubentityId::kFace, 1), key), eOk);
    // With no entry for it in m_materials, the key comes back as the handle value of the material
    // that was set.
    EXPECT_EQ(key, material.handleRef().value());
    // A different object from the one set on the face, so the answer through an entry can be told
    // from the plain key.
    const WzDbObjectId named = engine.db()->blockTableId();
    // An entry holds the 64-bit key as two 32-bit halves, the low one first: a key of 0x100000010
    // would be stored as 16 and 1.
    r.m_record.m_materials = {{std::int32_t(std::uint32_t(key)), std::int32_t(key >> 32), named}};
    // The same call as before now finds a matching entry and gives the handle of the entry's
    // material.
    ASSERT_EQ(r.getSubentMaterial(WzDbSubentityId(WzDbSubentityId::kFace, 1), key), eOk);
    EXPECT_EQ(key, named.handleRef().value());
}

// A cube's control mesh, turned and moved: a solid of six faces, the
// coloured face and the face with a material keeping theirs.
TEST(ModelerEntityModelingTest, ASolidTakesTheFacetedBodyOfAControlMesh)
{
    ModelerEngine engine("2000/TS1.dxf");
    // Three unit vectors at right angles, with ez = ex x ey. The turn is therefore right-handed
    // and keeps the outward direction of the faces below.
    const WzGeVector3d ex(0.36, 0.48, -0.8), ey(-0.8, 0.6, 0.0), ez(0.48, 0.64, 0.6);
    const WzGePoint3d o(4.0, -1.5, 2.25);
    WzArray<WzGePoint3d> vertices;
    // The bits of i choose the corner: bit 0 steps along ex, bit 1 along ey, bit 2 along ez.
    // Corner 6, binary 110, is o + ey + ez.
    for (int i = 0; i < 8; ++i)
        vertices.append(o + ex * double(i & 1) + ey * double((i >> 1) & 1) + ez * double((i >> 2) & 1));
    WzArray<std::int32_t> faces;
    // Each loop runs counterclockwise seen from outside. 0,2,3,1 goes first along ey and then
    // along ex, so its normal is ey x ex = -ez, away from the cube. The others face +ez, -ey, +ex,
    // +ey and -ex in that order.
    const int f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {3, 2, 6, 7}, {2, 0, 4, 6}};
    for (const auto& q : f)
    {
        // A face is stored as its corner count followed by its corners, five numbers each and 30
        // in all.
        faces.append(4);
        for (int k = 0; k < 4; ++k) faces.append(q[k]);
    }
    WzCmEntityColor red;
    red.setColorIndex(1);
    WzArray<std::uint32_t> colours;
    WzArray<WzDbObjectId> materials;
    // Colours and materials are given for all six faces, but only the faces listed in coloured and
    // withMaterial should take theirs.
    for (int i = 0; i < 6; ++i)
    {
        colours.append(red.color());
        materials.append(engine.db()->layerZeroId());
    }
    WzArray<std::int32_t> coloured, withMaterial;
    // Face numbers in these lists start at 0, so this is the third loop, the one facing -ey.
    coloured.append(2);
    withMaterial.append(4);

    const WzSmartPtr<WzDb3dSolid> pSolid = createInstance<WzDb3dSolid>();
    WzDbModelerGeometryImpl& r = modelingImplOf(pSolid.get());
    ASSERT_EQ(r.createFromSubDMesh(pSolid.get(), vertices, WzArray<std::int32_t>(), faces, colours, materials,
                                   coloured, withMaterial),
              eOk);
    // Unlike createBox, building from a mesh leaves the counter where it was.
    EXPECT_EQ(r.modificationCount(), 0);
    const WzModelerGeometryPtr pBody = r.modelerBody();
    ASSERT_TRUE(pBody);
    EXPECT_EQ(pBody->bodyKind(), 2);
    WzGeExtents3d box;
    ASSERT_EQ(pSolid->getGeomExtents(box), eOk);
    // The expected extents come from the corners themselves. In x they run from 4 - 0.8 = 3.2 to 4
    // + 0.36 + 0.48 = 4.84.
    WzGeExtents3d corners;
    for (std::uint32_t i = 0; i < vertices.length(); ++i) corners.addPoint(vertices[i]);
    EXPECT_TRUE(box.minPoint().isEqualTo(corners.minPoint()));
    EXPECT_TRUE(box.maxPoint().isEqualTo(corners.maxPoint()));
    int redFaces = 0, materialFaces = 0;
    // Faces of the body are numbered from 1. The loop counts matches instead of asking for a
    // particular number, so the order in which the modeler numbers them does not matter.
    for (std::int64_t face = 1; face <= 6; ++face)
    {
        WzCmColor colour;
        redFaces += pBody->getSubentColor(WzDbSubentityId(WzDbSubentityId::kFace, face), colour) == eOk &&
                    colour.colorIndex() == 1;
        std::uint64_t key = 0;
        materialFaces += pBody->getSubentMaterial(WzDbSubentityId(WzDbSubentityId::kFace, face), key) == eOk &&
                         key == engine.db()->layerZeroId().handleRef().value();
    }
    EXPECT_EQ(redFaces, 1);
    EXPECT_EQ(materialFaces, 1);

    // An open mesh makes no solid; a listed face outside the faces is an
    // invalid index.
    WzArray<std::int32_t> open = faces;
    // 25 numbers are five whole faces, so only the last loop is missing and the mesh is left with
    // one hole.
    open.setLogicalLength(25);
    EXPECT_NE(r.createFromSubDMesh(pSolid.get(), vertices, WzArray<std::int32_t>(), open, colours, materials,
                                   WzArray<std::int32_t>(), WzArray<std::int32_t>()),
              eOk);
    WzArray<std::int32_t> outside;
    // Valid numbers are 0 to 5, so 6 is the first one outside. This error is thrown, while the
    // open mesh above is reported through the result code.
    outside.append(6);
    EXPECT_THROW(r.createFromSubDMesh(pSolid.get(), vertices, WzArray<std::int32_t>(), faces, colours, materials,
                                      outside, WzArray<std::int32_t>()),
                 WzError);
    // The solid kept the body of the cube.
    ASSERT_EQ(pSolid->getGeomExtents(box), eOk);
    EXPECT_TRUE(box.maxPoint().isEqualTo(corners.maxPoint()));
}

TEST(ModelerEntityModelingTest, ExplodeGivesPiecesWithTheEntitysProperties)
{
    ModelerEngine engine("2000/TS1.dxf");
    for (const WzDbEntityPtr& p : engine.modelerEntities())
    {
        WzArray<WzRxObjectPtr> pieces;
        ASSERT_EQ(p->explode(pieces), eOk);
        // The drawing holds solids and regions only, so an entity that is not a solid is expected
        // to explode as a region.
        const bool solid = dynamic_cast<WzDb3dSolid*>(p.get()) != nullptr;
        // The box into six regions, the region into its four lines.
        ASSERT_EQ(pieces.length(), solid ? 6u : 4u);
        for (std::uint32_t i = 0; i < pieces.length(); ++i)
        {
            auto* pPiece = static_cast<WzDbEntity*>(pieces[i].get());
            // explode hands back plain object pointers, so the class of each piece has to be
            // checked at run time.
            EXPECT_TRUE(solid ? dynamic_cast<WzDbRegion*>(pPiece) != nullptr
                              : dynamic_cast<WzDbLine*>(pPiece) != nullptr);
            EXPECT_EQ(pPiece->layerId(), p->layerId());
            EXPECT_EQ(pPiece->color().color(), p->color().color());
        }
    }
    // A body entity holding a box: its six faces as regions.
    const WzSmartPtr<WzDbBody> pBody = createInstance<WzDbBody>();
    // The body has no drawing behind it; the box made here is the only model it has.
    ASSERT_EQ(modelingImplOf(pBody.get()).createBox(1.0, 2.0, 3.0), eOk);
    WzArray<WzRxObjectPtr> faces;
    ASSERT_EQ(pBody->explode(faces), eOk);
    EXPECT_EQ(faces.length(), 6u);
    // An entity without a model has nothing to explode.
    WzArray<WzRxObjectPtr> none;
    // An entity without a model gives an error code, not success with an empty list.
    EXPECT_EQ(createInstance<WzDbBody>()->explode(none), eNotApplicable);
}
} // namespace modeler_draw_test

namespace modeler_draw_test
{
namespace
{
// The places of the modeling operations this modeler lacks, as the
// implementation orders them: modifying ones, reading ones; a region's and
// a solid's own after 60.
bool lackedModifying(int place, char entity)
{
    // The letter is the one run passes below: s for a solid, r for a region, b for a body. A place
    // found in neither this list nor that of lackedReading, such as 13 or 18, is expected to
    // answer eInvalidInput.
    const bool shared = place == 9 || place == 10 || place == 11 || place == 12 || (place >= 14 && place <= 17) ||
                        (place >= 19 && place <= 23) || place == 35 || place == 36 || place == 37 || place == 39 ||
                        place == 42 || place == 43 || place == 50;
    // Place 64 is thus a lacked operation for a solid, but invalid input for a region or a body.
    return shared || (entity == 's' && place >= 64 && place <= 68);
}
bool lackedReading(int place, char entity)
{
    const bool shared = place == 27 || place == 28 || place == 40 || place == 41 || (place >= 45 && place <= 49) ||
                        (place >= 51 && place <= 53) || place == 55 || place == 56 || place == 60;
    // Places 61 to 63 exist for solids and regions; for a body they are invalid input.
    return shared || (entity != 'b' && place >= 61 && place <= 63);
}

// Cached graphics to see whether an operation drops them.
void giveCachedWire(WzDbModelerGeometryImpl& r)
{
    WzDbModelerWire w;
    w.m_type = WzDbModelerWire::kPolyline;
    w.m_points = {WzGePoint3d(0.3, -1.2, 4.0), WzGePoint3d(-2.5, 0.7, 1.1)};
    // Assigning leaves exactly one wire whatever was there before, so an empty list afterwards can
    // only mean that the operation dropped it.
    r.m_record.m_wires = {w};
    r.m_record.m_isolineCount = 4;
}
} // namespace

// Every place of the order in the three classes: an operation the modeler
// lacks answers 3, drops the caches when it would modify, and never counts;
// the places of the operations the body provides, and a region's or body's
// places that only a solid has, are no such operation (5).
TEST(ModelerEntityModelingTest, OperationsTheModelerLacksAnswerNotImplementedInTheirOrder)
{
    ModelerEngine engine;
    const WzSmartPtr<WzDb3dSolid> pTool = createInstance<WzDb3dSolid>();
    ASSERT_EQ(modelingImplOf(pTool.get()).createBox(1.5, 2.5, 0.5), eOk);
    WzDbModelerGeometryImpl::OtherOperationArgs args;
    // These values satisfy every argument check that the next test probes: an entity with a body,
    // an object, a distance larger than 1e-6 in size, an angle below a right angle and a kind
    // within 0 to 2. A lacked place thus gets as far as its eNotImplementedYet.
    args.pEntity = pTool.get();
    args.pObject = pTool.get();
    args.distance = -0.25;
    args.angle = -0.7;
    args.kind = 2;
    // Generic in the pointer type, so the same walk serves the three classes; the letter tells the
    // expectations which class it is.
    const auto run = [&](auto pEntity, char entity) {
        WzDbModelerGeometryImpl& r = modelingImplOf(pEntity.get());
        ASSERT_EQ(r.createBox(1.0, 1.0, 1.0), eOk);
        const std::int32_t counted = r.modificationCount();
        const WzStreamBufPtr pModel = r.m_pModelData;
        // Runs past 68, the highest lacked place, so the numbers after the end of the order are
        // checked as well.
        for (int place = 1; place <= 72; ++place)
        {
            SCOPED_TRACE(std::string(1, entity) + std::to_string(place));
            // Planted anew for each place, because a modifying one before it has emptied the list.
            giveCachedWire(r);
            const bool modifying = lackedModifying(place, entity);
            const bool lacked = modifying || lackedReading(place, entity);
            EXPECT_EQ(r.otherOperation(place, args), lacked ? eNotImplementedYet : eInvalidInput);
            // Holds in both directions: a modifying place has to drop the wires, while a reading
            // or invalid one has to keep them.
            EXPECT_EQ(r.m_record.m_wires.empty(), modifying);
            EXPECT_EQ(r.modificationCount(), counted);
            EXPECT_EQ(r.m_pModelData.get(), pModel.get());
        }
    };
    run(createInstance<WzDb3dSolid>(), 's');
    run(createInstance<WzDbRegion>(), 'r');
    run(createInstance<WzDbBody>(), 'b');

    // What the reading ones give back is empty.
    WzDbModelerGeometryImpl& r = modelingImplOf(pTool.get());
    WzArray<WzRxObjectPtr> output;
    // Filled beforehand, as value is with 17 below, so that the checks show the operation clearing
    // its outputs and not merely leaving them empty.
    output.append(WzRxObjectPtr(pTool.get()));
    std::int32_t value = 17;
    WzDbModelerGeometryImpl::OtherOperationArgs outputs;
    outputs.pOutput = &output;
    EXPECT_EQ(r.otherOperation(27, outputs), eNotImplementedYet);
    EXPECT_EQ(output.length(), 0u);
    // Place 28 answers through pValue instead, so the array is taken away before the call.
    outputs.pOutput = nullptr;
    outputs.pValue = &value;
    EXPECT_EQ(r.otherOperation(28, outputs), eNotImplementedYet);
    EXPECT_EQ(value, 0);
}

// The argument checks come before anything is touched: a refused call
// keeps the caches.
TEST(ModelerEntityModelingTest, OperationsTheModelerLacksCheckTheirArgumentsFirst)
{
    ModelerEngine engine;
    const WzSmartPtr<WzDb3dSolid> pTool = createInstance<WzDb3dSolid>();
    ASSERT_EQ(modelingImplOf(pTool.get()).createBox(1.5, 2.5, 0.5), eOk);
    const WzSmartPtr<WzDb3dSolid> pNoBody = createInstance<WzDb3dSolid>();
    const WzSmartPtr<WzDbLine> pLine = createInstance<WzDbLine>();
    const double kRight = 1.5707953267948966;  // a right angle less 1e-6
    const double kNaN = std::nan("");
    // The values index kEntities in the loop below, so both have to keep the same order.
    enum Entity
    {
        kNone,
        kTool,
        kNoBody,
        kLine
    };
    struct Case
    {
        int place;
        Entity entity;
        // Whether an object is passed at all. The loop passes a line for it, so its presence is
        // tested and not its class.
        bool object;
        double distance, angle;
        std::int32_t kind;
        WzResult result;
    };
    // Place 9 needs an entity with a body, then a distance larger than 1e-6 in size and an angle
    // strictly below kRight in size: 2e-6 passes and 1e-6 does not, nextafter(kRight, 0) passes
    // and kRight does not. NaN must be refused too, and it fails every comparison, so a check has
    // to ask whether a value is inside the limits. Place 10 needs the entity only, 11 the entity
    // and the object, 12 and 37 the object only, and 37 a kind from 0 to 2.
    const Case kCases[] = {
        {9, kTool, false, 2e-6, kRight * 0.5, 0, eNotImplementedYet},
        {9, kNone, false, 1.0, 0.0, 0, eInvalidInput},
        {9, kNoBody, false, 1.0, 0.0, 0, eInvalidInput},
        {9, kLine, false, 1.0, 0.0, 0, eInvalidInput},
        {9, kNoBody, false, 0.0, 2.0, 0, eInvalidInput},  // the entity first
        {9, kTool, false, 1e-6, 0.0, 0, eOutOfRange},
        {9, kTool, false, -1e-6, 0.0, 0, eOutOfRange},
        {9, kTool, false, 0.0, 0.0, 0, eOutOfRange},
        {9, kTool, false, kNaN, 0.0, 0, eOutOfRange},
        {9, kTool, false, 3.0, kRight, 0, eOutOfRange},
        {9, kTool, false, 3.0, -kRight, 0, eOutOfRange},
        {9, kTool, false, 3.0, std::nextafter(kRight, 0.0), 0, eNotImplementedYet},
        {9, kTool, false, 3.0, kNaN, 0, eOutOfRange},
        {10, kTool, false, 0.0, 0.0, 0, eNotImplementedYet},
        {10, kNone, true, 0.0, 0.0, 0, eInvalidInput},
        {10, kLine, true, 0.0, 0.0, 0, eInvalidInput},
        {11, kTool, true, 0.0, 0.0, 0, eNotImplementedYet},
        {11, kTool, false, 0.0, 0.0, 0, eInvalidInput},
        {11, kNoBody, true, 0.0, 0.0, 0, eInvalidInput},
        {12, kNone, true, 0.0, 0.0, 0, eNotImplementedYet},
        {12, kTool, false, 0.0, 0.0, 0, eInvalidInput},
        {37, kNone, true, 0.0, 0.0, 0, eNotImplementedYet},
        {37, kNone, true, 0.0, 0.0, 2, eNotImplementedYet},
        {37, kNone, true, 0.0, 0.0, 3, eInvalidInput},
        {37, kNone, true, 0.0, 0.0, -1, eInvalidInput},
        {37, kTool, false, 0.0, 0.0, 1, eInvalidInput},
        // The others take no arguments they would check.
        {14, kNone, false, kNaN, kNaN, -5, eNotImplementedYet},
    };
    // The region never gets a model of its own, so the checks and answers here do not depend on
    // the target having one.
    const WzSmartPtr<WzDbRegion> pRegion = createInstance<WzDbRegion>();
    WzDbModelerGeometryImpl& r = modelingImplOf(pRegion.get());
    for (const Case& c : kCases)
    {
        // c is a reference into kCases, so the pointer difference is the index of the case; it
        // tells apart cases with the same place.
        SCOPED_TRACE(std::to_string(c.place) + " " + std::to_string(&c - kCases));
        WzDbModelerGeometryImpl::OtherOperationArgs args;
        const WzDbEntity* kEntities[] = {nullptr, pTool.get(), pNoBody.get(), pLine.get()};
        args.pEntity = kEntities[c.entity];
        args.pObject = c.object ? pLine.get() : nullptr;
        args.distance = c.distance;
        args.angle = c.angle;
        args.kind = c.kind;
        giveCachedWire(r);
        EXPECT_EQ(r.otherOperation(c.place, args), c.result);
        // The places in the table are all modifying ones for a region, so one that passes its
        // checks drops the wires and a refused one keeps them.
        EXPECT_EQ(r.m_record.m_wires.empty(), c.result == eNotImplementedYet);
        EXPECT_EQ(r.modificationCount(), 0);
    }
}
} // namespace modeler_draw_test
