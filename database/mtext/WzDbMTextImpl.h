#pragma once
// The data record of the multiline text: the renderer data that layout,
// extents, drawing and filing pass around, the background and column records
// and the kept layout.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzMTextLayoutMemo.h"
#include "database/mtext/layout/WzMTextLayoutEngine.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

class WzAuditInfo;
class WzDbDxfFiler;
class WzDbFiler;
class WzDbMTextObjectContextData;
class WzGiCommonDraw;
class WzGiGeometry;
class WzGiTextStyle;
class WzGiViewport;
class WzResBuf;

// The text properties, contents and layout results the layout engines, the
// extents and the drawing code take as their input; a plain record, copied
// and adjusted while drawing.
struct WzMTextRendererData
{
    double m_width = 0.0;              // DXF 41; 0: no wrapping
    double m_definedHeight = 0.0;      // DXF 46
    double m_textHeight = 0.0;         // DXF 40
    double m_lineSpacingFactor = 1.0;  // DXF 44
    double m_actualHeight = 0.0;       // DXF 43, written back after layout
    double m_actualWidth = 0.0;        // DXF 42, written back after layout
    double m_firstLineAscent = 0.0;    // layout result
    double m_lastLineDescent = 0.0;    // layout result
    // Checksum of the contents the column texts of an older file were made
    // for; the load-time restore keeps the 8-bit checksum here meanwhile.
    double m_contentsChecksum = 0.0;
    WzGePoint3d m_location;            // DXF 10, world
    WzGePoint3d m_extentsMin;          // laid-out box in the text's own axes
    WzGePoint3d m_extentsMax;
    WzGeVector3d m_direction{1.0, 0.0, 0.0};  // DXF 11
    WzGeVector3d m_normal{0.0, 0.0, 1.0};     // DXF 210
    WzString m_contents;               // DXF 1 and 3, with format codes
    WzAnsiString m_ansiText;           // travels with the record only
    // Set only on a temporary copy drawn per viewport.
    const WzGiViewport* m_pAxesView = nullptr;
    std::uint8_t m_axesViewValue = 1;  // TILEMODE on that copy
    bool m_axesFollowView = false;
    // 1 after the plain layouts, columns used - 1 after the column layout.
    std::int32_t m_columnBreaks = 1;
    std::int16_t m_lineSpacingStyle = 1;  // DXF 73: 1 at least, 2 exactly
    std::uint8_t m_attachment = 1;        // DXF 71: 1..9, top left to bottom right
    std::uint8_t m_flowDirection = 1;     // DXF 72: 1 left to right, 3 top to bottom, 5 by style
    bool m_hasFieldText = false;
    bool m_verticalLayout = false;
    bool m_breakLongWords = false;
    // Layout result: a word met a line it does not fit alone.
    bool m_longWordMet = false;

    // Stores a direction read from a file as a unit vector: a degenerate or
    // non-finite one becomes the X axis, any other not of unit length is
    // normalised; both are reported to the audit when there is one.
    void setDirectionChecked(const WzGeVector3d& direction, WzAuditInfo* pAudit, const WzDbObject* pEntity);
    // The text's own axes: x along the direction taken into the plane of
    // the normal, y = z x x; unit vectors, the world axes for degenerate data.
    void getAxes(WzGeVector3d& x, WzGeVector3d& y, WzGeVector3d& z) const;
    // The rectangle the text occupies by its settings (width W, height H by
    // the text box rules), its corners around the location by the
    // attachment: top left, top right, bottom left, bottom right.
    void textBoxCorners(WzGePoint3d corners[4]) const;
    // The corners of a w x h box placed at the location by the attachment
    // (outside 1..9: top left), in the same order, at the location's z.
    void cornersByAttachment(double w, double h, WzGePoint3d corners[4]) const;
};

struct WzMTextBackgroundData
{
    // Bits of m_backgroundFlags.
    static constexpr std::uint8_t kFillOn = 0x01;
    static constexpr std::uint8_t kUseDrawingBackground = 0x02;
    static constexpr std::uint8_t kTextFrame = 0x10;

    double m_backgroundScaleFactor = 1.5;  // DXF 45
    WzCmColor m_backgroundFillColor = WzCmColor::constructFromMethod(0xC8);  // DXF 63, 421, 431
    std::uint32_t m_backgroundTransparency = 0;  // DXF 441
    std::uint8_t m_backgroundFlags = 0;           // DXF 90
};

