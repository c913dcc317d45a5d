#pragma once
// The material resolver a modeler-geometry entity installs in its body for
// one drawing call: a face's material key becomes a material of the
// database being drawn. Keys are the entity's material entries first, then
// handles of the entity's own database; drawn into another database, a
// material is found there by its name.

#include <vector>

#include "database/modelerentities/WzMaterialResolver.h"

class WzDbDatabase;
class WzModelerGeometry;
struct WzDbModelerMaterial;

class WzDbMaterialResolver : public WzMaterialResolver
{
public:
    // Installed in the body (when given) until destruction; the entries are
    // the entity's own, read in place.
    WzDbMaterialResolver(WzDbDatabase* pTarget, WzDbDatabase* pSource, WzModelerGeometry* pBody,
                         const std::vector<WzDbModelerMaterial>& entries);
    ~WzDbMaterialResolver() override;
    WzDbMaterialResolver(const WzDbMaterialResolver&) = delete;
    WzDbMaterialResolver& operator=(const WzDbMaterialResolver&) = delete;

    // 26 for a key that names nothing, 24 for an object that cannot be
    // opened, 39 for one that is not a material.
    WzResult resolve(std::uint64_t key, WzDbObjectId& materialId) override;

    // The key of an entry: high x 2^32 + low, both halves signed.
    static std::uint64_t entryKey(const WzDbModelerMaterial& entry) noexcept;

private:
    WzDbDatabase* m_pTarget;
    WzDbDatabase* m_pSource;
    WzModelerGeometry* m_pBody;
    const std::vector<WzDbModelerMaterial>& m_entries;
};
