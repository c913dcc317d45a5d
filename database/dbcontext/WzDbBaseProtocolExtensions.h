#pragma once
// The protocol extensions through which the graphics system asks database
// objects about their database, layout, layers, styles, blocks and block
// references without depending on the database classes. The database
// registers implementations on its classes under the interfaces' names
// ("WzDbBaseDatabasePE", "WzDbBaseLayoutPE", "WzDbBaseBlockRefPE", ...); the
// graphics system finds them by those names. The abstract view protocol
// ("WzAbstractViewPE") has its own header.

#include <vector>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzGeCurve2d;
class WzGeExtents3d;
class WzRxIterator;
struct WzGiLinetype;

// The object an extension operation works on, viewed as its class: null
// throws `nullError` (20 unless the protocol says otherwise), another class
// 63. No reference is taken: a database object's references are opens, and
// the caller holds it open (or not) already.
template <class T>
T* extensionTarget(const WzRxObject* pObject, WzResult nullError = eNullObjectPointer)
{
    if (!pObject) throw WzError(nullError);
    auto* p = dynamic_cast<T*>(const_cast<WzRxObject*>(pObject));
    if (!p) rxThrowNotThatKindOfClass(pObject, T::desc());
    return p;
}


// A layout's name, plot settings, block and extents. The layout must be
// open for read (61); another class throws 63.
class WzDbBaseLayoutPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseLayoutPE)

    virtual WzString layoutName(const WzRxObject* pLayout) const = 0;
    // The layout's block is its database's model-space block.
    virtual bool isModelLayout(const WzRxObject* pLayout) const = 0;
    virtual bool printLineweights(const WzRxObject* pLayout) const = 0;
    virtual bool showPlotStyles(const WzRxObject* pLayout) const = 0;
    // The canonical media name.
    virtual WzString paperSizeName(const WzRxObject* pLayout) const = 0;
    // Millimetres.
    virtual void plotPaperSize(const WzRxObject* pLayout, double& width, double& height) const = 0;
    // 0 none, 1 90 degrees, 2 180, 3 270.
    virtual std::int32_t plotRotation(const WzRxObject* pLayout) const = 0;
    virtual double topMargin(const WzRxObject* pLayout) const = 0;
    virtual double rightMargin(const WzRxObject* pLayout) const = 0;
    virtual double bottomMargin(const WzRxObject* pLayout) const = 0;
    virtual double leftMargin(const WzRxObject* pLayout) const = 0;
    // The overall viewport id is null, invalid or erased.
    virtual bool isOverallViewportErased(const WzRxObject* pLayout) const = 0;
    // The layout block's own bounds (the block is opened for read; a failed
    // open throws).
    virtual WzResult geometricExtents(const WzRxObject* pLayout, WzGeExtents3d& extents) const = 0;
    virtual bool useStandardScale(const WzRxObject* pLayout) const = 0;
    virtual void standardScale(const WzRxObject* pLayout, double& factor) const = 0;
    virtual void customPrintScale(const WzRxObject* pLayout, double& numerator, double& denominator) const = 0;
    // 0 display, 1 extents, 2 limits, 3 view, 4 window, 5 layout.
    virtual std::int32_t plotType(const WzRxObject* pLayout) const = 0;
    virtual WzString plotViewName(const WzRxObject* pLayout) const = 0;
    virtual void plotWindowArea(const WzRxObject* pLayout, double& minX, double& minY, double& maxX,
                                double& maxY) const = 0;
    virtual void plotOrigin(const WzRxObject* pLayout, double& x, double& y) const = 0;
    // 0 inches, 1 millimetres, 2 pixels.
    virtual std::int32_t plotPaperUnits(const WzRxObject* pLayout) const = 0;
    // The block table record the layout presents.
    virtual WzDbObjectId blockTableRecordId(const WzRxObject* pLayout) const = 0;
    // Paper-space line type scaling (the layout flag kept with PSLTSCALE).
    virtual bool psltScale(const WzRxObject* pLayout) const = 0;
    // The model layout answers EXTMIN and EXTMAX, another its stored extents;
    // true when the minimum is nowhere above the maximum.
    virtual bool extents(const WzRxObject* pLayout, WzGePoint3d& min, WzGePoint3d& max) const = 0;
};

