#pragma once
// Multiline styles: the parallel lines (offset, colour, linetype) of the
// multilines that refer to a style, their fill, caps and joints. Styles live
// in the named-objects dictionary "ACAD_MLINESTYLE" ("Standard" by default).

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "runtime/values/WzCmColor.h"

class WzAuditInfo;
class WzDbDatabase;
class WzDbMlineStyleImpl;

class WzDbMlineStyle : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbMlineStyle)

    // Style flags.
    enum : std::uint16_t
    {
        kFillOn = 0x1,
        kShowJoints = 0x2,
        kStartSquareCap = 0x10,
        kStartInnerArcs = 0x20,
        kStartRoundCap = 0x40,
        kEndSquareCap = 0x100,
        kEndInnerArcs = 0x200,
        kEndRoundCap = 0x400,
    };

    static WzSmartPtr<WzDbMlineStyle> createObject();
    // The "Standard" style of a new drawing: two elements at +0.5 and -0.5,
    // colour ByLayer, in the given (ByLayer) linetype.
    static WzSmartPtr<WzDbMlineStyle> createStandard(const WzDbObjectId& byLayerLinetypeId);
    static WzRxObjectPtr pseudoConstructor();

    WzString name() const;
    // 5 "Invalid input" for a name with a blank or over 31 characters in the
    // drawing's code page.
    void setName(const WzString& name);
    WzString description() const;
    void setDescription(const WzString& description);
    std::uint16_t flags() const;
    void setFlags(std::uint16_t flags);
    WzCmColor fillColor() const;
    void setFillColor(const WzCmColor& color);
    double startAngle() const;
    void setStartAngle(double angle);
    double endAngle() const;
    void setEndAngle(double angle);

    int numElements() const;
    // The element's values; 28 for an index outside the elements.
    void getElementAt(int index, double& offset, WzCmColor& color, WzDbObjectId& linetypeId) const;
    // Inserts the element before the first one whose offset is not greater,
    // so the list stays sorted by decreasing offset; answers its index.
    int addElement(double offset, const WzCmColor& color, const WzDbObjectId& linetypeId);

    // Cloning step: the object's placing into its owner dictionary, then,
    // for a clone of context 3 into a destination drawing, the style takes
    // the key its owner holds it under as its name (cut to 31 characters,
    // blanks made underscores, in the destination's code page).
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbMlineStyle(WzDbMlineStyleImpl* pImpl) noexcept;
};
using WzDbMlineStylePtr = WzSmartPtr<WzDbMlineStyle>;

// A name that breaks the naming rule is cut to 31 characters with blanks made
// underscores (a number is added while the owning dictionary holds it; the
// entry's key follows). With an audit report the finding is counted and
// reported, and the name changes only when the audit fixes errors.
void repairMlineStyleName(WzDbMlineStyle* pStyle, WzAuditInfo* pAuditInfo);

// After a file is read: linetypes older DWG files give by table index are
// looked up again, now that the linetype table is whole.
void restoreMlineStylesAfterLoad(WzDbDatabase* pDb);
