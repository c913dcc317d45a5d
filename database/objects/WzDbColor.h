#pragma once
// The colour object: one full colour (packed value, colour name and book name)
// kept as a database object, so that entities and layers can refer to a named
// book colour by id.

#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzCmColor.h"

class WzDbColorImpl;

class WzDbColor : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbColor)

    // A new colour object (by layer, no names), open for write.
    static WzSmartPtr<WzDbColor> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The stored colour; requires the object open.
    const WzCmColor& cmColor() const;
    // Copies value and both names; runs the write-open step.
    void setCmColor(const WzCmColor& color);
    // A true colour with the stored colour's red, green and blue; requires
    // the object open.
    WzCmEntityColor entityColor() const;

    // The colour after the object's base data: a bare index up to release
    // 2000, the full colour record after.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // "AcDbColor", then (from version code 24 on) the colour's 62, 420 and
    // 430 groups. Reading starts from ByLayer once the marker is there.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The colour is all the class adds, and it is filed.
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbColor(WzDbColorImpl* pImpl) noexcept;
};
