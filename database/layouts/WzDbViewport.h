#pragma once
// The viewport entity: a rectangle in a paper-space layout block through
// which a view of model space is shown. Its number and whether it is on come
// from its place in its layout's viewport lists (WzDbLayout).

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzViInfo.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/text/WzString.h"

class WzGsView;
class WzDbScale;
class WzDbAnnotationScale;
class WzDbLayout;
class WzDbSun;
class WzDbR12DwgRecord;
class WzGiToneOperatorParameters;

class WzDbViewportImpl : public WzDbEntityImpl, public WzViInfo
{
public:
    // Status flags (DXF 90).
    enum : std::uint32_t
    {
        kPerspective = 0x1,
        kFrontClip = 0x2,
        kBackClip = 0x4,
        kUcsFollow = 0x8,
        kFrontClipNotAtEye = 0x10,
        kUcsIconVisible = 0x20,
        kUcsIconAtOrigin = 0x40,
        kFastZoom = 0x80,
        kSnapOn = 0x100,
        kGridOn = 0x200,
        kIsometricSnap = 0x400,
        kHiddenPlot = 0x800,
        kViewControlA = 0x4000,
        kViewControlB = 0x8000,
        kNonRectClip = 0x10000,
        kOff = 0x20000,
        kGridDisplay1 = 0x40000,
        kGridDisplay2 = 0x80000,
        kGridDisplay4 = 0x100000,
        kGridDisplay8 = 0x200000,
        kDefaultStatus = 0x88060,
    };

    WzDbViewportImpl() { m_height = -1.0; }

    bool hasStatus(std::uint32_t bit) const noexcept { return (m_status & bit) != 0; }
    void setStatus(std::uint32_t bit, bool on) noexcept { m_status = on ? (m_status | bit) : (m_status & ~bit); }
    // Appends the ids not yet listed, in their order, each once (null ids
    // are skipped); one pass with a sorted look-up, however long the lists.
    void addFrozenLayers(const WzDbObjectIdArray& ids);
    // Keeps only the listed ids that open as layer records, in their order.
    void keepOnlyFrozenLayerRecords();

    // After a load: the R12 "MVIEW" view data of the "ACAD" extended data,
    // the round-trip record of older files, frozen layers that are no layers,
    // and a visual style for older files.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The view data of the "MVIEW" group taken into the fields; what follows
    // it is cut off when it is damaged. Answers the chain to keep. After a
    // load values pass the setters' checks and frozen layers named are
    // added; from a caller (fromCaller) they are stored as given and the
    // named layers replace the frozen ones (not while a clone is made). In
    // the handle form layers are named by their handles.
    WzResBufPtr takeMviewData(WzDbObject* pObject, const WzResBufPtr& chain, bool fromCaller = false,
                              bool handleForm = false);
    // The "MVIEW" group of the fields, from its 1000 item to the closing "}".
    WzResBufPtr buildMviewXData(bool handleForm) const;
    using WzDbObjectImpl::setXData;
    // For "ACAD" (or every application) the "MVIEW" group built from the
    // fields follows the stored 1001 "ACAD" item, or comes first with an
    // "ACAD" item of its own.
    WzResBufPtr xData(const WzString& appName, bool handleForm) const override;
    // An "MVIEW" group given is taken into the fields and the rest stored;
    // a damaged one is cut off with what follows it.
    void setXData(const WzResBuf* pChain, bool handleForm) override;
    // Before an older version is written: R12 keeps viewports of layout
    // blocks only; then the common entity step; layers of other annotation
    // scales frozen for older releases; the "MVIEW" group up to R14 and the
    // round-trip sections the target cannot hold.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    void writeRoundTripData(WzDbObject* pObject, int format, int version);
    // Takes the "UCS", "NONRECTVIEWCLIP", "NEWVIEWCONTROL" and later
    // sections out of a round-trip chain; answers what is left.
    WzResBufPtr takeRoundTripSections(WzDbObject* pObject, WzResBufPtr chain);

    WzDbObjectId m_vxRecordId;
    WzGePoint3d m_centerPoint;
    double m_width = 0.0;
    double m_viewportHeight = 0.0;
    WzGePoint2d m_snapBase;
    WzGeVector2d m_snapIncrements{0.5, 0.5};
    WzGeVector2d m_gridIncrements{0.0, 0.0};
    double m_snapAngle = 0.0;
    std::uint16_t m_circleZoom = 100;
    WzDbObjectIdArray m_frozenLayers;
    WzDbObjectId m_clipEntityId;
    std::uint32_t m_status = kDefaultStatus;
    WzString m_plotStyleSheet;
    bool m_ucsPerViewport = true;
    bool m_group74 = false;
    std::int16_t m_snapIsoPair = 0;
    std::int16_t m_statusAsRead = -1;
    std::int16_t m_numberAsRead = -1;
    std::int16_t m_shadePlotMode = 0;
    WzDbObjectId m_shadePlotId;
    WzGsView* m_pGsView = nullptr;
    bool m_layoutUpdatePending = false;
    // Set while the viewport and its clip entity follow one another.
    bool m_followingClip = false;

