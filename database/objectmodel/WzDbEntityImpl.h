#pragma once
// The implementation record of entities (so far the members that the common
// entity operations use) and of planar entities.

#include <cstdint>
#include <memory>
#include <utility>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/values/WzCmEntityColor.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix3d;
class WzDbDxfFiler;
class WzMaterialMapping;
class WzDbContextDataSet;
class WzDbObjectContextData;
class WzDbEntity;
class WzGiSubEntityTraits;

// What few entities carry, kept apart so that a plain entity holds one
// pointer for all of it: visual styles, proxy graphics kept from the file,
// the neighbours of older files and the material mapping of the xdata.
struct WzDbEntityRareData
{
    WzDbObjectId m_visualStyleIds[3];
    WzArray<std::uint8_t> m_graphicsData;
    // Shared between copies.
    std::shared_ptr<std::pair<WzDbObjectId, WzDbObjectId>> m_pEntityLinks;
    // Read from the xdata (valid while kMaterialMappingCached).
    std::shared_ptr<WzMaterialMapping> m_pMaterialMapping;
};

class WzDbEntityImpl : public WzDbObjectImpl
{
public:
    // Material mode in bits 3 and 4 of the flag byte.
    enum MaterialMode : std::uint8_t
    {
        kMaterialByLayer = 0,
        kMaterialByBlock = 1,
        kMaterialGlobal = 2,
        kMaterialNone = 3,
    };

    // A new entity's graphics count as changed until it is first closed.
    WzDbEntityImpl() { setFlags(kGraphicsChanged); }
    ~WzDbEntityImpl() override;

    // Keeps the graphics-changed bit in step with the modified bit: a
    // modified entity must be drawn again, and its cached material mapping
    // and linestyle-modifier answer are read again.
    void setModified(bool bModified) override
    {
        WzDbObjectImpl::setModified(bModified);
        if (bModified)
        {
            setFlags(kGraphicsChanged);
            m_entityFlags &= std::uint8_t(~(kMaterialMappingCached | kLinestyleAnswerCached | kHasLinestyleModifiers));
        }
        else
            clearFlags(kGraphicsChanged);
    }

