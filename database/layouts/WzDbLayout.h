#pragma once
// One layout tab: plot settings plus the name, the tab order, the block
// record whose entities the layout presents, the limits, insertion base and
// extents of that space, its UCS, two lists of the viewport entities on it
// and a preview image. Layouts live in the "ACAD_LAYOUT" dictionary and each
// layout block points back at its layout.
//
// The two viewport lists hold the same viewports: list A in number order
// (its first id is the overall viewport, the one showing the paper), list B
// in activity order (its first id is the current viewport). They are in step
// while their lengths are equal; anything that should force a rebuild leaves
// them of different lengths, and the next reader refreshes them.

#include <cstdint>

#include "database/layouts/WzDbPlotSettings.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/proxies/WzViInfo.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbDictionary;
class WzDbLayout;
class WzDbViewport;

// What a drawing context tells the sheet about its background: the palette
// background colour, red in the low byte. A context without it draws the
// sheet white.
class WzDbPaperBackgroundSource
{
public:
    virtual ~WzDbPaperBackgroundSource() = default;
    virtual std::uint32_t paletteBackground() const = 0;
};

class WzDbLayoutImpl : public WzDbPlotSettingsImpl, public WzUCSInfo
{
public:
    // Layout flags (DXF 70).
    enum : std::int16_t
    {
        kPsLtScale = 1,
        kLimCheck = 2,
    };
    // State word values (not filed).
    enum : std::int16_t
    {
        kStateFlag = 1,
        kTileModeChangePending = 4,
    };

    WzGePoint2d m_limitsMin;
    WzGePoint2d m_limitsMax;
    WzGePoint3d m_insertionBase;
    WzGePoint3d m_extentsMin;
    WzGePoint3d m_extentsMax;
    std::int16_t m_layoutFlags = kPsLtScale;
    std::int16_t m_stateWord = 0;
    std::int32_t m_tabOrder = 0;
    WzString m_name;
    WzDbObjectId m_blockRecordId;
    WzDbObjectIdArray m_listA;
    WzDbObjectIdArray m_listB;
    // The preview: bitmap bytes (files before 2013) and PNG bytes (the data
    // storage of 2013 and later files).
    WzArray<std::uint8_t> m_previewBitmap;
    WzArray<std::uint8_t> m_previewPng;

    bool listsInStep() const noexcept { return m_listA.length() == m_listB.length(); }
    void resetLists();

    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before an older version is written: files up to R14 get the block's
    // self reference, the preview goes to the thumbnail xrecord (before 2013)
    // or to the data store (2013 on), then the plot settings' own step.
    void decomposeForSave(WzDbObject* pObject, int format, int version);
};