// The class the database's layout extension reports (registered with the
// interface as parent).
class WzBaseLayoutPEImpl : public WzDbBaseLayoutPE
{
    WZ_RX_DECLARE_MEMBERS(WzBaseLayoutPEImpl)
};

// The database's layout extension.
WzRxObject* wzLayoutBasePE();

// Block references. The operations on a reference throw 61 unless it is open
// for read, 63 for another class and 20 for a null reference.
class WzDbBaseBlockRefPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseBlockRefPE)

    // The block table record the reference inserts.
    virtual WzDbObjectId blockId(const WzRxObject* pReference) const = 0;
    virtual WzGeMatrix3d blockTransform(const WzRxObject* pReference) const = 0;
    // The reference's attributes, each opened for read; erased ones are
    // passed over with skipErased, handed out otherwise.
    virtual WzSmartPtr<WzRxIterator> attributeIterator(const WzRxObject* pReference, bool skipErased) const = 0;
    // The object answers the attribute class (false for null).
    virtual bool isAttribute(const WzRxObject* pObject) const = 0;
    // True for every object the extension is registered for.
    virtual bool isBlockReference(const WzRxObject* pObject) const = 0;
    // The object's class is exactly the multiple block reference class.
    virtual bool isMInsert(const WzRxObject* pObject) const = 0;
    // The object's class is exactly the block reference class.
    virtual bool isPlainBlockReference(const WzRxObject* pObject) const = 0;
};

// Block table records. 63 for another class, 20 for a null block.
class WzDbBaseBlockPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseBlockPE)

    // A block reference has been registered with the block since it was
    // opened (the note goes when the block closes); read whatever the
    // block's open state.
    virtual bool hasRegisteredReferences(const WzRxObject* pBlock) const = 0;
    // The rest read through the block's accessors: 61 unless open for read.
    virtual bool isFromExternalReference(const WzRxObject* pBlock) const = 0;
    // The drawing an external reference has loaded (null when none).
    virtual WzDbDatabase* xrefDatabase(const WzRxObject* pBlock) const = 0;
    // The layout bound to a layout block; null for other blocks.
    virtual WzDbObjectId layoutId(const WzRxObject* pBlock) const = 0;
    // The live block references that insert the block itself (not those
    // of blocks holding them).
    virtual std::vector<WzDbObjectId> referenceIds(const WzRxObject* pBlock) const = 0;
};

// Layer names, states and line types. A null layer answers the empty name or
// false (the setters do nothing); another class throws 63; reads need the
// layer open for read (61).
class WzDbBaseLayerPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseLayerPE)

    virtual WzString layerName(const WzRxObject* pLayer) const = 0;
    virtual bool isOff(const WzRxObject* pLayer) const = 0;
    virtual bool isFrozen(const WzRxObject* pLayer) const = 0;
    // A layer open for read is opened for write for the change and returned
    // to read afterwards (the code of a refused upgrade is thrown).
    virtual void setIsOff(WzRxObject* pLayer, bool off) const = 0;
    virtual void setIsFrozen(WzRxObject* pLayer, bool frozen) const = 0;
    // The pattern of the layer's line type as the database extension's
    // linetypeById gives it, unscaled, the ByBlock and ByLayer flags left as
    // they were; false with an empty pattern when the line type does not
    // open.
    virtual bool linetypeOfLayer(const WzRxObject* pLayer, WzGiLinetype& linetype) const = 0;
};

// Visual styles: a null style answers the empty name or false; another class
// throws 63; reads need the style open for read (61).
class WzDbBaseVisualStylePE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseVisualStylePE)

    // The key the owner dictionary holds the style under: 187 when the owner
    // is null or erased.
    virtual WzString visualStyleName(const WzRxObject* pStyle) const = 0;
    virtual bool isInternalUseOnly(const WzRxObject* pStyle) const = 0;
};

// Materials: a null material answers the empty name or false; another class
// throws 63.
class WzDbBaseMaterialPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseMaterialPE)

    // The key the owner dictionary holds the material under (61 unless open
    // for read).
    virtual WzString materialName(const WzRxObject* pMaterial) const = 0;
    // One of its database's ByBlock, ByLayer and Global materials (which the
    // database makes when missing); false without a database.
    virtual bool isDefaultMaterial(const WzRxObject* pMaterial) const = 0;
};

