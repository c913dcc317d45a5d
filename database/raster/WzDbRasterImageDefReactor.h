#pragma once
// The object a raster image owns and hangs on its definition as a persistent
// reactor: when the definition is modified, its image is marked modified so
// that it follows the definition.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbRasterImageDefReactorImpl : public WzDbObjectImpl
{
public:
    std::int32_t m_classVersion = 2;
};

class WzDbRasterImageDefReactor : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbRasterImageDefReactor)

    static WzSmartPtr<WzDbRasterImageDefReactor> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int32_t classVersion() const;
    // Marks the owning image modified; an owner that does not open is
    // passed over.
    void onModify(const WzDbObject* pDefinition) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbRasterImageDefReactor(WzDbRasterImageDefReactorImpl* pImpl) noexcept;
};

using WzDbRasterImageDefReactorPtr = WzSmartPtr<WzDbRasterImageDefReactor>;