class WzDbLayout : public WzDbPlotSettings
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayout)

    static WzSmartPtr<WzDbLayout> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString layoutName() const;
    // 235 for the model-space layout, 236 for a name with one of < > / \ " :
    // ; ? * | , = ` (when the layout is in a database), 237 when the layout
    // dictionary refuses the new key, 5 for a name over 65534 characters.
    virtual void setLayoutName(const WzString& name);
    std::int32_t tabOrder() const;
    // Stored sign-extended.
    virtual void setTabOrder(std::int16_t order);
    WzDbObjectId blockTableRecordId() const;
    // Stores the id and forces the next refresh to rebuild the lists.
    virtual void setBlockTableRecordId(const WzDbObjectId& id);
    // Adds the layout to the database's layout dictionary (made when
    // missing) under a free name and links the block record to it.
    virtual void addToLayoutDictionary(WzDbDatabase* pDb, const WzDbObjectId& blockRecordId);
    virtual void setStateFlag(bool on);

    WzGePoint2d limitsMin() const;
    WzGePoint2d limitsMax() const;
    WzGePoint3d extentsMin() const;
    WzGePoint3d extentsMax() const;
    WzGePoint3d insertionBase() const;
    std::int16_t layoutFlags() const;
    bool psLtScale() const;
    bool limCheck() const;
    // The model layout writes LIMMIN / LIMMAX, the layout of the paper-space
    // block PLIMMIN / PLIMMAX, any other layout its own field.
    void setLimitsMin(const WzGePoint2d& point);
    void setLimitsMax(const WzGePoint2d& point);
    // Model layout: nothing; paper-space layout: PSLTSCALE; other: flag 1.
    void setPsLtScale(bool on);
    const WzUCSInfo& ucs() const;

    bool annotationAllVisible() const;
    void setAnnotationAllVisible(bool on);
    bool isModelSpaceLayout() const;

    // The PNG form; a bitmap form held instead is converted on the first
    // call (through the raster services; empty without them).
    const WzArray<std::uint8_t>& previewPng() const;
    const WzArray<std::uint8_t>& previewBitmap() const;

    // --- viewport lists ------------------------------------------------------
    // Brings the lists in step: nothing when their lengths are equal; the
    // model layout empties both; otherwise list A becomes the block's
    // viewports in entity order and list B a copy with its former first id
    // in front.
    WzDbLayoutImpl* refreshViewportLists() const;
    // Both lists from the block's viewports: A by their numbers as read
    // (1, 2, ... then -1, then 0), B by their status as read.
    void rebuildViewportLists() const;
    // Both lists from the viewport entity header records of older files.
    void buildViewportListsFromHeaders() const;
    void resetViewportLists() const;
    WzDbObjectIteratorPtr viewportsInOrder() const;
    WzDbObjectIteratorPtr viewportsByActivity() const;
    WzDbObjectIdArray viewportIds() const;
    WzDbObjectId overallViewportId() const;
    WzDbObjectId currentViewportId() const;
    // 5 when the viewport is not on the layout.
    void setCurrentViewport(const WzDbObjectId& viewportId);
    // The current viewport gets a sun when it has none.
    void ensureCurrentViewportSun() const;
    // The lists as they stand (no refresh), for tests and the updater.
    const WzDbObjectIdArray& viewportListA() const;
    const WzDbObjectIdArray& viewportListB() const;

    // --- paper, bounds, activation ---------------------------------------------
    // Paper corners (lower left, upper left, upper right, lower right) and
    // printable-area corners in drawing units.
    void paperOutline(WzGePoint2d paper[4], WzGePoint2d printable[4]) const;
    void addPaperToExtents(WzGePoint2d& min, WzGePoint2d& max) const;
    // 35 with empty extents when the block has no database.
    WzResult bounds(WzGeExtents3d& extents) const override;
    // A new paper layout's default page (ISO A4 in a metric drawing, Letter
    // otherwise); false when the layout already has a paper size.
    bool initializePaper(WzDbDatabase* pDb);
    // Sizes and centres the overall viewport (open for write) on the paper
    // limits.
    void fitOverallViewport(WzDbDatabase* pDb, WzDbViewport* pViewport) const;
    // Writes the layout's settings into the header when it becomes current;
    // a paper layout without viewports gets its overall viewport.
    void activate();
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    void subClose() override;
    // A clone joins a dictionary under a free name; it keeps its block only
    // when the mapping says that block was cloned too. Other owners: the
    // object base.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbLayout(WzDbLayoutImpl* pImpl) noexcept;
};

using WzDbLayoutPtr = WzSmartPtr<WzDbLayout>;

// What an outside party attaches to the layout class to draw the sheet its
// own way. Each operation gets the four corners of its item and answers true
// when it drew the item; false leaves the layout's own drawing.
class WzDbLayoutPaperPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayoutPaperPE)

    virtual bool drawPaper(const WzDbLayout* pLayout, WzGiWorldDraw* pWd, const WzGePoint3d* pCorners) = 0;
    virtual bool drawBorder(const WzDbLayout* pLayout, WzGiWorldDraw* pWd, const WzGePoint3d* pCorners) = 0;
    virtual bool drawMargins(const WzDbLayout* pLayout, WzGiWorldDraw* pWd, const WzGePoint3d* pCorners) = 0;

protected:
    WzDbLayoutPaperPE() = default;
};

// Whether a layout name holds none of < > / \ " : ; ? * | , = `; 5 for a
// name over 65534 characters.
bool isValidLayoutName(const WzString& name);
// Stores the layout in the dictionary under its name, renamed to
// "Layout<n>" (n from the entry count up) while the name is taken, and gives
// it the last tab order.
void addLayoutToDictionary(WzDbLayout* pLayout, WzDbDictionary* pDict);

// The iterator over one of a layout's viewport lists.
class WzDbLayoutViewportIterator : public WzDbObjectIterator
{
public:
    WzDbLayoutViewportIterator(const WzDbLayout* pLayout, bool listB);
    void start(bool forward = true, bool skipErased = true) override;
    bool done() const override;
    // 28 past the end.
    WzDbObjectId objectId() const override;
    WzDbObjectPtr entity(int openMode = WzDb::kForRead, bool openErased = false) override;
    void step(bool forward = true, bool skipErased = true) override;
    bool seekObject(const WzDbObject* pObject) override;
    bool seekId(const WzDbObjectId& id) override;

private:
    const WzDbObjectIdArray& list() const;
    WzDbObjectPtr m_pLayout;
    bool m_bListB;
    std::int32_t m_position = 0;
};
