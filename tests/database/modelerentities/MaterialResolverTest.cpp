// The material resolver of a modeler-geometry entity: a face's key found
// among the entity's material entries or as a handle of its database, and,
// drawn into another database, the material of the same name there.

#include <gtest/gtest.h>

#include <vector>

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbMaterialResolver.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMaterial.h"
#include "fileio/DwgLoadFixture.h"

namespace material_resolver_test
{
// A body that keeps only the resolver it is given.
class ResolverHolder : public WzModelerGeometry
{
public:
    WzResult writeModel(WzStreamBuf*, std::uint32_t, bool) override { return eOk; }
    WzResult setMaterialResolver(void* pResolver) override
    {
        held = pResolver;
        return eOk;
    }
    void* held = nullptr;
};

class MaterialResolverTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pSource = newDrawing();
        m_pTarget = newDrawing();
    }
    void TearDown() override
    {
        m_pSource = m_pTarget = nullptr;
        DwgLoadFixture::TearDown();
    }
    // A new material of the name in the drawing's materials dictionary.
    WzDbObjectId addMaterial(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzDbMaterialPtr p = WzDbMaterial::createObject();
        p->setName(WzString(name));
        const WzDbDictionaryPtr pDictionary =
            checkedCast<WzDbDictionary>(pDb->materialDictionaryId(false).open(WzDb::kForWrite).get());
        return pDictionary->setAt(WzString(name), p.get());
    }
    static std::uint64_t handleOf(const WzDbObjectId& id) { return id.handleRef().value(); }

    WzDbDatabasePtr m_pSource, m_pTarget;
};

TEST_F(MaterialResolverTest, KeysResolveByEntryHandleAndName)
{
    const WzDbObjectId steel = addMaterial(m_pSource.get(), u"Steel");
    const WzDbObjectId glass = addMaterial(m_pSource.get(), u"Glass");
    const WzDbObjectId steelThere = addMaterial(m_pTarget.get(), u"Steel");
    // An entry naming glass under a key that is no handle, one whose low
    // half has its top bit set, and one without a material.
    const std::vector<WzDbModelerMaterial> entries = {
        {0x1234, 0x7, glass},
        {std::int32_t(0x80000005u), 0x2, steel},
        {0x99, 0x0, WzDbObjectId()},
    };
    struct Case
    {
        WzDbDatabase* pTarget;
        std::uint64_t key;
        WzResult result;
        WzDbObjectId id;
    };
    const Case kCases[] = {
        // The entry first, without looking at handles.
        {m_pSource.get(), (std::uint64_t(7) << 32) + 0x1234, eOk, glass},
        // Both halves signed: high x 2^32 + (low - 2^32).
        {m_pSource.get(), std::uint64_t(std::int64_t(2) * (std::int64_t(1) << 32) + (0x80000005ll - (1ll << 32))), eOk,
         steel},
        {m_pSource.get(), (std::uint64_t(2) << 32) + 0x80000005u, eKeyNotFound, WzDbObjectId()},
        // A handle of the entity's own database.
        {m_pSource.get(), handleOf(steel), eOk, steel},
        // An entry without a material falls back on the handle: none here.
        {m_pSource.get(), 0x99, eKeyNotFound, WzDbObjectId()},
        // Not a material: the layer.
        {m_pSource.get(), handleOf(m_pSource->layerZeroId()), eWrongObjectType, WzDbObjectId()},
        // Drawn into another database: the material of that name there,
        // else the entity's own.
        {m_pTarget.get(), handleOf(steel), eOk, steelThere},
        {m_pTarget.get(), handleOf(glass), eOk, glass},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.key);
        WzStaticRxObject<ResolverHolder> body;
        WzDbObjectId id;
        {
            WzDbMaterialResolver resolver(c.pTarget, m_pSource.get(), &body, entries);
            EXPECT_EQ(body.held, static_cast<WzMaterialResolver*>(&resolver));
            EXPECT_EQ(resolver.resolve(c.key, id), c.result);
        }
        EXPECT_EQ(body.held, nullptr);
        EXPECT_EQ(id, c.id);
    }
}
} // namespace material_resolver_test
