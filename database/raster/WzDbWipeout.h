#pragma once
// A wipeout: a raster image without a definition whose one-pixel image
// space holds the masked shape as its clip boundary. It fills that shape
// with the output's background colour, masking what was drawn before it,
// and draws its frame as the WIPEOUTFRAME header variable says.

#include "database/raster/WzDbRasterImage.h"

class WzDbWipeoutImpl;

class WzDbWipeout : public WzDbRasterImage
{
    WZ_RX_DECLARE_MEMBERS(WzDbWipeout)

    static WzSmartPtr<WzDbWipeout> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Sets the square of the points' plane that holds them and the points as
    // the boundary in its space; 146 "Non coplanar geometry" or 147
    // "Degenerate geometry" with nothing changed.
    void setFrom(const WzArray<WzGePoint3d>& points);

    // Always complete: fill and frame.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbWipeout(WzDbWipeoutImpl* pImpl) noexcept;
};

using WzDbWipeoutPtr = WzSmartPtr<WzDbWipeout>;
