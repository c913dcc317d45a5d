/*
 * Keeps a shape as a point in the plane of its normal plus a style, a number and a cached name,
 * and draws, transforms, audits and files it from that record. Drawing goes by the number while
 * DXF carries the name, so takeName(), lookedUpName() and nameFromAnyStyle() translate between the
 * two through the shape files of the drawing's text styles. A cached name is returned without a
 * new look-up, so code that changes the number has to clear or replace the name as well. The DXF,
 * DWG and R12 field methods are built from row tables, with ShapeName and ShapeNumber handling the
 * groups that need a look-up.
 */
#include "database/text/WzDbShape.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbShapeImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

WZ_DB_DEFINE_MEMBERS(WzDbShape, WzDbEntity, AcDbShape)
WZ_DB_DEFINE_CREATOR(AcDbShape, &WzDbShape::pseudoConstructor)

WzDbShape::WzDbShape(WzDbShapeImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbShape::WzDbShape() : WzDbShape(new WzDbShapeImpl()) {}
WzSmartPtr<WzDbShape> WzDbShape::createObject() { return wzCreateObjectWithImpl<WzDbShape, WzDbShapeImpl>(); }
WzRxObjectPtr WzDbShape::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// --- look-ups in the shape-file styles ---------------------------------------------------------

namespace
{
// Returns a non-const record even for a shape open for reading, because name(), drawing and DXF
// output may fill the cached name through it.
WzDbShapeImpl* shapeRead(const WzDbShape* p) { return readable<WzDbShapeImpl>(p); }
WzDbShapeImpl* shapeWrite(const WzDbShape* p) { return writable<WzDbShapeImpl>(p); }

// The text style records of the drawing, in table order.
template <class Visit>
void eachTextStyle(WzDbDatabase* pDb, Visit visit)
{
    // A shape outside a database has no styles to walk, so the visitor is not called and the
    // look-ups simply find nothing. The visitor returns true to end the walk, which makes the
    // first matching style in table order win.
    if (!pDb || pDb->textStyleTableId().isNull()) return;
    const WzDbObjectPtr pObject = pDb->textStyleTableId().open(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pObject.get());
    if (!pTable) return;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
        if (visit(it->getRecordId())) return;
}

// Null for a shape outside a database; the callers test for it and then give no warning.
WzDbHostAppServices* servicesOf(const WzDbDatabase* pDb) { return pDb ? pDb->appServices() : nullptr; }
} // namespace

const WzString& WzDbShapeImpl::lookedUpName()
{
    // Looks up only when nothing is cached and both style and number are usable. A failed look-up
    // leaves the name empty, so the next call tries again.
    if (m_shapeName.isEmpty() && !m_styleId.isNull() && m_shapeNumber > 0)
        m_shapeName = shapeNameByNumber(m_styleId, std::uint16_t(m_shapeNumber));
    return m_shapeName;
}

// The shape's own style is asked first and the other styles only when it has no such name. If
// style A lacks the name and style B holds it as number 132, the shape ends with style B, number
// 132 and eOk. When no style has it, the number is 0 and the style is unchanged, but the given
// name stays cached and can still be written to DXF.
WzResult WzDbShapeImpl::takeName(const WzString& name)
{
    m_shapeNumber = 0;
    m_shapeName = name;
    if (!m_styleId.isNull()) m_shapeNumber = std::int16_t(shapeNumberByName(m_styleId, name));
    if (m_shapeNumber == 0)
    {
        // Unlike the first try, a hit here also replaces the name by the one the shape file gives
        // for the number, so the three members come from the same style.
        eachTextStyle(m_pDatabase, [&](const WzDbObjectId& id) {
            const std::uint16_t number = shapeNumberByName(id, name);
            if (number == 0) return false;
            m_styleId = id;
            m_shapeNumber = std::int16_t(number);
            m_shapeName = shapeNameByNumber(id, number);
            return true;
        });
    }
    return m_shapeNumber != 0 ? eOk : eRecordNotInTable;
}

void WzDbShapeImpl::nameFromAnyStyle()
{
    // Without a positive number there is nothing to look up and the cached name is left alone, so
    // a caller that wants it empty clears it first.
    if (m_shapeNumber <= 0) return;
    // Each miss stores an empty name and the walk goes on, so the name ends up empty when no style
    // has the number.
    eachTextStyle(m_pDatabase, [&](const WzDbObjectId& id) {
        m_shapeName = shapeNameByNumber(id, std::uint16_t(m_shapeNumber));
        return !m_shapeName.isEmpty();
    });
}

// --- accessors -----------------------------------------------------------------------------------

WzGePoint3d WzDbShape::position() const
{
    const WzDbShapeImpl* p = shapeRead(this);
    WzGePoint3d world = p->m_position;
    world.transformBy(WzGeMatrix3d::planeToWorld(p->m_normal));
    return world;
}

void WzDbShape::setPosition(const WzGePoint3d& position)
{
    // The point is converted with the normal in force now. The stored coordinates have a meaning
    // only together with that normal, so set the normal before the position.
    WzDbShapeImpl* p = shapeWrite(this);
    WzGePoint3d plane = position;
    plane.transformBy(WzGeMatrix3d::worldToPlane(p->m_normal));
    p->m_position = plane;
}

double WzDbShape::size() const { return shapeRead(this)->m_size; }
// This and the setters for rotation, width factor and obliquing angle store the value as given,
// with no range check.
void WzDbShape::setSize(double size) { shapeWrite(this)->m_size = size; }
double WzDbShape::rotation() const { return shapeRead(this)->m_rotation; }
void WzDbShape::setRotation(double angle) { shapeWrite(this)->m_rotation = angle; }
double WzDbShape::widthFactor() const { return shapeRead(this)->m_widthFactor; }
void WzDbShape::setWidthFactor(double factor) { shapeWrite(this)->m_widthFactor = factor; }
double WzDbShape::oblique() const { return shapeRead(this)->m_oblique; }
void WzDbShape::setOblique(double angle) { shapeWrite(this)->m_oblique = angle; }
WzGeVector3d WzDbShape::normal() const { return shapeRead(this)->m_normal; }
void WzDbShape::setNormal(const WzGeVector3d& normal) { shapeWrite(this)->setNormal(normal); }
double WzDbShape::thickness() const { return shapeRead(this)->m_thickness; }
void WzDbShape::setThickness(double thickness) { shapeWrite(this)->setThickness(thickness); }
std::int16_t WzDbShape::shapeNumber() const { return shapeRead(this)->m_shapeNumber; }

void WzDbShape::setShapeNumber(std::int16_t number)
{
    WzDbShapeImpl* p = shapeWrite(this);
    p->m_shapeNumber = number;
    p->m_shapeName = WzString();
}

WzDbObjectId WzDbShape::styleId() const { return shapeRead(this)->m_styleId; }
void WzDbShape::setStyleId(const WzDbObjectId& id) { shapeWrite(this)->m_styleId = id; }
WzString WzDbShape::name() const { return shapeRead(this)->lookedUpName(); }
WzResult WzDbShape::setName(const WzString& name) { return shapeWrite(this)->takeName(name); }

WzResult WzDbShape::getPlane(WzGePlane& plane, int& planarity) const
{
    const WzDbShapeImpl* p = shapeRead(this);
    plane.set(p->m_position, p->m_normal);
    planarity = 1;
    return eOk;
}

// The same matrix that position() applies: it carries stored plane coordinates to world and does
// not include the shape's own position.
void WzDbShape::getEcs(WzGeMatrix3d& ecs) const { ecs = WzGeMatrix3d::planeToWorld(shapeRead(this)->m_normal); }

// --- drawing and transform -----------------------------------------------------------------------

bool WzDbShape::subWorldDraw(WzGiWorldDraw* pWd)
{
    // A shape that lacks a usable style, number or name returns true with nothing drawn; only a
    // style id that opens as another class throws. The tests run before the model transform is
    // pushed, so these early returns have nothing to undo.
    WzDbShapeImpl* p = shapeRead(this);
    if (p->m_styleId.isNull()) return true;
    {
        // The inner scope releases the style record before fillGiTextStyleFromId() works from the
        // id.
        const WzDbObjectPtr pStyle = p->m_styleId.open(WzDb::kForRead);
        if (!pStyle) return true;
        if (!tryCast<WzDbTextStyleTableRecord>(pStyle.get())) throw WzError(eNotThatKindOfClass);
    }
    WzGiTextStyle style;
    if (!fillGiTextStyleFromId(p->m_styleId, style) || !(style.flags() & WzGiTextStyle::kShapeFile)) return true;
    // A number the shape file does not hold, or a shape file that was not
    // found (a stand-in font would draw one of its own characters), draws
    // nothing: the shape's name is known only from its own file.
    if (p->m_shapeNumber <= 0 || p->lookedUpName().isEmpty()) return true;
    // The sign of the width factor becomes the backward flag and its size the x scale, so -2 draws
    // mirrored at twice the width.
    style.setBackward(p->m_widthFactor < -1e-10);
    style.setUpsideDown(false);
    style.setTextSize(p->m_size);
    style.setXScale(std::fabs(p->m_widthFactor));
    style.setObliquingAngle(p->m_oblique);
    const WzGePoint3d at = position();
    // Applied from right to left: turn by the rotation within the plane, carry the plane to world,
    // then move to the position. The position is already in world coordinates, so its translation
    // has to come last.
    const WzGeMatrix3d placement = WzGeMatrix3d::translation(WzGeVector3d(at.x, at.y, at.z)) *
                                   WzGeMatrix3d::planeToWorld(p->m_normal) *
                                   WzGeMatrix3d::rotation(p->m_rotation, WzGeVector3d(0.0, 0.0, 1.0));
    WzGiGeometry& geometry = pWd->geometry();
    geometry.pushModelTransform(placement);
    // Pops the transform on every way out of the method, also when the text call throws; otherwise
    // it would stay in force for what is drawn next.
    struct Pop
    {
        WzGiGeometry& g;
        ~Pop() { g.popModelTransform(); }
    } pop{geometry};
    // The shape is the style's one raw character of its number, as the
    // context's shape output draws it.
    const char16_t code = char16_t(p->m_shapeNumber);
    // The placement is already in the pushed transform, so the character is drawn at the origin
    // along the x axis. The length of 1 is needed because the single code has no terminator.
    geometry.text(WzGePoint3d::kOrigin, WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(1.0, 0.0, 0.0), &code, 1, true,
                  style);
    return true;
}

// Turns the shape into two vectors in its plane, transforms them, and reads rotation, obliquing
// angle, size and width factor back from the result. With size 2, width factor 0.5 and no angles,
// u is (1,0,0) and v is (0,2,0); scaling by 3 gives lengths 3 and 6, so the size becomes 6 and the
// width factor stays 3 / 6 = 0.5.
WzResult WzDbShape::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbShapeImpl* p = shapeWrite(this);
    // Has to be taken before transformNormal() changes the normal, because the stored position and
    // angles belong to the old plane.
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(p->m_normal);
    const double oldWidth = p->m_widthFactor;
    p->transformNormal(xform);
    const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(p->m_normal);
    const WzGeVector3d zAxis(0.0, 0.0, 1.0);
    WzGeVector3d u = WzGeVector3d(1.0, 0.0, 0.0).rotateBy(p->m_rotation, zAxis) * (std::fabs(oldWidth) * p->m_size);
    WzGeVector3d v = WzGeVector3d(0.0, 1.0, 0.0).rotateBy(p->m_rotation - p->m_oblique, zAxis) * p->m_size;
    // From the old plane to world, through the transform, and into the plane of the new normal.
    const WzGeMatrix3d c = toPlane * xform * toWorld;
    u.transformBy(c);
    v.transformBy(c);
    p->m_position.transformBy(c);
    // The rotation is set first because the obliquing angle is measured from it.
    p->m_rotation = WzGeVector3d(1.0, 0.0, 0.0).angleTo(u, zAxis);
    p->m_oblique = p->m_rotation - WzGeVector3d(0.0, 1.0, 0.0).angleTo(v, zAxis);
    p->m_size = v.length();
    // A shape of size 0 keeps its width factor.
    if (p->m_size > 0.0)
    {
        p->m_widthFactor = u.length() / p->m_size;
        // u was built from the absolute width factor, so the mirroring is put back here.
        if (oldWidth < -1e-10) p->m_widthFactor = -p->m_widthFactor;
    }
    transformXData(this, xform);
    return eOk;
}