    // True while no previous/next entity pair is held (files up to R2000
    // keep one per entity).
    virtual bool hasNoEntityLinks() const;
    // The save-time conversion for an older file (format 0 DWG, 1 DXF, and
    // the version code), run by the owning block: writeRoundTripData here;
    // classes that convert more run this first.
    virtual void decomposeForSave(WzDbObject* pEntity, int format, int version);
    // The per-scale context data of the entity (annotative kinds make one
    // when constructed); null for other entities.
    WzDbContextDataSet* objectContextData() const override { return m_pContextDataSet; }
    // The base audit, then the properties every entity has: the plot style
    // name (by object id), a colour index outside 0..256, a linetype scale
    // not above 0, a linetype or layer that opens no record of its kind and
    // a material the materials dictionary does not hold. Entity classes that
    // audit more run this first.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // After a load: the properties an older release kept for this one in the
    // "ACAD" extended data (lineweight, true colour, material, shadow flags,
    // visual styles, boundary reactors) are put back and their groups taken
    // out. A block that lacks its values is dropped and the host warned; the
    // entity stays as read.
    // Also: an entity naming a colour-book colour takes that colour object's
    // colour; an entity with scale data reads it and, when annotative, is
    // counted by its database. The graphics-changed bit is cleared.
    void restoreRoundTripData(WzDbObject* pObject, int format, int version);
    // Before a save in a format (0 DWG) and version code: an annotative
    // entity is decomposed first (decomposeAnnotative); when it was not
    // replaced, a DWG save above code 16 with SAVEROUNDTRIP on writes the
    // "ACAD" blocks of what the version cannot hold: lineweight (up to code
    // 21), true colour (23), material and shadow flags (25), visual styles
    // (27). Each block goes right after the 1001 "ACAD" item, so the last
    // written stands first. Writing clears the graphics-changed bit.
    void writeRoundTripData(WzDbObject* pObject, int format, int version);
    // For versions without annotative entities (code below 29, or any code in
    // another format): up to code 16 the "AcadAnnotative" xdata goes; later
    // codes put an annotative entity with several scales (SAVEFIDELITY on)
    // into a new anonymous block, one copy per scale on the scale's layer,
    // the block reference taking the entity's id (true answered); with one
    // scale or SAVEFIDELITY off the entity keeps its place, with SAVEFIDELITY
    // on moved to its scale's layer. False when nothing replaced the entity.
    bool decomposeAnnotative(WzDbObject* pObject, int format, int version);
    // An entity of a block recomposed after an older version's decomposition:
    // on a layer made for one scale it takes that scale (marked annotative)
    // and returns to the layer the scale's layer was copied from; on an
    // erased layer, the layer is brought back (layer "0" when it cannot be).
    // Then the default scale data, if any, apply to the entity.
    void composeAnnotativeDecomposition(WzDbObject* pObject);
    // Among the scale entries of the default entry's scale the first is the
    // default and the later ones are not; in format 1, or when several
    // entries had that scale, the entity takes the first one's data.
    void fixDefaultScaleContext(WzDbObject* pEntity, int format);
    WzDbContextDataSet* contextDataSet() const { return m_pContextDataSet; }
    // Gives the entity an empty context data set (the annotative kinds).
    void makeContextDataSet();
    // The context data of the current annotation scale, else the default
    // data; null without database or scale data. While the database reads a
    // file no scale is looked for.
    WzSmartPtr<WzDbObjectContextData> currentScaleContextData(const WzDbObject* pEntity) const;
    // Drops the later entries of the scale list that repeat an earlier scale
    // (the default flag stays with the earlier entry).
    void dropDuplicateScaleContexts(WzDbObject* pEntity, int format);
    // The entity's own properties take the values of the context data; the
    // previous data are those they held until then. Nothing here.
    virtual void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                                  const WzDbObjectContextData* pPrevious);
    // The linetype id; an entity without one takes (and keeps) its database's
    // ByLayer linetype. Null without database.
    virtual WzDbObjectId linetypeId();
    // Stores the id; an entity without database takes the id's database.
    virtual void setLinetypeId(const WzDbObjectId& id);
    // The material id; without one the default material of the material mode
    // (none for mode 3), kept once found. Null without database.
    virtual WzDbObjectId materialId();
    // Resizes the stored graphics data and answers its writable buffer; null
    // for 0 bytes.
    virtual std::uint8_t* setGraphicsDataSize(std::uint32_t byteCount);
    virtual const std::uint8_t* graphicsData(std::uint32_t& byteCount) const;

    // Bits of the set-properties byte: which properties were given.
    enum SetFlag : std::uint8_t
    {
        kHiddenSet = 0x01,
        kLinetypeScaleSet = 0x02,
        kColorSet = 0x04,
        kTransparencySet = 0x08,
        kLineweightSet = 0x10,
        kPlotStyleSet = 0x20,
        kThicknessSet = 0x40,
        kAllFileSet = 0x7E,  // what the file readers set
    };
    // Bits of the entity flag byte.
    enum EntityFlag : std::uint8_t
    {
        kNoReceiveShadows = 0x01,
        kNoCastShadows = 0x02,
        kInvisible = 0x04,
        kMaterialMappingCached = 0x20,
        kLinestyleAnswerCached = 0x40,
        kHasLinestyleModifiers = 0x80,
    };

    // The layer id; without one, layer "0" of the database (kept when it
    // belongs to the entity's database). Null without database.
    WzDbObjectId layerId();
    // Stores the id; an entity without database takes the id's database.
    void setLayerId(const WzDbObjectId& id);
    // Stores the previous and next entity of older files; both null drops the pair.
    void setEntityLinks(const WzDbObjectId& previous, const WzDbObjectId& next);
    // The thickness of entities that have one; the base keeps none.
    virtual double thickness() const { return 0.0; }
    virtual void setThickness(double) {}
    // Reads one DXF group of the common entity data (entity classes handle
    // their own codes and pass the others on). pGraphics collects 310 data.
    virtual void readDxfGroup(WzDbObject* pEntity, WzDbDxfFiler* pFiler, int groupCode,
                              WzArray<std::uint8_t>* pGraphics);

    // The entity's drawing as proxy graphics for a version code: a block of an
    // 8-byte head (total size, record count) and the records; classes that
    // record differently replace it.
    virtual void makeProxyGraphics(WzDbEntity* pEntity, WzArray<std::uint8_t>& out, int version);
    // Whether the entity drawn with the traits has linestyle modifiers, asked
    // of the class's extension when the entity has extended data and kept
    // until the entity is modified; a kept yes is asked again each time.
    void checkLinestyleModifiers(const WzDbEntity* pEntity, const WzGiSubEntityTraits* pTraits);

    // The "ACAD" round-trip blocks of restoreRoundTripData.
    void restoreAcadBlocks(WzDbObject* pObject);

    MaterialMode materialMode() const noexcept { return MaterialMode((m_entityFlags >> 3) & 0x3); }
    void setMaterialMode(MaterialMode mode) noexcept
    {
        m_entityFlags = std::uint8_t((m_entityFlags & ~0x18u) | ((unsigned(mode) & 0x3u) << 3));
    }

    // --- rarely set data (see WzDbEntityRareData) ---------------------------------
    // The record of an entity that has one, else an empty one.
    const WzDbEntityRareData& rare() const noexcept;
    // The record for a change, made when first needed.
    WzDbEntityRareData& editRare();
    const WzDbObjectId& visualStyleId(int index) const noexcept { return rare().m_visualStyleIds[index]; }
    // A null id stored into an entity without the record makes none.
    void setVisualStyleId(int index, const WzDbObjectId& id);
    // The proxy graphics kept from the file.
    const WzArray<std::uint8_t>& graphicsBytes() const noexcept { return rare().m_graphicsData; }
    // Empty bytes stored into an entity without the record make none.
    void setGraphicsBytes(const WzArray<std::uint8_t>& bytes);
    // The previous and next entity of older files; null without them.
    const std::pair<WzDbObjectId, WzDbObjectId>* entityLinks() const noexcept
    {
        return m_pRare ? m_pRare->m_pEntityLinks.get() : nullptr;
    }
    // The pair as held, for handing it on shared; null without one.
    std::shared_ptr<std::pair<WzDbObjectId, WzDbObjectId>> sharedEntityLinks() const
    {
        return m_pRare ? m_pRare->m_pEntityLinks : nullptr;
    }
    // Holds a pair shared with where it came from; null drops the pair.
    void shareEntityLinks(std::shared_ptr<std::pair<WzDbObjectId, WzDbObjectId>> pLinks);

    // Members small enough to share the object base's last word come first.
    WzCmEntityColor m_entityColor{0xC0000000u};
    std::uint32_t m_transparency = 0;
    std::uint8_t m_lineWeightIndex = 29;
    std::int8_t m_plotStyleNameType = 0;
    std::uint8_t m_entityFlags = 0;
    std::uint8_t m_setFlags = 0;
    WzDbObjectId m_plotStyleNameId;
    WzDbObjectId m_linetypeId;
    WzDbObjectId m_materialId;
    double m_linetypeScale = 1.0;
    WzDbObjectId m_colorBookColorId;
    WzDbObjectId m_layerId;
    // Owned; null for entities that keep no context data.
    WzDbContextDataSet* m_pContextDataSet = nullptr;
    // Null for an entity that never had rarely set data.
    std::unique_ptr<WzDbEntityRareData> m_pRare;
};

// Planar entities (text, points, lightweight and 2D polylines ...).
class WzDb2dEntityImpl : public WzDbEntityImpl
{
public:
    // Transforms the normal as a vector and scales the thickness by its new
    // length; a normal that collapses (length within 1e-10 of 0) is kept.
    void transformNormal(const WzGeMatrix3d& matrix);
    // The vector divided by its length; 5 "Invalid input" (nothing stored)
    // for a length not above 1e-10 or not finite.
    void setNormal(const WzGeVector3d& normal);
    double thickness() const override { return m_thickness; }
    void setThickness(double thickness) override { m_thickness = thickness; }

    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);
    double m_thickness = 0.0;
};