    // The clip bit with a clip entity that exists and is not erased.
    bool hasLiveClipEntity() const noexcept;
    // Width and height above 1e-10, snap increments from 1e-13, the overall
    // viewport on layer "0", a saved UCS with two axes, no clip bit without
    // a clip entity.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
};

class WzDbViewport : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbViewport)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbViewport> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Getters: 61 unless open for read; setters: the write-open step (62).
    WzGePoint3d centerPoint() const;
    void setCenterPoint(const WzGePoint3d& point);
    double width() const;
    // Below 1e-50: 5 "Invalid input".
    void setWidth(double width);
    double height() const;
    void setHeight(double height);
    WzGePoint3d viewTarget() const;
    void setViewTarget(const WzGePoint3d& target);
    WzGeVector3d viewDirection() const;
    void setViewDirection(const WzGeVector3d& direction);
    double viewHeight() const;
    void setViewHeight(double height);
    WzGePoint2d viewCenter() const;
    void setViewCenter(const WzGePoint2d& center);
    double twistAngle() const;
    void setTwistAngle(double angle);
    double lensLength() const;
    void setLensLength(double length);
    double frontClipDistance() const;
    void setFrontClipDistance(double distance);
    double backClipDistance() const;
    void setBackClipDistance(double distance);
    std::uint16_t circleSides() const;
    void setCircleSides(std::uint16_t sides);
    double snapAngle() const;
    void setSnapAngle(double angle);
    WzGePoint2d snapBasePoint() const;
    void setSnapBasePoint(const WzGePoint2d& base);
    WzGeVector2d snapIncrement() const;
    // Either component below 1e-13: nothing happens (no write-open).
    void setSnapIncrement(const WzGeVector2d& increment);
    std::int16_t snapIsoPair() const;
    void setSnapIsoPair(std::int16_t pair);
    WzGeVector2d gridIncrement() const;
    void setGridIncrement(const WzGeVector2d& increment);
    std::int16_t gridMajor() const;
    void setGridMajor(std::int16_t major);
    WzString plotStyleSheet() const;
    void setPlotStyleSheet(const WzString& name);
    bool isUcsSavedWithViewport() const;
    void setUcsPerViewport(bool on);
    double elevation() const;
    void setElevation(double elevation);
    std::uint8_t renderMode() const;
    // Above 6 stores 0.
    void setRenderMode(std::uint8_t mode);
    WzDbObjectId background() const;
    void setBackground(const WzDbObjectId& id);
    // The visual style of the view shown (not the entity's own styles).
    WzDbObjectId visualStyle() const;
    WzResult setVisualStyle(const WzDbObjectId& id, int index = 0, bool doSubents = true) override;
    bool isDefaultLightingOn() const;
    void setDefaultLightingOn(bool on);
    std::uint8_t defaultLightingType() const;
    void setDefaultLightingType(std::uint8_t type);
    double brightness() const;
    void setBrightness(double value);
    double contrast() const;
    void setContrast(double value);
    WzCmColor ambientLightColor() const;
    void setAmbientLightColor(const WzCmColor& color);
    std::int16_t shadePlot() const;
    // Mode 2 sets the hidden-line plot bit, any other mode clears it.
    void setShadePlot(std::int16_t mode);
    void setShadePlotWithId(std::int16_t mode, const WzDbObjectId& id);
    WzDbObjectId shadePlotObjectId() const;
    std::uint32_t statusFlags() const;
    WzDbObjectId sunId() const;
    // The sun joins the database owned by the viewport and becomes its sun;
    // 122 without database.
    void setSun(WzDbSun* pSun);
    // Kept in the viewport's exposure xrecords, as views keep them.
    void setToneOperatorParameters(const WzGiToneOperatorParameters& params);
    WzDbObjectId vxRecordId() const;
    // The fields of an R12 DWG VIEWPORT record (WzDbViewport.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    // The viewport's number as an R12 DWG record held it (-1 when it was not
    // read from one): the file's VX records name their viewport by it.
    std::int16_t numberAsRead() const;
    // The VX record of an R12 DWG file that names the viewport, and whether
    // that record has the viewport on; as read, without undo.
    void setR12VxRecordRaw(const WzDbObjectId& vxId, bool on);
    // The UCS part.
    const WzUCSInfo& ucsInfo() const;
    bool hasGroup74Flag() const;

    bool isPerspectiveOn() const;
    void setPerspectiveOn();
    void setPerspectiveOff();
    bool isFrontClipOn() const;
    void setFrontClipOn();
    void setFrontClipOff();
    bool isBackClipOn() const;
    void setBackClipOn();
    void setBackClipOff();
    bool isUcsFollowOn() const;
    void setUcsFollowOn();
    void setUcsFollowOff();
    bool isFrontClipAtEye() const;
    void setFrontClipAtEye();
    void setFrontClipNotAtEye();
    bool isUcsIconVisible() const;
    void setUcsIconVisible();
    void setUcsIconInvisible();
    bool isUcsIconAtOrigin() const;
    void setUcsIconAtOrigin();
    void setUcsIconAtCorner();
    bool isFastZoomOn() const;
    void setFastZoomOn();
    void setFastZoomOff();
    bool isSnapOn() const;
    void setSnapOn();
    void setSnapOff();
    bool isGridOn() const;
    void setGridOn();
    void setGridOff();
    bool isSnapIsometric() const;
    void setSnapIsometric();
    void setSnapStandard();
    bool isHiddenPlot() const;
    void setHiddenPlotOn();
    void setHiddenPlotOff();
    bool isNonRectClipOn() const;
    bool gridDisplayBit1Clear() const;
    void setGridDisplayBit1Clear(bool clear);
    bool gridDisplayBit2() const;
    void setGridDisplayBit2(bool on);
    bool gridDisplayBit4Clear() const;
    void setGridDisplayBit4Clear(bool clear);
    bool gridDisplayBit8() const;
    void setGridDisplayBit8(bool on);

    void getUcs(WzGePoint3d& origin, WzGeVector3d& xAxis, WzGeVector3d& yAxis) const;
    // 148 "Invalid axis" unless the axes are perpendicular.
    void setUcs(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis);
    // The origin and axes of a UCS record (opened for read; its failure
    // throws), which becomes the named UCS.
    void setUcsFromRecord(const WzDbObjectId& ucsRecordId);
    // The orthographic UCS of a type (1..6, else 5) relative to the base UCS
    // of paper space (overall viewport) or model space (other viewports) of
    // the viewport's database or, for a loose viewport, pDb; the base UCS is
    // remembered.
    void setUcsOrthographic(std::int16_t type, WzDbDatabase* pDb = nullptr);
    // The stored type; true when it is 1..6 and the base UCS is the
    // database's PUCSBASE (number below 2) or UCSBASE (from 2 on).
    bool isUcsOrthographic(std::int16_t& type, WzDbDatabase* pDb = nullptr) const;
    // The overall viewport becomes current: its view turns to a plan view
    // and, with a UCS of its own, the viewport's UCS becomes paper space's
    // (and its layout's).
    void makePaperUcsCurrent(bool flag);
    // A floating viewport becomes current: with a UCS of its own it becomes
    // model space's; when that changed the UCS and views are not kept, the
    // layout's viewports that follow the UCS turn to its plan view, zoomed to
    // their extents.
    void makeModelUcsCurrent(bool keepViews);

    // Height over view height, guarded: 0 for height 0, +-1e300 when the
    // quotient would overflow.
    double customScale() const;
    // Not above 1e-10: 5.
    void setCustomScale(double scale);
    // The first standard scale type whose factor matches (1 custom).
    std::int16_t standardScale() const;
    // Types 2 to 34; type 0 zooms to the extents of what the viewport shows
    // (margin 1.02); other types 5.
    void setStandardScale(std::int16_t type);

    bool isLayerFrozenInViewport(const WzDbObjectId& layerId) const;
    void freezeLayersInViewport(const WzDbObjectIdArray& layerIds);
    void thawAllLayersInViewport();
    // Appends the listed layers that are not erased.
    void getFrozenLayerList(WzDbObjectIdArray& layerIds) const;
    const WzDbObjectIdArray& frozenLayers() const;

    // Off bit clear and a positive place in the layout's list.
    bool isOn() const;
    // The 1-based place in the layout's list; -1 when not there, erased, or
    // off (except the overall viewport).
    std::int16_t number() const;
    void setOn();
    void setOff();

    WzDbObjectId nonRectClipEntityId() const;
    // A viewport (this one or another) is refused: the id stays null.
    void setNonRectClipEntityId(const WzDbObjectId& id);

    // The scale named by the first 340 item of the viewport's
    // "ASDK_XREC_ANNOTATION_SCALE_INFO" xrecord; null without database,
    // xrecord or item.
    WzSmartPtr<WzDbScale> annotationScale() const;
    // Remembers the scale of the scale list named exactly like the given one
    // (90 1, 340 its id); 5 when the list has none of that name.
    WzResult setAnnotationScale(const WzDbAnnotationScale* pScale);

    // Without a shade plot object: render mode 0 or 1. With one: false for
    // render settings; a visual style (not readable yet) counts as wireframe.
    bool isWireframePlot() const;
    bool isShadedPlot() const { return !isWireframePlot(); }

    WzGsView* gsView() const;
    void setGsView(WzGsView* pView) const;

    // The layout of the owner block; null when the owner is no layout block.
    WzDbObjectId layoutId() const;
    bool isOverallViewport() const;
    // Bits 1 (not a plan view), 2 (render mode not 0), 4 (perspective) of
    // the overall viewport; 0 for every other viewport.
    int nonPlanFlags() const;
    void resetToPlanView(int flags);

    // The rectangle in paper space at the centre's z; 212 for the overall
    // viewport and for a rectangle that is no box.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;

    // --- drawing and geometry -------------------------------------------------------
    // The viewport traits (visual style, sun, background, lighting, ambient
    // colour, brightness, contrast) after the common entity step.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    // The border rectangle at z 0 in linetype "Continuous", lineweight 0, not
    // filled; nothing for the overall viewport or when a live clip entity
    // draws the boundary.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // Centre, width and height follow the matrix; the view stays. 5 when the
    // width or height would collapse.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // 137 unless the matrix is uniformly scaled and orthogonal.
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    // 153 for the overall viewport; otherwise 3 (not available yet).
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // The entity's properties, extended data, view and viewport fields of
    // another viewport (what a clone holds); not its place in the layout's
    // lists, its graphics view or its viewport-entity header record.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;
    // --- life cycle ---------------------------------------------------------------
    // Snap and grid increments 10 (metric) or 0.5, the "2dWireframe" visual
    // style when none is set; 122 without a database.
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // A new viewport joins its layout's lists and gets "2dWireframe"; an
    // erased or unerased viewport takes its clip entity along. Nothing more
    // while the database reads a file.
    void subClose() override;
    // Per-viewport layer overrides of this viewport go first.
    WzResult subErase(bool erasing) override;
    // Erasing or unerasing the clip entity does the same to the viewport.
    void onErase(const WzDbObject* pObject, bool erased) override;
    // The viewport takes the clip entity's box; model space stays in place
    // on the paper. A refusal (5 when only one of width and height is zero,
    // a view the view protocol refuses) leaves the viewport unchanged and is
    // reported to the host services as a warning.
    void onModify(const WzDbObject* pObject) override;

