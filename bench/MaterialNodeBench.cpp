// Material lookups of the node cache: 100,000 entities over 10 materials
// ask the model's material cache for their material in every frame; the
// material's attribute step runs once per material.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiMaterialTraits.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/module/WzGsModuleObject.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
// A drawable that stands in for a material. It keeps the cache node pointer it is handed and
// counts its attribute steps, so the benchmark can tell a cached lookup from a repeated one.
class BenchMaterial : public WzGiDrawable
{
public:
    explicit BenchMaterial(WzDbObjectId id) : m_id(id) {}
    ~BenchMaterial() override
    {
        // The node holds on to a drawable it does not own, so it is told before the object goes.
        // The pointer is null until setGsNode gives one.
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++steps;
        // Traits of another kind are let through: the step is still counted, but no channel flags
        // are set.
        if (auto* pMaterial = dynamic_cast<WzGiMaterialTraits*>(pTraits)) pMaterial->setChannelFlags(3);
        return 0;
    }
    WzGsCache* node = nullptr;
    std::uint64_t steps = 0;

private:
    WzDbObjectId m_id;
};

class BenchMaterialVectorizer : public WzGiBaseVectorizer
{
};

// The open function below is a lambda without captures, so it reaches the table through this
// pointer. It must be set before the first lookup and stay valid until the model is released.
std::vector<std::pair<WzDbObjectId, BenchMaterial*>>* g_benchMaterials = nullptr;

void BM_MaterialLookups100kOver10(benchmark::State& state)
{
    WzStaticRxObject<RxSystemServicesImpl> services;
    rxInitialize(&services);
    acquireGsModule();
    {
        // The inner scope destroys these before the module is released. The stubs come first, so
        // they die last: each id is made from a stub's address, and unique_ptr keeps that address
        // fixed while the vector grows.
        std::vector<std::unique_ptr<WzDbStub>> stubs;
        std::vector<std::unique_ptr<WzStaticRxObject<BenchMaterial>>> materials;
        std::vector<std::pair<WzDbObjectId, BenchMaterial*>> table;
        for (int k = 0; k < 10; ++k)
        {
            stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x100 + k)));
            materials.push_back(std::make_unique<WzStaticRxObject<BenchMaterial>>(WzDbObjectId(stubs.back().get())));
            table.emplace_back(materials.back()->id(), materials.back().get());
        }
        g_benchMaterials = &table;
        WzSmartPtr<WzGsBaseModel> model = WzRxObjectImpl<WzGsBaseModel>::createObject();
        model->setOpenDrawableFn([](WzDbObjectId id) {
            for (const auto& e : *g_benchMaterials)
                if (e.first == id) return WzGiDrawablePtr(e.second);
            return WzGiDrawablePtr();
        });
        BenchMaterialVectorizer vectorizer;
        // Entity 95 asks for entry 9 and entity 100 for entry 0 again, so the material changes at
        // every tenth call.
        WzGsMaterialCache* pCache = model->materialCache();
        // Ten entities of each material in a row, as a drawing's runs.
        for (auto _ : state)
            for (int e = 0; e < 100000; ++e) pCache->setMaterial(vectorizer, table[std::size_t((e / 10) % 10)].first);
        state.SetItemsProcessed(std::int64_t(state.iterations()) * 100000);
        // The sum covers the whole run and is not divided by the iterations: one step per material
        // gives 10 however long the run.
        std::uint64_t steps = 0;
        for (const auto& m : materials) steps += m->steps;
        state.counters["attribute steps"] = double(steps);
        // The model goes while the materials and the table still exist, and only then is the table
        // pointer cleared.
        model = nullptr;
        g_benchMaterials = nullptr;
    }
    releaseGsModule();
    rxUninitialize();
}
BENCHMARK(BM_MaterialLookups100kOver10)->Unit(benchmark::kMillisecond);
}  // namespace
