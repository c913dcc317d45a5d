// Text along an arc: its data, its DWG and DXF fields, following the arc and
// its transform. The drawing and the character layout are in
// WzDbArcAlignedTextDraw.cpp.

#include "database/text/WzDbArcAlignedText.h"

#include <cmath>
#include <cstring>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/mtext/WzDbTextStyleRef.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbArcAlignedTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/errors/WzError.h"

// Keeps a text's own copy of an arc's centre, radius, angles and normal, so its geometry can be
// read without opening the arc. setArcId makes the link: it stores the arc's id, registers this
// text as a persistent reactor on the arc and copies the geometry. From then on onModify copies it
// again after each change, and onErase breaks the link. The laid-out characters are a cache,
// emptied by setting the logical length to 0. Filing goes through ArcTextFiling, which gives the
// row table plain numbers for values the record packs into its colour, descriptor and flags.
WZ_DB_DEFINE_MEMBERS(WzDbArcAlignedText, WzDbEntity, AcDbArcAlignedText)
WZ_DB_DEFINE_CREATOR(AcDbArcAlignedText, &WzDbArcAlignedText::pseudoConstructor)

WzDbArcAlignedText::WzDbArcAlignedText(WzDbArcAlignedTextImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzSmartPtr<WzDbArcAlignedText> WzDbArcAlignedText::createObject()
{
    return wzCreateObjectWithImpl<WzDbArcAlignedText, WzDbArcAlignedTextImpl>();
}
WzRxObjectPtr WzDbArcAlignedText::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
WzDbArcAlignedTextImpl* arcTextRead(const WzDbArcAlignedText* p) { return wzcurves::readable<WzDbArcAlignedTextImpl>(p); }
WzDbArcAlignedTextImpl* arcTextWrite(const WzDbArcAlignedText* p) { return wzcurves::writable<WzDbArcAlignedTextImpl>(p); }
} // namespace

void WzDbArcAlignedTextImpl::copyArcGeometry(const WzDbArc* pArc)
{
    m_center = pArc->center();
    m_radius = pArc->radius();
    m_startAngle = pArc->startAngle();
    m_endAngle = pArc->endAngle();
    m_normal = pArc->normal();
}

// --- properties ------------------------------------------------------------------------------

WzString WzDbArcAlignedText::textString() const { return arcTextRead(this)->m_textString; }
// The setters in this file do not empty the character layout themselves. subClose does it when the
// modified object is closed, so until then the layout may belong to the old values.
void WzDbArcAlignedText::setTextString(const WzString& text) { arcTextWrite(this)->m_textString = text; }
WzDbObjectId WzDbArcAlignedText::arcId() const { return arcTextRead(this)->m_arcId; }
WzGePoint3d WzDbArcAlignedText::center() const { return arcTextRead(this)->m_center; }
double WzDbArcAlignedText::radius() const { return arcTextRead(this)->m_radius; }
double WzDbArcAlignedText::startAngle() const { return arcTextRead(this)->m_startAngle; }
double WzDbArcAlignedText::endAngle() const { return arcTextRead(this)->m_endAngle; }
WzGeVector3d WzDbArcAlignedText::normal() const { return arcTextRead(this)->m_normal; }
double WzDbArcAlignedText::textHeight() const { return arcTextRead(this)->m_textHeight; }
WzDbObjectId WzDbArcAlignedText::textStyle() const { return arcTextRead(this)->m_textStyleId; }
void WzDbArcAlignedText::setTextStyle(const WzDbObjectId& styleId) { arcTextWrite(this)->m_textStyleId = styleId; }

void WzDbArcAlignedText::setTextHeight(double height)
{
    if (!std::isfinite(height)) throw WzError(eInvalidInput);
    arcTextWrite(this)->m_textHeight = height;
}

// The arc link is not touched. While one is set, the next change of the arc overwrites these
// values through onModify.
void WzDbArcAlignedText::setArcGeometry(const WzGePoint3d& center, double radius, double startAngle,
                                        double endAngle, const WzGeVector3d& normal)
{
    // The length also catches a NaN or infinite component of the normal. The radius need only be
    // finite, and nothing is stored until the whole set has passed.
    const double length = normal.length();
    if (!wzcurves::isFinite(center) || !std::isfinite(radius) || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle) || !std::isfinite(length) || length <= 1e-10)
        throw WzError(eInvalidInput);
    WzDbArcAlignedTextImpl* p = arcTextWrite(this);
    p->m_center = center;
    p->m_radius = radius;
    p->m_startAngle = startAngle;
    p->m_endAngle = endAngle;
    p->m_normal = normal / length;
}