protected:
    explicit WzDbViewport(WzDbViewportImpl* pImpl) noexcept;

private:
    void aimUcsFollowingViewports(const WzGeVector3d& xAxis, const WzGeVector3d& yAxis) const;
    // Throws what the view protocol or the setters refuse.
    void followClipBox(const WzGeExtents3d& box);
};

using WzDbViewportPtr = WzSmartPtr<WzDbViewport>;

// The viewport's place in its layout's list A (1-based), counting only ids
// that are not erased when skipErased; -1 when it is not there, when the
// layout cannot be opened, or (skipErased off) when the viewport is erased.
int viewportPositionInLayout(const WzDbViewport* pViewport, bool skipErased);
// 0 when off, without layout or without live viewports; otherwise its rank
// among the layout's viewports that are on, in activity order, counted up
// to MAXACTVP; -1 past that.
int viewportStatusInLayout(const WzDbViewport* pViewport);
// Puts a closed viewport into its layout's lists.
void addViewportToLayout(const WzDbViewport* pViewport);
// Whether the object is a viewport switched on while its file was read and
// not closed since outside the read: its next close joins it to its
// layout's lists, so a walk that would ask it without an open opens it.
bool closeJoinsLayoutLists(const WzDbObject* pObject);
// Gives a viewport without sun its sun (a copy of model space's current
// viewport sun for a floating viewport, else a default one); nothing
// without database, during undo or while dependent updates are suppressed.
// A viewport open for read returns to read. Viewport records have their own
// form taking the object.
void ensureViewportSun(WzDbViewport* pViewport);