struct WzMTextColumnsData
{
    double m_columnGutter = 0.0;
    double m_columnWidth = 0.0;
    double m_lastColumnHeight = 0.0;
    std::vector<double> m_columnHeights;       // one per column (dynamic, manual height)
    std::vector<double> m_columnWidthsUsed;    // filled by the column layout
    std::vector<double> m_columnHeightsUsed;   // filled by the column layout
    WzDbObjectIdArray m_columnTextIds;         // column texts 2.. of older files
    std::vector<WzString> m_columnContents;    // contents of each column
    std::int32_t m_columnCount = 0;
    std::int32_t m_columnType = 0;             // 0 none, 1 static, 2 dynamic
    bool m_columnAutoHeight = false;
    bool m_columnFlowReversed = false;
};

class WzDbMTextObjectContextDataImpl;

// What a scale's data give a text's layout: placement, actual and defined
// sizes and the width.
// The layout engine's input from a text's layout: its place, axes, width,
// height, spacing, attachment and wrapping (axes as stored, not as viewed).
wzmtext::LayoutData mtextLayoutData(const WzMTextRendererData& r);
// The column engine's settings from a text's columns.
wzmtext::ColumnSettings mtextColumnSettings(const WzMTextColumnsData& columns, double definedHeight);
void takeScaleLayout(WzMTextRendererData& layout, const WzDbMTextObjectContextDataImpl& scale);
// A scale's own column settings (its column type not 0); the column width
// becomes the layout's width.
void takeScaleColumns(WzMTextColumnsData& columns, WzMTextRendererData& layout,
                      const WzDbMTextObjectContextDataImpl& scale);

class WzDbMTextImpl : public WzDbEntityImpl, public WzMTextRendererData
{
public:
    WzDbMTextImpl() { makeContextDataSet(); }

    // Columns and background fill: most texts have neither (a table holds a
    // text per cell), so each lives apart, made by its first write; a text
    // without reads the defaults.
    const WzMTextColumnsData& columns() const noexcept { return m_pColumns ? *m_pColumns : noColumns(); }
    WzMTextColumnsData& editColumns()
    {
        if (!m_pColumns) m_pColumns = std::make_unique<WzMTextColumnsData>();
        return *m_pColumns;
    }
    WzMTextColumnsData* columnsIfAny() noexcept { return m_pColumns.get(); }
    void resetColumns() noexcept { m_pColumns.reset(); }
    const WzMTextBackgroundData& background() const noexcept
    {
        return m_pBackground ? *m_pBackground : noBackground();
    }
    WzMTextBackgroundData& editBackground()
    {
        if (!m_pBackground) m_pBackground = std::make_unique<WzMTextBackgroundData>();
        return *m_pBackground;
    }
    WzMTextBackgroundData* backgroundIfAny() noexcept { return m_pBackground.get(); }
    void resetBackground() noexcept { m_pBackground.reset(); }
    // A read gives every text its column and background values: the parts
    // that hold only the defaults (bit for bit) go again.
    void dropDefaultParts() noexcept;

    // The scale's data give the text their layout and column fields; with a
    // previous scale data the height is converted by previous / loaded scale.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    // The entity audit, then line spacing style, attachment, drawing
    // direction, text style (none, of another class or a shape file) and an
    // "ACAD_MTEXT_RT" entry that is no xrecord.
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // After a load: the round-trip data of older files become properties
    // again (restoreRoundTripData), then the object's own conversion.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    void restoreRoundTripData(WzDbObject* pObject, int format, int version);
    // Contents an older file held as 8-bit text, read again with the code
    // page each font code names (text without font codes: its style's); a
    // text with a "TEXT" field reads the field's code again instead and
    // shows its evaluated text.
    void decodeLoadedContents(const WzDbObject* pObject);
    // Before a save in an older version (format 0 DWG, 1 DXF, version code):
    // writeRoundTripData.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // What the version cannot hold goes into "ACAD" blocks and contents
    // records; R12 explodes the text into its block; contents are simplified,
    // a frame becomes closed polylines and columns 2.. texts of their own in
    // the text's block. For the newest version only an annotative text's
    // columns go into its default scale data.
    void writeRoundTripData(WzDbObject* pObject, int format, int version);
    // One contents text per column into the column settings' contents, laid
    // out as the column layout does (paragraph codes by the version code);
    // texts made for the same contents checksum stay. r receives the height.
    void buildColumnContents(WzDbDatabase* pDb, WzMTextRendererData& r, WzMTextColumnsData& columns,
                             int version) const;

