#pragma once
// What a view shows behind the drawing: the common base of the background
// objects of the "ACAD_BACKGROUND" dictionary. The graphics system asks a
// background for its drawable kind, makes the matching background traits
// and lets the background fill them.

#include "database/objectmodel/WzDbObject.h"

class WzDbObjectImpl;

class WzDbBackground : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBackground)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

protected:
    explicit WzDbBackground(WzDbObjectImpl* pImpl) noexcept;
};

// What every concrete background declares: its creation, its drawable kind,
// the traits it fills and its filing.
#define WZ_DB_BACKGROUND_MEMBERS(CLASS)                                    \
    WZ_RX_DECLARE_MEMBERS(CLASS)                                           \
    WZ_DB_FILES_OWN_STATE(WzDbBackground)                                  \
                                                                           \
public:                                                                    \
    static WzSmartPtr<CLASS> createObject();                               \
    DrawableType drawableType() const override;                            \
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;  \
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;                 \
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;              \
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;                 \
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