void WzDbShape::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    const WzDbShapeImpl* p = shapeRead(this);
    // Both a style and a number are needed; a shape without either gets two reports but is erased
    // once.
    if (!p->m_styleId.isNull() && p->m_shapeNumber != 0) return;
    const bool noStyle = p->m_styleId.isNull(), noNumber = p->m_shapeNumber == 0;
    auto report = [&](std::uint32_t message) {
        pAuditInfo->errorsFound(1);
        pAuditInfo->reportError(this, WzString(messageText(message)), WzString(messageText(eInvalid)),
                                WzString(messageText(eRemoved)));
        if (pAuditInfo->fixErrors()) pAuditInfo->errorsFixed(1);
    };
    if (noStyle) report(eShapeStyleFontFileIsNotSet);
    if (noNumber) report(eShapeNumberIsNotSet);
    if (!pAuditInfo->fixErrors()) return;
    // Erasing changes the shape, so it is raised to write access first. Without fixing, the audit
    // ends above and the shape is only reported.
    upgradeOpen();
    erase();
}

void WzDbShape::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    WzDbShapeImpl* p = shapeWrite(this);
    // The cast is unchecked, so the source must be a shape.
    const WzDbShapeImpl* s = shapeRead(static_cast<const WzDbShape*>(pSource));
    copyPlanarPart(p, s);
    // Copied as plane coordinates without conversion, which is right only while both shapes have
    // the same normal. A new member of the record has to be added to this list too.
    p->m_position = s->m_position;
    p->m_size = s->m_size;
    p->m_rotation = s->m_rotation;
    p->m_widthFactor = s->m_widthFactor;
    p->m_oblique = s->m_oblique;
    p->m_shapeNumber = s->m_shapeNumber;
    p->m_styleId = s->m_styleId;
    p->m_shapeName = s->m_shapeName;
}

