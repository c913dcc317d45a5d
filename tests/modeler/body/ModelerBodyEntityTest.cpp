// A body beside its entity in a loaded drawing (TS1): handles pointed at
// the body's subentities through the entity's path, and by-layer colours
// replaced by the colour of the entity's layer.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisTestSupport.h"
#include "modeler/acis/records/ColoredEntity.h"
#include "modeler/acis/records/Face.h"
#include "modeler/body/ModelColors.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrVertex.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

namespace modeler_body_entity_test
{
using namespace acistest;

// Loads one drawing two ways and checks that they fit together: entityOf reads it into a database
// and finds the entity by handle, while the test pulls the same entity's SAT text out of the DXF
// and reads that into a body. The entity's id then serves as the path for handles into the body,
// and its layer supplies the colour that by-layer faces must end up with. SetUp installs the host
// hooks before the engine starts, and entityOf needs that running engine. The database stays in
// the fixture so that returned ids can still be opened.
class ModelerBodyEntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything is installed, because TearDown puts these back once the engine is
        // down.
        m_savedHooks = hostAppHooks();
        WzHostAppHooks hooks = m_savedHooks;
        wzDbSetHostAppHooks(hooks);
        setHostAppHooks(hooks);
        engineInitialize(&m_system);
        m_services.setMeterQuiet(true);
    }
    void TearDown() override
    {
        // The database has to be released while the engine is still running; left to the fixture's
        // destructor, it would go only after engineUninitialize.
        m_pDb = nullptr;
        engineUninitialize();
        setHostAppHooks(m_savedHooks);
    }

    // The id of the model-space entity with the handle (hex).
    WzDbObjectId entityOf(const std::string& path, const std::string& handle)
    {
        // Each char becomes one UTF-16 unit, so the path is taken to be plain ASCII.
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr pRead = m_services.readFile(WzString(wide.c_str()));
        // Kept in the member rather than a local, since the id handed back refers into this
        // database. Another call replaces it, and ids from the earlier call should not be used
        // after that.
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(pRead.get()));
        if (!m_pDb) return WzDbObjectId();
        const WzDbObjectPtr pTableObject = m_pDb->blockTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord.get());
            if (!pBlock) continue;
            // The blocks of the table are searched in turn, and the first entity whose handle
            // matches ends the search.
            for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
            {
                std::ostringstream text;
                // The handle is compared as text, so the argument must be in upper case without
                // prefix or leading zeros: 0x21D matches "21D" but not "21d" or "021D".
                text << std::uppercase << std::hex << e->objectId().handleRef().value();
                if (text.str() == handle) return e->objectId();
            }
        }
        return WzDbObjectId();
    }

    WzStaticRxObject<RxSystemServicesImpl> m_system;
    WzStaticRxObject<HvHostAppServices> m_services;
    WzHostAppHooks m_savedHooks;
    WzDbDatabasePtr m_pDb;
};

TEST_F(ModelerBodyEntityTest, HandlesFromPathsAndColoursOfTheLayer)
{
    const std::string path = std::string(WZ_TESTDATA) + "/drawings/2000/TS1.dxf";
    std::string sat;
    for (const DxfModel& m : satModelsOfDxf(path))
        if (m.handle == "21D") sat = m.sat;
    ASSERT_FALSE(sat.empty());
    const WzDbObjectId id = entityOf(path, "21D");
    ASSERT_FALSE(id.isNull());
    WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    ASSERT_EQ(pBody->readModel(streamOf(sat).get(), nullptr, true), WzResult{eOk});

    // Handles: a brep by kind 0, a face, edge or vertex by its own kind.
    WzDbObjectIdArray ids;
    ids.append(id);
    struct Case
    {
        int handle; // 0 brep, 1 face, 2 edge, 3 vertex
        std::int32_t kind;
        std::int64_t index;
        WzResult result;
    };
    // Indexes count from 1. The kind must suit the handle, so a face handle with an edge's path is
    // refused before it is bound. Failures differ by kind here: face 0 gives eInvalidIndex, while
    // vertex 9, one past the last that is accepted, gives eInvalidInput.
    const Case kCases[] = {
        {0, 0, 0, eOk},  {1, 1, 6, eOk}, {2, 2, 12, eOk}, {3, 3, 8, eOk}, {1, 2, 1, eWrongSubentityType},
        {2, 1, 1, eWrongSubentityType}, {0, 1, 1, eWrongSubentityType}, {1, 1, 0, eInvalidIndex},
        {3, 3, 9, eInvalidInput},
    };
    for (const Case& c : kCases)
    {
        WzBrBrep brep;
        WzBrFace face;
        WzBrEdge edge;
        WzBrVertex vertex;
        // The order must follow the numbering of Case::handle, which indexes this array.
        WzBrEntity* handles[] = {&brep, &face, &edge, &vertex};
        const WzDbSubentityPath subentPath(ids, WzDbSubentityId(c.kind, c.index));
        EXPECT_EQ(pBody->initBrEntity(*handles[c.handle], subentPath), c.result)
            << c.handle << " " << c.kind << " " << c.index;
        if (c.result == eOk)
        {
            EXPECT_FALSE(handles[c.handle]->isNull());
        }
    }

    // By-layer faces take the RGB of the entity's layer.
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pObject.get());
    const WzDbObjectPtr pLayerObject = pEntity->layerId().open(WzDb::kForRead);
    const WzCmColor layerColor = checkedCast<WzDbLayerTableRecord>(pLayerObject.get())->color();
    // A true colour carries its RGB in the low 24 bits; otherwise the layer's index is looked up
    // in the palette.
    const std::uint32_t expected = layerColor.isByColor() ? (layerColor.color() & 0xFFFFFF)
                                                          : WzCmEntityColor::indexToRgb(std::uint8_t(layerColor.colorIndex()));
    WzCmColor byLayer;
    byLayer.setColorMethod(WzCmEntityColor::kByLayer);
    // Colours already on the faces go first, because setColor leaves a face that has its own
    // colour alone and the check below expects one colour everywhere.
    pBody->model()->removeColourAttributes();
    ASSERT_EQ(pBody->setColor(byLayer), WzResult{eOk});
    // The entity is passed so that by-layer can be resolved through its layer.
    normalizeModelColors(*pBody->model(), pEntity.get());
    for (const ACIS::Face* pFace : pBody->model()->faceList())
    {
        // Starting at -1, outside the range of a colour part, shows up a part that was never
        // written.
        double r = -1, g = -1, b = -1;
        ASSERT_TRUE(pFace->attachedRgb(r, g, b));
        // Parts are stored as fractions of 255: 0xFF8000 gives 1.0, 128/255 and 0.
        EXPECT_DOUBLE_EQ(r, ((expected >> 16) & 255) / 255.0);
        EXPECT_DOUBLE_EQ(g, ((expected >> 8) & 255) / 255.0);
        EXPECT_DOUBLE_EQ(b, (expected & 255) / 255.0);
    }
}
} // namespace modeler_body_entity_test
