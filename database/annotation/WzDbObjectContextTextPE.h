#pragma once
// The object context extensions of single-line text, attribute definitions
// and attributes: data for a new annotation scale are the text's placement
// (position, alignment point, rotation, horizontal mode) copied as it stands
// and bound to the scale. Attributes and definitions get the multiline
// attribute form, whose embedded multiline data (for a multiline attribute)
// carry their box sizes to the new scale. An attribute that holds a
// multiline text gives that text the scale as well.

#include "database/annotation/WzDbObjectContextPE.h"

class WzDbObjectContextTextPE : public WzDbObjectContextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextTextPE)

    static WzRxObjectPtr pseudoConstructor();
    // Text scale data from the object's current placement; for attributes
    // and definitions multiline attribute data, whose embedded data (when
    // present) have their box sizes multiplied by (reference scale / new
    // scale) with both scales usable, and give their location's x and y to
    // the alignment point. 255 while the data class is not registered.
    WzDbObjectContextDataPtr createContextData(const WzDbObject* pObject, WzDbObjectContext* pContext,
                                               const WzDbObjectContext* pReference) const override;
    const WzRxClass* contextDataClass(const WzString& collectionName) const override;

protected:
    WzDbObjectContextTextPE() = default;
};

class WzDbObjectContextAttributePE : public WzDbObjectContextTextPE
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextAttributePE)

    static WzRxObjectPtr pseudoConstructor();
    // The embedded multiline text (when the attribute has one and its class
    // takes contexts) gets the context first, whatever it answers; then the
    // attribute itself. An object that is no attribute: NotThatKindOfClass.
    WzResult addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const override;

protected:
    WzDbObjectContextAttributePE() = default;
};
