#pragma once
// Attributes (a named value of a block reference) and attribute definitions
// (their templates inside a block): texts with a tag, behaviour flags, a field
// length, the lock-position flag and, for multiline attributes, an embedded
// multiline text; a definition also has a prompt.

#include <cstdint>

#include "database/text/WzDbText.h"

class WzDbAttributeImpl;
class WzDbAttributeDefinitionImpl;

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
};

class WzDbAttribute : public WzDbText
{
    WZ_RX_DECLARE_MEMBERS(WzDbAttribute)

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

    // Drawn by ATTMODE (without database: 1) and visibility; per viewport
    // while annotative or drawn by an annotative reference.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;

    // Text fields, then the attribute's.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbAttribute(WzDbAttributeImpl* pImpl) noexcept;
};

using WzDbAttributePtr = WzSmartPtr<WzDbAttribute>;

class WzDbAttributeDefinition : public WzDbText
{
    WZ_RX_DECLARE_MEMBERS(WzDbAttributeDefinition)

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

    // The tag outside blocks, the value of a shown constant definition in a
    // block, nothing for the others (which are also flagged invisible).
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;

    // Text fields, the attribute part, then the definition's.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbAttributeDefinition(WzDbAttributeDefinitionImpl* pImpl) noexcept;
};

using WzDbAttributeDefinitionPtr = WzSmartPtr<WzDbAttributeDefinition>;
