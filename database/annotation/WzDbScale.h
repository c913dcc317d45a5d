#pragma once
// The persistent annotation scale, one per entry of "ACAD_SCALELIST", the 33
// default scales an empty list receives, and the mirroring of the list into
// the database's two context collections.

#include "database/annotation/WzDbObjectContext.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbAuditInfo;
class WzDbIdMapping;
struct WzDbIdPair;

class WzDbScaleImpl : public WzDbObjectImpl
{
public:
    WzDbScaleImpl() { m_scale.m_isTemporary = false; }
    // For versions up to 16 the scale is erased; for 17 to 21 too unless the
    // host's SAVEROUNDTRIP is on, and then, with a non-zero flag, a proxy
    // object of the version takes the scale's identity (and is answered).
    WzDbObjectPtr decomposeForSave(WzDbObject* pObject, int flag, int version);

    // The field table takes the units as they come: its step puts 1 in
    // place of a number that is not finite.
    static constexpr bool kChecksItsNumbers = true;

    WzDbAnnotationScaleData m_scale;
};

class WzDbScale : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbScale)

    // Undo opcode of a rename: the old name as text follows.
    enum : std::int16_t { kRenameUndoOpcode = 0 };

    static WzSmartPtr<WzDbScale> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Getters: 61 unless open.
    WzString scaleName() const;
    double paperUnits() const;
    double drawingUnits() const;
    bool isUnitScale() const;
    bool isTemporary() const;
    // Paper / drawing units; 0 when |drawing units| is not above 1e-10.
    double scaleRatio() const;

    // Renames with undo (opcode 0, old name) and moves both collections'
    // entries to the new name; an equal name changes nothing; a scale outside
    // a database only stores the name.
    void setScaleName(const WzString& name);
    // Stores the name without write-open step, undo or collection update.
    void setScaleNameRaw(const WzString& name);
    // Setters: the write-open step first (62).
    void setPaperUnits(double value);
    void setDrawingUnits(double value);
    void setIsUnitScale(bool value);
    void setIsTemporary(bool value);

    // Erasing takes the name out of both collections (a current context of
    // this scale is replaced by the database's current scale); un-erasing
    // registers fresh contexts in both.
    WzResult subErase(bool erasing) override;
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override;
    // Places a clone into a dictionary of the destination: a same-valued
    // scale of the name takes its place, a clashing name gets a free one
    // ("_XREF" for external references). 187 for an owner that is no
    // dictionary.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

    const WzDbAnnotationScaleData& scaleData() const;

protected:
    explicit WzDbScale(WzDbScaleImpl* pImpl) noexcept;

private:
    // A clone merged into the same-valued scale of the list (duplicate
    // records mode 2): the objects it owns go over to that scale, which
    // leaves its reactor on the list to the clone.
    void redirectOwnedTo(const WzDbObjectId& scaleId, const WzDbObjectId& listId);
};

using WzDbScalePtr = WzSmartPtr<WzDbScale>;

// One default scale: dictionary key, name, paper and drawing units.
struct WzDbDefaultScale
{
    const char16_t* key;
    const char16_t* name;
    double paperUnits;
    double drawingUnits;
};
// The 33 defaults in list order ("A0" "1:1" first).
extern const WzDbDefaultScale kWzDefaultScales[33];

// Fills an empty "ACAD_SCALELIST" (made when missing) and both collections
// with the defaults; "1:1" becomes the current annotation scale. A list with
// entries is left alone.
void addDefaultScales(WzDbDatabase* pDb);
// Fills both collections from the scale list while the scale collection is
// empty. Proxies are asked to become scales; entries that stay of another
// class throw 169 without audit, and are reported and erased with one. An
// empty list gets the defaults.
void syncScaleCollections(const WzDbObjectId& scaleListId, WzDbAuditInfo* pAuditInfo = nullptr);
// Registers a context of the collection's kind for the scale (nothing when
// its name is there already).
void addScaleToCollection(const WzDbScale* pScale, WzDbAnnotationScaleCollection* pCollection);
void addScaleToViewCollection(const WzDbScale* pScale, WzDbAnnotationScaleCollection* pCollection);
void addScaleToCollection(const WzDbObjectId& scaleId, WzDbAnnotationScaleCollection* pCollection);
void addScaleToViewCollection(const WzDbObjectId& scaleId, WzDbAnnotationScaleCollection* pCollection);
// Whether the name is taken in the scale list; freeName is the name, or
// "name(2)", "name(3)" ... the first that is free; sameValuedId the first
// clashing scale whose units equal those of pPlaced within 1e-10.
bool findFreeScaleName(const WzString& name, const WzDbObjectId& scaleListId, const WzDbScale* pPlaced,
                       WzString& freeName, WzDbObjectId& sameValuedId);
