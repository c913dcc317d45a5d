#pragma once
// A reference to a coordination model: places the model by a 4 x 4 matrix
// and a units factor, and draws the rectangle at height 0 around the
// model's extents after both, while its definition says the model shows.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGeMatrix3d.h"

class WzDbNavisworksReferenceImpl : public WzDbEntityImpl
{
public:
    std::int16_t m_flags = 0;
    WzDbObjectId m_definitionId;
    WzGeMatrix3d m_transform;
    double m_unitsFactor = 1.0;
};

class WzDbNavisworksReference : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbNavisworksReference)

    static WzSmartPtr<WzDbNavisworksReference> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectId definitionId() const;
    void setDefinitionId(const WzDbObjectId& id);
    WzGeMatrix3d transform() const;
    void setTransform(const WzGeMatrix3d& m);
    double unitsFactor() const;
    void setUnitsFactor(double factor);

    // The matrix becomes matrix x X (X in the model's own axes); the
    // extended data stays as it is.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // The rectangle; nothing while the definition hides the model or the
    // extents or the matrix are not finite. Always true.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // In the fixed order; another group first gives 1 "Make me proxy".
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

protected:
    explicit WzDbNavisworksReference(WzDbNavisworksReferenceImpl* pImpl) noexcept;
};

using WzDbNavisworksReferencePtr = WzSmartPtr<WzDbNavisworksReference>;