void WzDbArcAlignedText::setArcId(const WzDbObjectId& id)
{
    // Setting the same arc again does nothing: the geometry is not copied anew and the reactor
    // stays as it is.
    if (id == arcTextRead(this)->m_arcId) return;
    WzSmartPtr<WzDbArc> pNew;
    // The new arc is opened and its type checked before anything changes, so a failure here throws
    // with the old link intact. It is opened for write because a reactor is added to it below.
    if (!id.isNull()) pNew = checkedCast<WzDbArc>(id.openOrThrow(WzDb::kForWrite).get());
    WzDbArcAlignedTextImpl* p = arcTextWrite(this);
    const WzDbObjectId self = objectId();
    if (!p->m_arcId.isNull())
    {
        WzDbObjectPtr pOld;
        // An old arc that cannot be opened is passed over, so that the text can still be unlinked
        // from it.
        if (p->m_arcId.openObject(pOld, WzDb::kForWrite) == eOk && pOld)
            checkedCast<WzDbArc>(pOld.get())->removePersistentReactor(self);
    }
    // The id is replaced only after the old arc has been released, which needs the old value. With
    // a null id the work ends here, and the geometry copied last stays in the text.
    p->m_arcId = id;
    if (!pNew) return;
    // Reactors are registered by object id, so a text that has none yet takes the geometry without
    // being notified of later changes.
    if (!self.isNull()) pNew->addPersistentReactor(self);
    p->copyArcGeometry(pNew.get());
}

// --- reactions -------------------------------------------------------------------------------

void WzDbArcAlignedText::onModify(const WzDbObject* pObject)
{
    requireNotifyOpen();
    // Undo of the arc is passed over before the text's record is taken for writing, so the
    // notification changes nothing in the text.
    if (!pObject || pObject->isUndoing()) return;
    WzDbArcAlignedTextImpl* p = arcTextWrite(this);
    if (p->m_arcId.isNull() || pObject->objectId() != p->m_arcId) return;
    // The notifier is the arc itself, still open while it notifies.
    const auto* pArc = dynamic_cast<const WzDbArc*>(pObject);
    if (!pArc) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbArc::desc());
    p->copyArcGeometry(pArc);
    p->m_charLayout.setLogicalLength(0);
}

void WzDbArcAlignedText::onErase(const WzDbObject* pObject, bool erased)
{
    requireNotifyOpen();
    if (!pObject || pObject->isUndoing()) return;
    WzDbArcAlignedTextImpl* p = arcTextWrite(this);
    // Un-erasing the arc does not bring the text back to it.
    if (!erased || p->m_arcId.isNull() || pObject->objectId() != p->m_arcId) return;
    // The null id takes the short way through setArcId: the reactor is removed if the arc can
    // still be opened, the id is cleared, and the text stays where the arc was.
    setArcId(WzDbObjectId::kNull);
}

void WzDbArcAlignedText::subClose()
{
    WzDbEntity::subClose();
    if (isModified()) static_cast<WzDbArcAlignedTextImpl*>(WzDbObjectImpl::getImpl(this))->m_charLayout.setLogicalLength(0);
}

WzResult WzDbArcAlignedText::subTransformBy(const WzGeMatrix3d& xform)
{
    // Uneven scaling would turn the arc into an ellipse, which a single radius cannot describe.
    if (!xform.isUniScaledOrtho()) return eCannotTransformByNonUniformScaling;
    WzDbArcAlignedTextImpl* p = arcTextWrite(this);
    WzGePoint3d center = p->m_center;
    center.transformBy(xform);
    WzGeVector3d normal = xform.multiplyVector(p->m_normal);
    const double radius = p->m_radius * xform.scale();
    const double length = normal.length();
    // The results are tested while still in locals, so a refused matrix leaves centre, normal and
    // radius unchanged.
    if (!wzcurves::isFinite(center) || !std::isfinite(radius) || !std::isfinite(length) || length <= 1e-10)
        return eInvalidInput;
    p->m_center = center;
    p->m_normal = normal / length;
    p->m_radius = radius;
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbArcAlignedText::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbArcAlignedTextImpl* p = arcTextRead(this);
    // The text is drawn into a collector, and what it draws becomes the exploded entities. The
    // cast below is needed because this method is const while the collector works on a non-const
    // entity.
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kPlain, p->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    return pCollector->explodeEntity(const_cast<WzDbArcAlignedText*>(this), entities);
}

// --- filing ----------------------------------------------------------------------------------