    // Location, direction and normal by the matrix; height, width and column
    // width by its scale; a mirror either stays (mirrorText) or reads forward
    // with the attachment moved.
    void transformData(const WzGeMatrix3d& xform, bool mirrorText);
    // The kept layout goes; the next draw lays the text out again.
    void clearLayoutCache() noexcept
    {
        m_layoutCache.clear();
        m_viewportLayout.clear();
        m_layoutValid = false;
        m_layoutStyleStamp = 0;
        m_layoutMovable = false;
        m_keepLayoutAtClose = false;
    }
    // Places the text at the location along the direction (through the
    // public setters) and, where the kept layout was made at the origin
    // along the world axes and nothing else in it depends on the place,
    // carries that layout into the new place instead of dropping it: the
    // fragments land exactly where a new layout would put them. Answers
    // whether the layout was kept.
    static bool placeKeepingLayout(WzDbMText* pText, const WzGePoint3d& location, const WzGeVector3d& direction);

    // The drawing style layout starts from: the text style record's (a null
    // id: the database's first text style), upside-down and backward off, at
    // the given size. Answers false when the id names no text style record
    // (the style then keeps its defaults).
    bool baseTextStyle(WzDbDatabase* pDb, double size, WzGiTextStyle& style) const;
    // The database's first text style; null without a database or a text
    // style table.
    static WzDbObjectId firstTextStyleOf(WzDbDatabase* pDb);
    // Makes the kept layout and the measures of the renderer data current
    // (laid out again when the text style record's change stamp moved).
    // pDraw: the draw pass whose database measures; none: the text's own.
    void ensureLayout(const WzDbMText* pText, WzGiCommonDraw* pDraw);
    // Fills the kept layout when it is empty (or of an older style stamp)
    // and, with `draw`, draws background, frame and text from it.
    void layoutAndDraw(WzGiCommonDraw* pDraw, const WzDbMText* pText, bool draw);
    // Lays out a copy of the renderer data with the values of a scale's
    // data; the copy receives the measures, nothing is kept.
    bool layoutForScale(const WzDbMText* pText, const WzDbMTextObjectContextData* pData,
                        WzMTextRendererData& copy) const;
    // The same, keeping the fragments.
    bool layoutForScaleInto(const WzDbMText* pText, const WzDbMTextObjectContextData* pData,
                            WzMTextRendererData& copy, std::vector<wzmtext::TextFragment>& out) const;
    // Lays the renderer data r out into `out` (appended) in the base style
    // and writes the measures back into r; pColumns: the column settings
    // (none or type 0: no columns), which receive the columns' used sizes.
    // The reader flag reaches the contents reader of the horizontal and
    // vertical engines (columns read with 0). With a memo a layout made from
    // the same inputs as the kept one is taken from it, and a new one kept.
    static void layoutRendererData(WzDbDatabase* pDb, const WzGiTextStyle& base, WzMTextRendererData& r,
                                   WzMTextColumnsData* pColumns, std::vector<wzmtext::TextFragment>& out,
                                   std::uint8_t readerFlag = 0, WzMTextLayoutMemo* pMemo = nullptr);
    // The contents written again from the layout of r for a file version
    // that cannot keep all of its codes (simple: the form of the oldest
    // versions, indents as blanks); r receives the measures.
    WzString rebuildContents(WzDbDatabase* pDb, WzMTextRendererData& r, bool simple) const;
    WzString rebuildContentsForAC1018(WzDbDatabase* pDb, WzMTextRendererData& r) const
    {
        return rebuildContents(pDb, r, false);
    }
    WzString rebuildContentsForAC1015(WzDbDatabase* pDb, WzMTextRendererData& r) const
    {
        return rebuildContents(pDb, r, true);
    }
    // The contents of the text's "TEXT" field (its evaluated text with the
    // field markers kept), when it has one; false otherwise.
    static bool fieldContents(const WzDbMText* pText, WzString& contents);
    // The contents become the "TEXT" field's evaluated text when the text
    // has one; an entry that is no field is reported and changes nothing.
    void showFieldText(WzDbMText* pText);
    // The layout flow: true for vertical text (flow 0, 3, 4; 5 and above by
    // the style's vertical flag).
    bool isVerticalFlow(const WzGiTextStyle& style) const;

