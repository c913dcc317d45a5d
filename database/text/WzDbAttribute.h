#pragma once
// Attributes (a named value of a block reference) and attribute definitions
// (their templates inside a block): texts with a tag, behaviour flags, a field
// length, the lock-position flag and, for multiline attributes, an embedded
// multiline text; a definition also has a prompt.

#include <cstdint>

#include "database/text/WzDbText.h"

class WzDbR12DwgRecord;
class WzDbAttributeImpl;
class WzDbMText;
class WzGeMatrix3d;
class WzGeScale3d;
class WzGeVector3d;
class WzDbAttributeDefinitionImpl;
class WzDbAttributeDefinition;

// The accessors both classes share over the attribute record.
class WzDbAttributeFields
{
public:
    static WzString tag(const WzDbText* p);
    static void setTag(WzDbText* p, const WzString& tag);
    static bool flag(const WzDbText* p, std::uint8_t bit);
    static void setFlag(WzDbText* p, std::uint8_t bit, bool on);
    static std::int16_t fieldLength(const WzDbText* p);
    static bool isMTextAttribute(const WzDbText* p);
    // Write-open step, then the embedded multiline text made or refreshed
    // from the text data at the current scale.
    static void buildMTextAttribute(WzDbText* p);
    static WzSmartPtr<WzDbMText> mtextAttribute(const WzDbText* p);
    static void setMTextAttribute(WzDbText* p, WzDbMText* pMText);
};

class WzDbAttribute : public WzDbText
{
    WZ_RX_DECLARE_MEMBERS(WzDbAttribute)
    WZ_DB_FILES_OWN_STATE(WzDbText)

    WzDbAttribute();
    static WzSmartPtr<WzDbAttribute> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString tag() const { return WzDbAttributeFields::tag(this); }
    void setTag(const WzString& tag) { WzDbAttributeFields::setTag(this, tag); }
    bool isInvisible() const { return WzDbAttributeFields::flag(this, 0x01); }
    void setInvisible(bool on) { WzDbAttributeFields::setFlag(this, 0x01, on); }
    bool isConstant() const { return WzDbAttributeFields::flag(this, 0x02); }
    bool isVerifiable() const { return WzDbAttributeFields::flag(this, 0x04); }
    bool isPreset() const { return WzDbAttributeFields::flag(this, 0x08); }
    bool lockPositionInBlock() const { return WzDbAttributeFields::flag(this, 0x10); }
    void setLockPositionInBlock(bool on) { WzDbAttributeFields::setFlag(this, 0x10, on); }
    std::int16_t fieldLength() const { return WzDbAttributeFields::fieldLength(this); }
    bool isMTextAttribute() const { return WzDbAttributeFields::isMTextAttribute(this); }
    // The embedded multiline text (a new reference), or null.
    WzSmartPtr<WzDbMText> mtextAttribute() const;
    // Takes a reference to the text (null makes the attribute single-line).
    void setMTextAttribute(WzDbMText* pMText) { WzDbAttributeFields::setMTextAttribute(this, pMText); }
    // Makes the attribute a multiline attribute, or refreshes its embedded
    // text, from the text data at the current scale.
    void buildMTextAttribute() { WzDbAttributeFields::buildMTextAttribute(this); }

    // Makes the attribute from a definition of the reference's block (open
    // for read): the definition's entity properties and extended data, its
    // text fields, tag, field length and flags, the annotative state of
    // block and definition, then transformByBlock.
    void setAttributeFromBlock(const WzDbAttributeDefinition* pDefinition, const WzGeMatrix3d& blockTransform);
    // Places a freshly made attribute by the block transform (MIRRTEXT as the
    // text's transformation; at the default scale's data when another scale
    // is current).
    void transformByBlock(const WzGeMatrix3d& blockTransform);

    // Drawn by ATTMODE (without database: 1) and visibility; per viewport
    // while annotative or drawn by an annotative reference.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // After a change (not while a file is read or an undo runs): the "TEXT"
    // field's text, the alignment and the embedded multiline text again.
    void subClose() override;

    // Text fields, then the attribute's.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbAttribute.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbAttribute(WzDbAttributeImpl* pImpl) noexcept;
};

using WzDbAttributePtr = WzSmartPtr<WzDbAttribute>;

class WzDbAttributeDefinition : public WzDbText
{
    WZ_RX_DECLARE_MEMBERS(WzDbAttributeDefinition)
    WZ_DB_FILES_OWN_STATE(WzDbText)

    WzDbAttributeDefinition();
    static WzSmartPtr<WzDbAttributeDefinition> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString prompt() const;
    void setPrompt(const WzString& prompt);
    WzString tag() const { return WzDbAttributeFields::tag(this); }
    void setTag(const WzString& tag) { WzDbAttributeFields::setTag(this, tag); }
    bool isInvisible() const { return WzDbAttributeFields::flag(this, 0x01); }
    void setInvisible(bool on) { WzDbAttributeFields::setFlag(this, 0x01, on); }
    bool isConstant() const { return WzDbAttributeFields::flag(this, 0x02); }
    void setConstant(bool on) { WzDbAttributeFields::setFlag(this, 0x02, on); }
    bool isVerifiable() const { return WzDbAttributeFields::flag(this, 0x04); }
    bool isPreset() const { return WzDbAttributeFields::flag(this, 0x08); }
    bool lockPositionInBlock() const { return WzDbAttributeFields::flag(this, 0x10); }
    void setLockPositionInBlock(bool on) { WzDbAttributeFields::setFlag(this, 0x10, on); }
    std::int16_t fieldLength() const { return WzDbAttributeFields::fieldLength(this); }
    bool isMTextAttribute() const { return WzDbAttributeFields::isMTextAttribute(this); }
    // The embedded multiline text (a new reference), or null.
    WzSmartPtr<WzDbMText> mtextAttribute() const;
    // Takes a reference to the text (null makes the attribute single-line).
    void setMTextAttribute(WzDbMText* pMText) { WzDbAttributeFields::setMTextAttribute(this, pMText); }
    // Makes the attribute a multiline attribute, or refreshes its embedded
    // text, from the text data at the current scale.
    void buildMTextAttribute() { WzDbAttributeFields::buildMTextAttribute(this); }

    // The tag outside blocks, the value of a shown constant definition in a
    // block, nothing for the others (which are also flagged invisible).
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // The text's close step, then the embedded multiline text made again
    // from the text data, also while a file is read.
    void subClose() override;

    // Text fields, the attribute part, then the definition's.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbAttributeDefinition.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbAttributeDefinition(WzDbAttributeDefinitionImpl* pImpl) noexcept;
};

using WzDbAttributeDefinitionPtr = WzSmartPtr<WzDbAttributeDefinition>;

// The scale (lengths of the three axes), the normal (the z axis; kept when
// the matrix has none) and the rotation of the x axis within the normal's
// plane, in [0, 2 pi), of a block transform.
void decomposeBlockTransform(const WzGeMatrix3d& m, WzGeScale3d& scale, double& rotation, WzGeVector3d& normal);