// --- filing --------------------------------------------------------------------------------------

namespace
{
// Group 2 of DXF and R12: the name, looked up at once; written in its place
// (or the number when the name stays unknown).
struct ShapeName
{
    static bool take(WzDbDxfFiler* pFiler, int code, WzDbShapeImpl& r, bool warn)
    {
        // Returning false leaves the group to others; true means the value has been consumed. The
        // name is looked up with the style the record holds at this moment, and takeName() may
        // replace that style.
        if (code != 2) return false;
        const WzString name = pFiler->readStringValue();
        if (r.takeName(name) != eOk && warn && !pFiler->database())
            if (WzDbHostAppServices* pServices = servicesOf(r.m_pDatabase))
                pServices->warning(formatMessageArgs(eCantResolveShapeName, name.chars()));
        return true;
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbShapeImpl& r) { return take(pFiler, code, r, true); }
    static bool readR12(WzDbDxfFiler* pFiler, int code, WzDbShapeImpl& r) { return take(pFiler, code, r, false); }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbShapeImpl& r)
    {
        // The const_cast lets the look-up fill the cached name while writing; nothing else in the
        // record changes.
        const WzString& name = const_cast<WzDbShapeImpl&>(r).lookedUpName();
        if (!name.isEmpty())
            pFiler->writeString(2, name);
        else
            pFiler->writeInt16(70, r.m_shapeNumber);
    }
    // R12 has the name only, empty when no style has the number.
    static void writeR12(WzDbDxfFiler* pFiler, const WzDbShapeImpl& r)
    {
        pFiler->writeString(2, const_cast<WzDbShapeImpl&>(r).lookedUpName());
    }
};