namespace
{
// What the table files: the text's record, and the values filed as numbers
// that the record holds in its colour, font descriptor and style flags (a
// read stores them through the record in the rows' per-field steps).
struct ArcTextFiling
{
    // A reference, so this object must not outlive the record. The numbers below it are landing
    // places for a read, from which the after() steps update the record; written() takes its
    // values from the record and leaves them unused.
    WzDbArcAlignedTextImpl& self;
    std::int32_t colorIndex = 0;
    std::int16_t charset = 0;
    std::int16_t pitchAndFamily = 0;
    bool shapeFont = false;
    bool bold = false;
    bool italic = false;
    bool underlined = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// Width factors not above 0 become 1.
struct ArcTextWidth
{
    // The raw value is already in the member, and passing it through the setter applies the
    // correction.
    template <class F> static void after(F*, ArcTextFiling& r) { r.self.setWidthFactor(r.self.m_widthFactor); }
};

struct ArcTextStyleName
{
    static void readDwg(WzDbDwgFiler* pFiler, ArcTextFiling& r)
    {
        const WzString name = pFiler->readString();
        TextStyleRef::setTextStyleName(r.self.m_textStyleId, &r.self, name, pFiler);
    }
    static WzString name(const ArcTextFiling& r)
    {
        // The lookup gets a local copy of the id, so whatever it does to its argument does not
        // reach the record.
        WzDbObjectId id = r.self.m_textStyleId;
        return TextStyleRef::textStyleName(id, &r.self);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ArcTextFiling& r) { pFiler->writeString(name(r)); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ArcTextFiling& r)
    {
        if (code != 7) return false;
        const WzString styleName = pFiler->readStringValue();
        TextStyleRef::setTextStyleName(r.self.m_textStyleId, &r.self, styleName, pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ArcTextFiling& r) { pFiler->writeString(7, name(r)); }
    // The row deals in a style name, so the id behind it is handed to the snapshot explicitly, to
    // be restored if the read fails.
    template <class S> static void keep(S& s, ArcTextFiling& r) { s.member(r.self.m_textStyleId); }
};
// A big font read from DXF marks the style as a shape font's; DWG keeps the
// flags as filed.
struct ArcTextBigFont
{
    static void after(WzDbDwgFiler*, ArcTextFiling&) {}
    static void after(WzDbDxfFiler*, ArcTextFiling& r)
    {
        r.self.setStyleFlag(WzDbArcAlignedTextImpl::kShapeFont, true);
    }
};
// The colour as its index; an index no colour has keeps the colour.
struct ArcTextColor
{
    template <class F> static void after(F*, ArcTextFiling& r)
    {
        // The range is tested before the cast to 16 bits: 65537 would otherwise wrap to 1 and pass
        // for a valid index. The value 257 is still accepted and 258 is not.
        if (r.colorIndex >= 0 && r.colorIndex <= 257) r.self.m_textColor.setColorIndex(std::uint16_t(r.colorIndex));
    }
    template <class F> static std::int32_t written(F*, const ArcTextFiling& r)
    {
        return std::int32_t(r.self.m_textColor.colorIndex());
    }
};
// A byte of the font descriptor, filed as a 16-bit value.
template <int Shift, std::int16_t ArcTextFiling::*Value> struct ArcTextDescriptorByte
{
    template <class F> static void after(F*, ArcTextFiling& r)
    {
        WzDbArcAlignedTextImpl& t = r.self;
        // Only the byte at Shift changes. With Shift 8, descriptor 0x0122 and value 0xA3, the mask
        // leaves 0x0022 and the result is 0xA322. Masking the value keeps its sign bits out of the
        // other bytes, so -1 is stored as 0xFF.
        t.m_fontDescriptor = (t.m_fontDescriptor & ~(0xFFu << Shift)) | (std::uint32_t(r.*Value & 0xFF) << Shift);
    }
    template <class F> static std::int16_t written(F*, const ArcTextFiling& r)
    {
        return std::int16_t((r.self.m_fontDescriptor >> Shift) & 0xFF);
    }
};
using ArcTextCharset = ArcTextDescriptorByte<8, &ArcTextFiling::charset>;
using ArcTextPitchAndFamily = ArcTextDescriptorByte<0, &ArcTextFiling::pitchAndFamily>;
// A switch filed as a 16-bit 0 or 1: a bit of the descriptor or of the style flags.
template <bool Descriptor, std::uint32_t Bit, bool ArcTextFiling::*Value> struct ArcTextSwitch
{
    template <class F> static void after(F*, ArcTextFiling& r)
    {
        // The choice of word is made at compile time. Bit is 32 bits wide to reach the whole
        // descriptor, and is narrowed only for the style flags.
        if constexpr (Descriptor)
            r.self.setDescriptorBit(Bit, r.*Value);
        else
            r.self.setStyleFlag(std::uint16_t(Bit), r.*Value);
    }
    template <class F> static bool written(F*, const ArcTextFiling& r)
    {
        if constexpr (Descriptor)
            return (r.self.m_fontDescriptor & Bit) != 0;
        else
            return (r.self.m_styleFlags & Bit) != 0;
    }
};
using ArcTextShapeFont = ArcTextSwitch<false, WzDbArcAlignedTextImpl::kShapeFont, &ArcTextFiling::shapeFont>;
using ArcTextBold = ArcTextSwitch<true, WzDbArcAlignedTextImpl::kBoldBit, &ArcTextFiling::bold>;
using ArcTextItalic = ArcTextSwitch<true, WzDbArcAlignedTextImpl::kItalicBit, &ArcTextFiling::italic>;
using ArcTextUnderlined = ArcTextSwitch<false, WzDbArcAlignedTextImpl::kUnderlined, &ArcTextFiling::underlined>;
// The table's rows can name only what is declared above, so this comes after the field structs and
// their aliases.
#define WZ_ROWS ArcTextFieldRows
#define WZ_ROWS_TABLE "database/text/WzDbArcAlignedText.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The values the table's snapshot does not keep (texts and flag words), put
// back when a read fails.
class ArcTextTextsKept
{
public:
    explicit ArcTextTextsKept(WzDbArcAlignedTextImpl& r)
        : m_r(r), m_font(r.m_fontName), m_bigFont(r.m_bigFontName), m_text(r.m_textString),
          m_descriptor(r.m_fontDescriptor), m_flags(r.m_styleFlags), m_color(r.m_textColor)
    {
    }
    // Restoring is the default: an error return or an exception puts the old values back, and only
    // a call to keep() prevents it. The record must therefore outlive this object.
    ~ArcTextTextsKept()
    {
        if (m_bKeep) return;
        m_r.m_fontName = m_font;
        m_r.m_bigFontName = m_bigFont;
        m_r.m_textString = m_text;
        m_r.m_fontDescriptor = m_descriptor;
        m_r.m_styleFlags = m_flags;
        m_r.m_textColor = m_color;
    }
    // A copy would restore the values a second time when destroyed, even after keep() was called
    // on the other one.
    ArcTextTextsKept(const ArcTextTextsKept&) = delete;
    ArcTextTextsKept& operator=(const ArcTextTextsKept&) = delete;
    void keep() { m_bKeep = true; }

private:
    WzDbArcAlignedTextImpl& m_r;
    WzString m_font, m_bigFont, m_text;
    std::uint32_t m_descriptor;
    std::uint16_t m_flags;
    WzCmEntityColor m_color;
    bool m_bKeep = false;
};

// What a read visits: the filed values and the texts, put back unless the
// read succeeds.
struct ArcTextReadFiling : ArcTextFiling
{
    explicit ArcTextReadFiling(WzDbArcAlignedTextImpl& r) : ArcTextFiling{r}, kept(r) {}
    ArcTextTextsKept kept;
};

// The filing (WzDbFiledClass.h): a read that succeeds keeps its texts and
// drops the laid-out characters; DXF groups no row takes go to the entity's
// common groups.
struct ArcTextFiledClass
{
    using Impl = WzDbArcAlignedTextImpl;
    using Rows = ArcTextFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbArcAlignedText";
    // The constness of the entity pointer selects the overload: a read gets the restoring guard, a
    // write the plain view. The guard cannot be copied, so it has to be built directly in the
    // return statement.
    static ArcTextReadFiling filed(WzDbArcAlignedTextImpl* p, WzDbArcAlignedText*) { return ArcTextReadFiling(*p); }
    static ArcTextFiling filed(WzDbArcAlignedTextImpl* p, const WzDbArcAlignedText*) { return ArcTextFiling{*p}; }
    static void store(ArcTextReadFiling& filed, WzDbArcAlignedTextImpl& r)
    {
        // Without this call the guard's destructor would undo the texts, flags and colour just
        // read.
        filed.kept.keep();
        r.m_charLayout.setLogicalLength(0);
    }
};
} // namespace

WZ_FILED_DWG(WzDbArcAlignedText, WzDbEntity, ArcTextFiledClass)

WZ_FILED_DXF(WzDbArcAlignedText, WzDbEntity, ArcTextFiledClass)