    // Background fill and text frame of the boxes below.
    void drawBackground(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, const WzMTextBackgroundData& background,
                        const WzMTextRendererData& r, const WzMTextColumnsData& columns);
    // The background boxes (five points each, a closed ring: one box, or one
    // per column) and, with columns and the frame flag, the columns' joint
    // outline (empty when the boxes are outlined one by one).
    static void backgroundBoxes(const WzMTextBackgroundData& background, const WzMTextRendererData& r,
                                const WzMTextColumnsData& columns, std::vector<WzGePoint3d>& boxes,
                                std::vector<WzGePoint3d>& outline);
    // The outline around column boxes (top left, bottom left, bottom right,
    // top right, top left each) walked left to right; stops at a pair of
    // parallel edges. False when there is no outline (a single box).
    static bool columnsOutline(const std::vector<WzGePoint3d>& boxes, std::vector<WzGePoint3d>& outline);
    // The laid-out box of the fragments in the text's unturned frame about
    // the location, into r's extents.
    static void fragmentsExtents(const std::vector<wzmtext::TextFragment>& fragments, WzMTextRendererData& r);
    static bool hasFieldMarkers(const std::vector<wzmtext::TextFragment>& fragments);
    // The grey box behind each field fragment; nothing without a database.
    static void computeFieldBoxes(WzGiCommonDraw* pDraw, WzDbDatabase* pDb, const WzMTextRendererData& r,
                                  std::vector<wzmtext::TextFragment>& fragments);
    // Field boxes, text strings and their lines; regeneration type 5 draws
    // underline and overline through the text style.
    void drawFragments(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, const WzDbMText* pText,
                       const WzMTextRendererData& r, std::vector<wzmtext::TextFragment>& fragments);
    // The same for fragments of no entity: pDb measures and names the
    // linetype; fragments at no finite place are counted into `skipped`.
    static void drawFragmentsOf(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, WzDbDatabase* pDb,
                                const WzMTextRendererData& r, std::vector<wzmtext::TextFragment>& fragments,
                                std::uint32_t& skipped);

    WzDbObjectId m_textStyleId;
    // The fragments of the last world-space layout (valid once laid out, an
    // empty text lays out to none) and the style's change stamp when it was
    // made.
    std::vector<wzmtext::TextFragment> m_layoutCache;
    bool m_layoutValid = false;
    std::uint32_t m_layoutStyleStamp = 0;
    // The last layout drawn for a viewport, with what it was made from.
    WzMTextLayoutMemo m_viewportLayout;
    // The kept layout lies at the origin along the world axes and depends
    // on nothing a move changes (no fill or frame box, no field boxes, no
    // columns, no cut long word, the text's own database).
    bool m_layoutMovable = false;
    // The next close keeps the layout placeKeepingLayout carried (any
    // change that drops the layout since drops this too).
    bool m_keepLayoutAtClose = false;
    // Fragments, boxes or corners left out of drawing and extents for sizes
    // that are no finite number.
    std::uint32_t m_nonFiniteSkipped = 0;
    bool m_styleMismatchReported = false;
    // Contents rebuilt for files of release 2004 and older.
    WzString m_convertedContents;
    // Set by the save's conversion and by the load's restore: the close that
    // follows keeps the contents they made rather than showing the "TEXT"
    // field's text (a partial read restores after the read has ended).
    bool m_bKeepContentsAtClose = false;
    // The 2018 files' embedded data: only carried from reading to writing.
    WzDbObjectId m_embeddedDataAppId;
    std::int16_t m_embeddedDataVersion = 4;
    std::uint8_t m_embeddedDataDefaultFlag = 1;

private:
    static const WzMTextColumnsData& noColumns() noexcept;
    static const WzMTextBackgroundData& noBackground() noexcept;

    std::unique_ptr<WzMTextColumnsData> m_pColumns;
    std::unique_ptr<WzMTextBackgroundData> m_pBackground;
};

// The contents up to their first zero: what a text holds, as the page
// record's read takes it (a zero inside would cut a paged text short).
WzString contentsToFirstZero(const WzString& contents);

// The contents cut into pieces of at most 250 units, as files keep them;
// a surrogate pair is never parted; empty contents give one empty piece.
std::vector<WzString> contentsPieces(const WzString& contents);

// What the load of a file before 2007 makes of contents filed as these
// 8-bit bytes: the drawing's page reads them, the pages of the text's fonts
// read them again, and "\U+" escapes become their characters.
WzString eightBitContentsAsLoaded(const std::string& bytes, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);
// The same of contents a reader gave as text of the drawing's page.
WzString contentsAsLoaded(const WzString& asRead, WzDbDatabase* pDb, const WzDbObjectId& textStyleId);

// A column's field code continued after a main field with `offset`
// children: each "%<\_FldIdx n>%" placeholder becomes n + offset.
WzString renumberedFieldCode(const WzString& code, std::uint64_t offset);

// A block of table contents: "*T..." blocks, and "*U..." blocks of exactly
// one reference that lies in a "*T..." block. Its texts break long words.
bool isTableBlock(const WzDbObjectId& blockId);