// Group 70 of DXF: the number; the name from the first style that has it.
struct ShapeNumber
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbShapeImpl& r)
    {
        if (code != 70) return false;
        r.m_shapeNumber = pFiler->readInt16();
        // Cleared first because nameFromAnyStyle() returns early for a number of 0 or less, which
        // would leave the name of the earlier number in place.
        r.m_shapeName = WzString();
        r.nameFromAnyStyle();
        return true;
    }
};

// The included file builds ShapeFieldRows from the table named here, so both macros must be
// defined before the include.
#define WZ_ROWS ShapeFieldRows
#define WZ_ROWS_TABLE "database/text/WzDbShape.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The shape's filing for its entry points (WzDbFiledClass.h).
struct ShapeFiledClass
{
    using Impl = WzDbShapeImpl;
    using Rows = ShapeFieldRows;
    // The DXF subclass marker that introduces the shape's own groups; changing it would break the
    // exchange with other programs.
    static constexpr const char16_t* kMarker = u"AcDbShape";
};
} // namespace

void WzDbShape::writeDxf(WzDbDxfFiler* pFiler) const
{
    WzDbShapeImpl* p = shapeRead(this);
    // The check comes before the base class writes anything, so a skipped shape leaves no partial
    // entity behind. A name found here stays cached for ShapeName::writeDxf().
    if (pFiler->kind() != WzDbFiler::BagFiler && p->lookedUpName().isEmpty())
    {
        // Another program could not tell which shape this is.
        if (WzDbHostAppServices* pServices = servicesOf(p->m_pDatabase))
        {
            // The style is opened only to choose the message: with a text style record the warning
            // names its shape file, otherwise it says that none is set.
            const WzDbObjectPtr pStyle = p->m_styleId.isNull() ? WzDbObjectPtr() : p->m_styleId.open(WzDb::kForRead);
            const auto pRecord = tryCast<WzDbTextStyleTableRecord>(pStyle.get());
            pServices->warning(pRecord ? formatMessageArgs(eCantGetShapeNameWithout, pRecord->fileName().chars())
                                       : WzString(messageText(eShapeStyleFontFileIsNotSet)));
        }
        return;
    }
    WzDbEntity::writeDxf(pFiler);
}

// Supplies the bodies of the field readers and writers declared in the header, driven by the rows
// and marker in ShapeFiledClass.
WZ_FILED_ENTITY(WzDbShape, WzDbEntity, ShapeFiledClass)

// --- R12 DWG ------------------------------------------------------------------------------------

namespace
{
// The rows of WzDbShape.r12dwg.def as one visit.
#define WZ_ROWS ShapeR12DwgRows
#define WZ_ROWS_TABLE "database/text/WzDbShape.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// Supplies readR12DwgFields() from the R12 rows, which are a separate table from the DXF and DWG
// rows.
WZ_FILED_R12DWG(WzDbShape, WzDbShapeImpl, ShapeR12DwgRows)