// The classes the database's layer, visual style and material extensions
// report (registered by the root module below their interfaces).
class WzBaseLayerPEImpl : public WzDbBaseLayerPE
{
    WZ_RX_DECLARE_MEMBERS(WzBaseLayerPEImpl)
};

class WzBaseVisualStylePEImpl : public WzDbBaseVisualStylePE
{
    WZ_RX_DECLARE_MEMBERS(WzBaseVisualStylePEImpl)
};

class WzBaseMaterialPEImpl : public WzDbBaseMaterialPE
{
    WZ_RX_DECLARE_MEMBERS(WzBaseMaterialPEImpl)
};


class WzDbBaseAnnotationScalePE : public WzRxObject
{
public:
    // The scale of an annotation scale object; false when it gives none.
    virtual bool scale(const WzRxObject* pScale, double& scale) const = 0;
};

// Hatch boundaries and fill kinds. Operations on a null hatch answer 0 or
// false (or do nothing); another class throws 63.
class WzDbBaseHatchPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseHatchPE)

    virtual std::int32_t numLoops(const WzRxObject* pHatch) const = 0;
    // The loop's type flags (2: polyline); 28 for an index past the loops.
    virtual std::int32_t loopTypeAt(const WzRxObject* pHatch, std::int32_t index) const = 0;
    // 28 for a bad index, 4 for a loop of edges.
    virtual void polylineLoopAt(const WzRxObject* pHatch, std::int32_t index, WzArray<WzGePoint2d>& vertices,
                                WzArray<double>& bulges) const = 0;
    // The loop's edges as curves of the hatch plane, appended; 28 for a bad
    // index, 4 for a polyline loop, 5 for an edge that makes no curve.
    virtual void edgeLoopAt(const WzRxObject* pHatch, std::int32_t index, std::vector<WzGeCurve2d>& edges) const = 0;
    // 0 normal, 1 outer, 2 ignore.
    virtual std::int32_t hatchStyle(const WzRxObject* pHatch) const = 0;
    virtual bool isGradient(const WzRxObject* pHatch) const = 0;
    virtual bool isSolidFill(const WzRxObject* pHatch) const = 0;
    // True for a hatch, false for null; another class throws 63.
    virtual bool isHatch(const WzRxObject* pObject) const = 0;
};

// The database's implementation (its class is the interface's).
WzRxObject* wzHatchBasePE();

// The block a draw-order table orders: the id it keeps, or while that is not
// valid the owner of its owner dictionary.
class WzDbBaseSortEntsPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseSortEntsPE)

    virtual WzDbObjectId blockId(const WzRxObject* pSortEnts) const = 0;
};

// An in-place block edit: the block edited in, the database, and the work
// set. The transaction must be open for read (61); another class throws 63.
class WzDbBaseLongTransactionPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBaseLongTransactionPE)

    // The block the edited copies live in (the graphics system compares a
    // container's block with it).
    virtual WzDbObjectId blockId(const WzRxObject* pTransaction) const = 0;
    virtual WzDbDatabase* database(const WzRxObject* pTransaction) const = 0;
    // In the work set, not removed from it and not erased.
    virtual bool isInWorkSet(const WzRxObject* pTransaction, WzDbObjectId id) const = 0;
    // The work set's objects, each opened for read (null for one that does
    // not open).
    virtual WzSmartPtr<WzRxIterator> workSetIterator(const WzRxObject* pTransaction, bool includeRemoved,
                                                     bool includeSecondary) const = 0;
};

// The database's implementations (their classes are the interfaces').
WzRxObject* wzSortEntsBasePE();
WzRxObject* wzLongTransactionBasePE();
WzRxObject* wzBlockBasePE();
WzRxObject* wzBlockRefBasePE();
// The database's layer, visual style and material extensions (their classes
// are the intermediate ones).
WzRxObject* wzLayerBasePE();
WzRxObject* wzVisualStyleBasePE();
WzRxObject* wzMaterialBasePE();
