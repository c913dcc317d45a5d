#pragma once
// The object context extension of multiline text: data for a new annotation
// scale are the text's layout and columns with its four box sizes carried
// from the default scale to the new one.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextMTextPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextMTextPE)

    static WzRxObjectPtr pseudoConstructor();
    // Multiline text data from the text; with both scales usable the actual
    // and defined heights and widths are multiplied by (reference scale /
    // new scale). 255 while the data class is not registered.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextMTextPE() = default;
};
