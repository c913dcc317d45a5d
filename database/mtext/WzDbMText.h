#pragma once
// The multiline text entity: formatted contents placed at a point in a plane,
// wrapped to a reference width, optionally in columns, with a background fill
// and a text frame.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"

class WzString;
class WzDbMTextImpl;
class WzGeExtents3d;
class WzGiCommonDraw;
struct WzMTextFragment;

class WzDbMText : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbMText)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)
    static WzSmartPtr<WzDbMText> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the class
    // is not registered.
    static WzSmartPtr<WzDbMText> createInstance();
    // Null for null or for an object of another class.
    static WzSmartPtr<WzDbMText> tryCast(const WzRxObject* pObject);

protected:
    explicit WzDbMText(WzDbMTextImpl* pImpl) noexcept;

public:
    // The "AcDbMText" fields of DWG records and DXF groups. Reading repairs
    // what cannot stand (a zero or non-finite height of a file becomes
    // TEXTSIZE, a direction is made a unit vector, an unknown style name
    // keeps the style, counts are clamped to 0..100) and reports it to the
    // loader's audit when there is one. A bag filer goes through the setters.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The same without the entity's part (and, in DXF, without the subclass
    // marker): the form of a text kept inside another entity's record.
    WzResult readOwnDwgFields(WzDbDwgFiler* pFiler);
    void writeOwnDwgFields(WzDbDwgFiler* pFiler) const;
    WzResult readOwnDxfFields(WzDbDxfFiler* pFiler);
    void writeOwnDxfFields(WzDbDxfFiler* pFiler) const;

    // Getters need read access (61), setters the write-open step (62).
    // Context-aware ones read the current annotation scale's data when it is
    // not the default data; setters write the own data and/or that data.
    // Every setter but the background ones empties the kept layout. Values
    // that are no finite number are refused with 5 "Invalid input".
    WzGePoint3d location() const;
    void setLocation(const WzGePoint3d& point);
    WzGeVector3d normal() const;
    // Stored as a unit vector; 5 for a length not above 1e-10.
    void setNormal(const WzGeVector3d& normal);
    WzGeVector3d direction() const;
    void setDirection(const WzGeVector3d& direction);
    // Radians in [0, 2 pi) in the plane of the normal.
    double rotation() const;
    void setRotation(double angle);
    // With columns: (count - 1) x gutter + count x column width.
    double width() const;
    // A value not above 1e-10 becomes 0; nothing changes while columns are on.
    void setWidth(double width);
    // Scaled by default scale / current scale for annotative text.
    double textHeight() const;
    // 5 for a height not above 0; nothing stored.
    void setTextHeight(double height);
    double definedHeight() const;
    void setDefinedHeight(double height);
    // 1..9, top left to bottom right.
    int attachment() const;
    void setAttachment(int attachment);
    // 0 left, 1 centre, 2 right; 1 bottom, 2 middle, 3 top.
    int horizontalMode() const;
    int verticalMode() const;
    // Moves the attachment within its row; 4 "Not applicable" for a mode
    // other than 0, 1, 2.
    void setHorizontalMode(int mode);
    // 1 left to right, 3 top to bottom, 5 by style.
    int flowDirection() const;
    void setFlowDirection(int direction);
    // 1 at least, 2 exactly.
    int lineSpacingStyle() const;
    void setLineSpacingStyle(int style);
    double lineSpacingFactor() const;
    // 0.25 to 4.
    void setLineSpacingFactor(double factor);
    // The measures of the laid-out text: the kept layout is made current
    // first (laid out again after a change of the text or of its text
    // style's change stamp); under a non-default annotation scale a private
    // copy is laid out for that scale and nothing is kept. pDraw: the draw
    // pass whose database measures (none: the text's own).
    double actualWidth() const;
    double actualHeight(WzGiCommonDraw* pDraw = nullptr) const;
    // The depth of the last line below its baseline (own data only).
    double lastLineDescent() const;
    // The four world corners of the text box (the rectangle its width,
    // defined height and measures give it, placed by the attachment and
    // turned into its axes): top left, top right, bottom left, bottom right.
    void getBoundingPoints(WzArray<WzGePoint3d>& points) const;
    // The corners of the laid-out text inside that box, widened by the
    // margins across and up; same order.
    void getActualBoundingPoints(WzArray<WzGePoint3d>& points, double marginAcross = 0.0,
                                 double marginUp = 0.0) const;
    // The extents of the box's world corners (0). Corners that are no finite
    // point are left out.
    WzResult geomExtentsByBox(WzGeExtents3d& extents) const;
    // The box's extents; 212 when no corner is finite.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    // Changes the attachment and moves the location so that the text box
    // stays where it is; 5 for an attachment outside 1..9 (nothing changes).
    WzResult setAttachmentMovingLocation(int attachment);
    // Hands every laid-out fragment, in order, to the function with the
    // context pointer until it answers 0: the kept layout's, or under a
    // non-default annotation scale a private layout for that scale.
    void explodeFragments(std::int32_t (*pFunction)(WzMTextFragment*, void*), void* pContext,
                          WzGiCommonDraw* pDraw = nullptr) const;
    // Stores 40 checksum and the contents (group 1 pieces of at most 250
    // units) in the xrecord under the key of the extension dictionary, both
    // made when missing; the write-open step first.
    void writeContentsRecord(const WzString& key, const WzString& contents, double checksum);
    // The raw contents with their format codes.
    WzString contents() const;
    // The contents without codes: stacks as upper "/" lower, tabs as U+0009,
    // line ends as U+000D U+000A.
    WzString text() const;
    // Decodes "\U+XXXX" escapes and drops the "TEXT" field; answers the
    // stored length in characters.
    int setContents(const WzString& text);
    // A null style of a resident text becomes the database's first text style.
    WzDbObjectId textStyle() const;
    void setTextStyle(const WzDbObjectId& styleId);

    bool backgroundFillOn() const;
    void setBackgroundFill(bool on);
    WzCmColor backgroundFillColor() const;
    void setBackgroundFillColor(const WzCmColor& color);
    double backgroundScaleFactor() const;
    // 1 to 5, or one of the codes -1.1, -2.2, -1.25, -2.5.
    void setBackgroundScaleFactor(double factor);
    std::uint32_t backgroundTransparency() const;
    void setBackgroundTransparency(std::uint32_t transparency);
    bool useBackgroundColor() const;
    void setUseBackgroundColor(bool on);
    std::uint8_t backgroundFlags() const;

    // 0 none, 1 static, 2 dynamic.
    int columnType() const;
    void setColumnType(int type);
    int columnCount() const;
    // 1..100 (5 otherwise); 4 without columns.
    void setColumnCount(int count);
    double columnWidth() const;
    double columnGutter() const;
    bool columnAutoHeight() const;
    bool columnFlowReversed() const;
    // 4 without columns.
    void setColumnFlowReversed(bool reversed);
    void setDynamicColumns(double columnWidth, double gutter, bool autoHeight);
    // The count is checked before anything is stored.
    void setStaticColumns(double columnWidth, double gutter, std::int16_t count);

    // The plane through the location spanned by the direction and normal x
    // direction; planarity 1.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    void getEcs(WzGeMatrix3d& ecs) const override;
    // TEXTSTYLE for a null style, TEXTSIZE for a height not above 0.
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // Location, direction, normal, height, width and column width follow the
    // matrix, each scale's data too; a mirror reads forward with MIRRTEXT 0.
    // 122 "No Database" for a text of no database.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // 135 "Explode before transform" for a matrix that is not uniformly
    // scaled and orthogonal.
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    // A new text without style takes TEXTSTYLE; a modified one drops its
    // kept layout and converted contents, and outside file reading and undo
    // shows its "TEXT" field's evaluated text.
    void subClose() override;

    // The object's field under the name (write-open step first); a text
    // field with children makes the contents its evaluated text.
    WzDbObjectId setField(const WzString& name, WzDbObject* pField) override;
    // The object's removal of that field: 5 for the null id.
    WzResult removeField(const WzDbObjectId& fieldId) override;
    using WzDbObject::removeField;

    // The text's lines in the drawing style of its text style record;
    // annotative text declines the world draw of display passes and draws
    // per viewport at the viewport's annotation scale.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // Single-line texts of the fragments in the text's style, lines for
    // fraction bars and the frame's lines: 0, or 153 "Can not explode
    // entity" when nothing resulted (or no collector is registered).
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;
    // The same; the texts take a style of the drawing with the fragment's
    // fonts and flags, a new "EXPLODEDn" style when none has them.
    WzResult subExplodeGeometry(WzArray<WzRxObjectPtr>& entities) const override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
};

using WzDbMTextPtr = WzSmartPtr<WzDbMText>;
