/*
 * Stores a text style as a drawing-style object plus a flag byte, the last text height and two
 * font file entries, and moves those values between DWG, DXF, extended data and the drawing code.
 * Reads and writes go through a filing struct whose per-field steps put each value into the style.
 * The shape-file and vertical bits live in the style and are joined to or split from the flag
 * byte. A font change sets the style, marks its fonts unloaded and renews the tracked file name,
 * in that order. The TrueType description also travels as ACAD extended data, and files are read
 * back from there. The functions at the end load a style's fonts on demand and look up shapes in
 * them.
 */
#include "database/symboltables/WzDbTextStyleTableRecord.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzDbObjectId.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyleTraits.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/text/WzTypefaceDescriptor.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbTextStyleTableRecord, WzDbSymbolTableRecord, AcDbTextStyleTableRecord)

namespace
{
// The cast is unchecked, so the object must already be known to be a text style; callers holding
// only an id test hasProtocol first. The result is writable even for a const record, which lets
// read-open methods load fonts into the style.
WzDbTextStyleTableRecordImpl* styleImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// A name without a three-letter extension is an SHX file.
WzString withDefaultExtension(const WzString& name)
{
    // An empty name stays empty, so a style without a font or big font does not get an entry
    // called ".shx".
    if (name.isEmpty()) return name;
    const int n = name.getLength();
    // Looks for a dot four characters from the end: "txt.shx" has 7 characters and its dot at
    // index 3, so it is kept. "txt" becomes "txt.shx", and "font.ab" becomes "font.ab.shx" because
    // its extension has only two letters.
    if (n > 3 && name.chars()[n - 4] == u'.') return name;
    return name + WzString(u".shx");
}

// The bits recordFlags takes from the style instead of from m_flags.
constexpr std::uint16_t kStyleFlagBits = WzGiTextStyle::kShapeFile | WzGiTextStyle::kVertical;
} // namespace

// --- generation flags ----------------------------------------------------------------------

std::int16_t textStyleGenerationFlags(const WzGiTextStyle& style) noexcept
{
    // Backward adds 2 and upside down adds 4, so a style with both gives 6.
    return std::int16_t((style.isBackward() ? 2 : 0) + (style.isUpsideDown() ? 4 : 0));
}

// Both states are set from the value, so a missing bit switches its state off; bits other than 2
// and 4 are ignored.
void setTextStyleGenerationFlags(WzGiTextStyle& style, std::int32_t flags) noexcept
{
    style.setBackward((flags & 2) != 0);
    style.setUpsideDown((flags & 4) != 0);
}

// --- implementation record -----------------------------------------------------------------

WzDbTextStyleTableRecordImpl::WzDbTextStyleTableRecordImpl() = default;

// Builds the full flag byte on demand, since the style is where the shape-file and vertical states
// are kept. setRecordFlags is the reverse, and the two must agree on which bits belong to the
// style.
std::uint8_t WzDbTextStyleTableRecordImpl::recordFlags() const
{
    return std::uint8_t(m_flags | (m_style.flags() & kStyleFlagBits));
}

void WzDbTextStyleTableRecordImpl::setRecordFlags(std::uint32_t flags) noexcept
{
    // The mask 0xFA clears the bits 0x01 and 0x04, so 0x45 leaves 0x40 here. A copy of a style bit
    // left in m_flags would stay set in recordFlags after the style had switched it off.
    m_flags = std::uint8_t(flags & 0xFA);
    m_style.setShapeFile((flags & kShapeFile) != 0);
    m_style.setVertical((flags & kVertical) != 0);
}

// Goes further than setDefaults by also emptying both font file names. The shape-file and vertical
// states are left as they are. A measurement other than zero selects the 2.5 last height, zero
// selects 0.2.
void WzDbTextStyleTableRecordImpl::setMeasurementDefaults(std::int32_t measurement)
{
    m_style.setFileName(WzString());
    m_style.setBigFontFileName(WzString());
    m_style.setTextSize(0.0);
    m_style.setObliquingAngle(0.0);
    m_style.setXScale(1.0);
    m_style.setBackward(false);
    m_style.setUpsideDown(false);
    m_priorSize = measurement ? 2.5 : 0.2;
}

// Shape-file styles skip the usual renaming. Only mode 4 with kind 3 changes anything, giving both
// the caller's name and the record the same fixed name; other combinations return true with the
// name untouched.
bool WzDbTextStyleTableRecordImpl::mangleName(int mode, int kind, WzString& name, int number, const WzString& prefix)
{
    if (!isShapeFile()) return WzDbSymbolTableRecordImpl::mangleName(mode, kind, name, number, prefix);
    if (mode == 4 && kind == 3)
    {
        name = WzString(u"SHAPE|REF");
        assignName(name);
    }
    return true;
}

// An ordinary style merges by the base rules. A shape-file style instead stays as its own record:
// it loses its name, and the result mapping points the source key at this very record.
void WzDbTextStyleTableRecordImpl::mergeIntoTable(WzDbObject* pRecord, WzDbIdPair& pair, WzDbIdMapping& mapping,
                                                  WzDbIdMapping& resultMapping)
{
    if (!isShapeFile())
    {
        WzDbSymbolTableRecordImpl::mergeIntoTable(pRecord, pair, mapping, resultMapping);
        return;
    }
    const WzDbObjectPtr pOwner = pRecord->ownerId().open(WzDb::kForRead);
    // The cast of a null owner is null too, so an owner that can't be opened also throws. The test
    // comes before the name is cleared, so a throw leaves the record unchanged.
    if (!dynamic_cast<const WzDbSymbolTable*>(pOwner.get()))
        throw WzError_NotThatKindOfClass(pOwner ? pOwner->dynamicClass() : nullptr, WzDbSymbolTable::desc());
    assignName(WzString());
    // The name has just changed under the owning table, so its index order can no longer be relied
    // on.
    markOwnerIndexUnsorted();
    WzDbIdPair result;
    result.m_key = pair.m_key;
    result.m_value = pRecord->objectId();
    // The pair is reported as cloned with its owner already translated, with this record's own id
    // as the value.
    result.m_bCloned = true;
    result.m_bOwnerXlated = true;
    resultMapping.assign(result);
}

void WzDbTextStyleTableRecordImpl::bindToXrefBlockByName(const WzDbObjectId& blockTableId)
{
    WzDbSymbolTableRecordImpl::bindToXrefBlockByName(blockTableId);
    // Runs after the base call because it tests the block id that call leaves behind. A shape-file
    // style left without an xref block is flagged erased directly on its stub, so subErase and its
    // refusals are not involved.
    if (isShapeFile() && m_xrefBlockId.isNull() && m_id.stub()) m_id.stub()->setFlags(WzDbStub::kErased);
}

WzString WzDbTextStyleTableRecordImpl::fontEntryName() const
{
    // Without a typeface the style uses a plain font file, and its name gets the default
    // extension.
    if (m_style.typeface().isEmpty()) return withDefaultExtension(m_style.fileName());
    // A typeface registers the TrueType file the host finds for it, else the file name.
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices)
    {
        WzTypefaceDescriptor descriptor;
        descriptor.flags = m_style.fontDescriptor();
        descriptor.fileName = m_style.fileName();
        descriptor.typeface = m_style.typeface();
        WzString found;
        try
        {
            if (pServices->findTrueTypeFile(descriptor, found) && !found.isEmpty()) return found;
        }
        catch (const WzError&)
        {
            // Font services of an unknown kind find nothing.
        }
    }
    // Reached when there is no database or host service, or when the search fails, finds an empty
    // name or throws. No extension is added here, because the style has a typeface and the name
    // need not be an SHX file.
    return m_style.fileName();
}

WzString WzDbTextStyleTableRecordImpl::bigFontEntryName() const
{
    return withDefaultExtension(m_style.bigFontFileName());
}

// Works out both entry names afresh from the style, so the style's file names and typeface must be
// final before the call. Without a database, tracking is off whatever the caller asks.
void WzDbTextStyleTableRecordImpl::updateFileEntries(bool track)
{
    m_fontFile.setTrackedFileName(fontEntryName(), m_pDatabase, track && m_pDatabase);
    m_bigFontFile.setTrackedFileName(bigFontEntryName(), m_pDatabase, track && m_pDatabase);
}

// Withdraws both names when the record is erased or handed over. Un-erasing makes the same calls
// with false to bring them back.
void WzDbTextStyleTableRecordImpl::unregisterFileEntries()
{
    m_fontFile.trackFileName(true, m_pDatabase);
    m_bigFontFile.trackFileName(true, m_pDatabase);
}

void WzDbTextStyleTableRecordImpl::setFileName(WzDbObject* pRecord, const WzString& name)
{
    // The style's own setter drops the typeface and description.
    const WzString bigFont = m_style.bigFontFileName();
    m_style.setFileName(name);
    // The big font name was saved before the font file was set and is put back here, so changing
    // one file does not lose the other.
    m_style.setBigFontFileName(bigFont);
    m_style.setFontsLoaded(false);
    // The typeface is gone by now, so this clears an old description from the extended data. The
    // DXF read passes a null record to leave that data alone, as readDxf still has to read it.
    if (pRecord) writeTrueTypeXData(pRecord);
    m_fontFile.setTrackedFileName(fontEntryName(), m_pDatabase, m_pDatabase != nullptr);
}

void WzDbTextStyleTableRecordImpl::setBigFontFileName(const WzString& name)
{
    // The typeface and descriptor are saved before the big font is set and restored after it, so a
    // TrueType style keeps its description.
    const WzString typeface = m_style.typeface();
    const std::uint32_t descriptor = m_style.fontDescriptor();
    m_style.setBigFontFileName(name);
    if (!typeface.isEmpty() || descriptor != 0) m_style.setTrueTypeDescription(typeface, descriptor);
    m_style.setFontsLoaded(false);
    m_bigFontFile.setTrackedFileName(bigFontEntryName(), m_pDatabase, m_pDatabase != nullptr);
}

// Builds the chain 1001 "ACAD", 1000 typeface, 1071 descriptor. With no description to store, only
// the 1001 head is passed on, and only if the record already has ACAD data; otherwise nothing is
// written.
void WzDbTextStyleTableRecordImpl::writeTrueTypeXData(WzDbObject* pRecord) const
{
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    if (!m_style.typeface().isEmpty() || m_style.fontDescriptor() != 0)
    {
        const WzResBufPtr pFace = WzResBuf::newStringBuffer(1000, m_style.typeface());
        pFace->setNextBuffer(WzResBuf::newInt32Buffer(1071, std::int32_t(m_style.fontDescriptor())).get());
        pHead->setNextBuffer(pFace.get());
    }
    else if (!pRecord->xData(WzString(u"ACAD")))
        return;
    pRecord->setXData(pHead.get());
}

void WzDbTextStyleTableRecordImpl::readTrueTypeXData(const WzDbObject* pRecord)
{
    // Starts from the style's present values, so data holding only a 1071 group changes the
    // descriptor and keeps the typeface. If a group code occurs twice, the last one wins.
    WzString typeface = m_style.typeface();
    std::uint32_t descriptor = m_style.fontDescriptor();
    bool found = false;
    for (WzResBufPtr p = pRecord->xData(WzString(u"ACAD")); p; p = p->next())
    {
        if (p->typeCode() == 1000)
        {
            typeface = p->stringValue();
            found = true;
        }
        else if (p->typeCode() == 1071)
        {
            descriptor = std::uint32_t(p->int32Value());
            found = true;
        }
    }
    // Data with neither group leaves the style's description as it was.
    if (found) m_style.setTrueTypeDescription(typeface, descriptor);
}

namespace
{
// What the text style's rows file: the drawing style's values as filed (a
// write takes them from the style; a read's per-field steps store each one
// back through the style), and the record that reports name.
struct TextStyleFiling
{
    // The struct refers to the record and does not own it, so it must not outlive the read or
    // write call that made it.
    TextStyleFiling(WzDbTextStyleTableRecordImpl& record, WzDbObject* pObject) : self(record), pRecord(pObject) {}
    WzDbTextStyleTableRecordImpl& self;
    WzDbObject* pRecord;
    bool shapeFile = false;
    bool vertical = false;
    double textSize = 0.0;
    double widthFactor = 1.0;
    double obliquingAngle = 0.0;
    std::uint8_t generationFlags = 0;
    WzString fileName;
    WzString bigFontFileName;
    // Filed as a signed 32-bit number while the style holds it unsigned; the casts in both
    // directions keep all the bits.
    std::int32_t descriptor = 0;
    WzString typeface;
    // The per-field steps check the numbers, as the style always did.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

TextStyleFiling textStyleForWrite(const WzDbTextStyleTableRecordImpl* pSelf, const WzDbObject* pRecord)
{
    // The casts only let writing share the struct used for reading, whose members are not const.
    // The values themselves are copied from the style below.
    TextStyleFiling r{*const_cast<WzDbTextStyleTableRecordImpl*>(pSelf), const_cast<WzDbObject*>(pRecord)};
    const WzGiTextStyle& style = pSelf->m_style;
    r.shapeFile = pSelf->isShapeFile();
    r.vertical = style.isVertical();
    r.textSize = style.textSize();
    r.widthFactor = style.xScale();
    r.obliquingAngle = style.obliquingAngle();
    r.generationFlags = std::uint8_t(textStyleGenerationFlags(style));
    r.fileName = style.fileName();
    r.bigFontFileName = style.bigFontFileName();
    r.descriptor = std::int32_t(style.fontDescriptor());
    r.typeface = style.typeface();
    return r;
}

struct StyleShapeFileStep
{
    static void after(WzDbFiler*, TextStyleFiling& r) { r.self.m_style.setShapeFile(r.shapeFile); }
};
struct StyleVerticalStep
{
    static void after(WzDbFiler*, TextStyleFiling& r) { r.self.m_style.setVertical(r.vertical); }
};
struct StyleTextSizeStep
{
    // A text size that is not finite is replaced by 0.0 before it reaches the style. The width
    // factor falls back to 1.0 and the obliquing angle to 0.0 in the same way.
    static void after(WzDbFiler* pFiler, TextStyleFiling& r)
    {
        r.self.m_style.setTextSize(finiteFieldValue(r.textSize, 0.0, r.pRecord, pFiler, u"Text size"));
    }
};
struct StyleWidthFactorStep
{
    static void after(WzDbFiler* pFiler, TextStyleFiling& r)
    {
        r.self.m_style.setXScale(finiteFieldValue(r.widthFactor, 1.0, r.pRecord, pFiler, u"Width factor"));
    }
};
struct StyleObliquingStep
{
    static void after(WzDbFiler* pFiler, TextStyleFiling& r)
    {
        r.self.m_style.setObliquingAngle(
            finiteFieldValue(r.obliquingAngle, 0.0, r.pRecord, pFiler, u"Obliquing angle"));
    }
};
struct StyleGenerationStep
{
    static void after(WzDbFiler*, TextStyleFiling& r) { setTextStyleGenerationFlags(r.self.m_style, r.generationFlags); }
};
struct StyleLastHeightStep
{
    // The last height belongs to the record and not to the style, so it is checked and stored back
    // in m_priorSize directly, with no copy in the filing struct.
    static void after(WzDbFiler* pFiler, TextStyleFiling& r)
    {
        r.self.m_priorSize = finiteFieldValue(r.self.m_priorSize, 0.2, r.pRecord, pFiler, u"Last height");
    }
};
// A font file name clears the TrueType description. A DXF group also
// registers the name; a DWG read registers both names at its end.
struct StyleFontFileStep
{
    static void after(WzDbDwgFiler*, TextStyleFiling& r) { r.self.m_style.setFileName(r.fileName); }
    // The filer's type selects the overload. The null record keeps setFileName from writing
    // extended data in the middle of a read.
    static void after(WzDbDxfFiler*, TextStyleFiling& r) { r.self.setFileName(nullptr, r.fileName); }
};
// The big font keeps the TrueType description.
struct StyleBigFontFileStep
{
    static void after(WzDbDwgFiler*, TextStyleFiling& r)
    {
        r.self.m_style.setBigFontFileName(r.bigFontFileName);
        r.self.m_style.setFontsLoaded(false);
    }
    static void after(WzDbDxfFiler*, TextStyleFiling& r) { r.self.setBigFontFileName(r.bigFontFileName); }
};
// The TrueType description of a DWG read: as filed by the filers other than
// file filers, from the extended data of a file, whose read then registers
// both file names.
struct StyleDescriptionStep
{
    // Must run after the font file step, because setting the file name clears the description that
    // is restored here.
    static void readDwg(WzDbDwgFiler* pFiler, TextStyleFiling& r)
    {
        WzDbTextStyleTableRecordImpl& m = r.self;
        if (pFiler->kind() != WzDbFiler::FileFiler)
        {
            if (!r.typeface.isEmpty() || r.descriptor != 0)
                m.m_style.setTrueTypeDescription(r.typeface, std::uint32_t(r.descriptor));
            return;
        }
        // The description has to come first: fontEntryName picks the TrueType file by typeface, so
        // registering earlier would track the wrong name.
        m.readTrueTypeXData(r.pRecord);
        m.updateFileEntries(true);
    }
};

// The rows of WzDbTextStyleTableRecord.fields.def as visits.
#define WZ_ROWS TextStyleFieldRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbTextStyleTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbTextStyleTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    // The struct starts with default values, and the row steps carry what is read into the style
    // as they go.
    TextStyleFiling filing{*this, pRecord};
    wzfields::readDwgRows(pFiler, filing, TextStyleFieldRows{});
}

void WzDbTextStyleTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, textStyleForWrite(this, pRecord), TextStyleFieldRows{});
}

void WzDbTextStyleTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler*)
{
    // Group 70 replaces the flag byte whole: the style's bits join it first.
    m_flags = recordFlags();
}

void WzDbTextStyleTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int groupCode)
{
    // A new struct is made for each group, so nothing read in one group reaches the next except
    // through the record itself.
    TextStyleFiling filing{*this, pRecord};
    wzfields::readDxfGroupRows(pFiler, groupCode, filing, TextStyleFieldRows{});
}

// Splits the byte again, moving the shape-file and vertical bits back into the style. If the file
// had no group 70, the bits joined at the start return unchanged instead of being switched off.
void WzDbTextStyleTableRecordImpl::endDxfKindGroups(WzDbObject*, WzDbDxfFiler*)
{
    setRecordFlags(m_flags);
}

void WzDbTextStyleTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, textStyleForWrite(this, pRecord), TextStyleFieldRows{});
}

void WzDbTextStyleTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeR12DxfTable(pFiler, textStyleForWrite(this, pRecord), TextStyleFieldRows{});
}

void WzDbTextStyleTableRecordImpl::audit(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    WzDbSymbolTableRecordImpl::audit(pRecord, pAudit);
    // The base audit runs even without an audit object; the checks of this class need one to
    // report to.
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    // Only counts and reports. The fixed value serves as message text, so each check below must
    // make the change itself, and only when fixing is on.
    auto report = [&](const WzString& value, const WzString& validation, double fixedValue) {
        pAudit->errorsFound(1);
        pAudit->reportError(pRecord, value, validation, formatMessageArgs(eSetToReal, fixedValue));
        if (fix) pAudit->errorsFixed(1);
    };
    // Negated tests let NaN fail them too.
    if (!(m_priorSize >= 0.0))
    {
        report(formatMessageArgs(eLastHeight, m_priorSize), WzString(messageText(eNotNonNegative)), 0.0);
        if (fix) m_priorSize = 0.0;
    }
    const double width = m_style.xScale();
    // Both limits are allowed: 0.01 and 100 pass, while 150 is reported and, when fixing, becomes
    // 1.0.
    if (!(width >= 0.01 && width <= 100.0))
    {
        report(formatMessageArgs(eScaleFactorNotInRange, width), formatMessageArgs(eNotRealRange, 0.01, 100.0), 1.0);
        if (fix) m_style.setXScale(1.0);
    }
    const double height = m_style.textSize();
    // Exactly zero is a valid height. Other values must exceed 1e-10, so -1, 1e-12 and NaN are all
    // reported and fixed to 0.0.
    if (height != 0.0 && !(height > 1e-10))
    {
        report(formatMessageArgs(eTextSizeNotInRange, height), WzString(messageText(eNotNonNegative)), 0.0);
        if (fix) m_style.setTextSize(0.0);
    }
}

// --- record ----------------------------------------------------------------------------------

WzDbTextStyleTableRecord::WzDbTextStyleTableRecord(WzDbTextStyleTableRecordImpl* pImpl) noexcept
    : WzDbSymbolTableRecord(pImpl)
{
}

bool WzDbTextStyleTableRecord::isShapeFile() const
{
    requireReadOpen();
    return styleImplOf(this)->isShapeFile();
}

void WzDbTextStyleTableRecord::setIsShapeFile(bool on)
{
    requireWriteOpen();
    // Only the style changes; recordFlags picks the bit up from there when the flag byte is next
    // needed.
    styleImplOf(this)->m_style.setShapeFile(on);
}

bool WzDbTextStyleTableRecord::isVertical() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.isVertical();
}

void WzDbTextStyleTableRecord::setIsVertical(bool on)
{
    requireWriteOpen();
    styleImplOf(this)->m_style.setVertical(on);
}

double WzDbTextStyleTableRecord::textHeight() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.textSize();
}

void WzDbTextStyleTableRecord::setTextHeight(double height)
{
    requireWriteOpen();
    styleImplOf(this)->m_style.setTextSize(height);
}

double WzDbTextStyleTableRecord::widthFactor() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.xScale();
}

void WzDbTextStyleTableRecord::setWidthFactor(double factor)
{
    requireWriteOpen();
    styleImplOf(this)->m_style.setXScale(factor);
}

double WzDbTextStyleTableRecord::obliquingAngle() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.obliquingAngle();
}

// Passes on the style setter's own result, unlike the other setters here.
double WzDbTextStyleTableRecord::setObliquingAngle(double angle)
{
    requireWriteOpen();
    return styleImplOf(this)->m_style.setObliquingAngle(angle);
}

bool WzDbTextStyleTableRecord::isBackwards() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.isBackward();
}

void WzDbTextStyleTableRecord::setBackwards(bool on)
{
    requireWriteOpen();
    styleImplOf(this)->m_style.setBackward(on);
}

bool WzDbTextStyleTableRecord::isUpsideDown() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.isUpsideDown();
}

void WzDbTextStyleTableRecord::setUpsideDown(bool on)
{
    requireWriteOpen();
    styleImplOf(this)->m_style.setUpsideDown(on);
}

double WzDbTextStyleTableRecord::lastHeight() const
{
    requireReadOpen();
    return styleImplOf(this)->m_priorSize;
}

void WzDbTextStyleTableRecord::setLastHeight(double height)
{
    requireWriteOpen();
    styleImplOf(this)->m_priorSize = height;
}

WzString WzDbTextStyleTableRecord::fileName() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.fileName();
}

void WzDbTextStyleTableRecord::setFileName(const WzString& name)
{
    requireWriteOpen();
    // Passes the record itself, so the ACAD extended data is brought into line with the new file
    // name.
    styleImplOf(this)->setFileName(this, name);
}

WzString WzDbTextStyleTableRecord::bigFontFileName() const
{
    requireReadOpen();
    return styleImplOf(this)->m_style.bigFontFileName();
}

void WzDbTextStyleTableRecord::setBigFontFileName(const WzString& name)
{
    requireWriteOpen();
    styleImplOf(this)->setBigFontFileName(name);
}

void WzDbTextStyleTableRecord::font(WzString& typeface, bool& bold, bool& italic, int& charset,
                                    int& pitchAndFamily) const
{
    requireReadOpen();
    styleImplOf(this)->m_style.font(typeface, bold, italic, charset, pitchAndFamily);
}

void WzDbTextStyleTableRecord::setFont(const WzString& typeface, bool bold, bool italic, int charset,
                                       int pitchAndFamily)
{
    requireWriteOpen();
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(this);
    WzGiTextStyle& style = pImpl->m_style;
    // Only the named bits of the description change.
    const std::uint32_t kept = style.fontDescriptor() & ~(WzGiTextStyle::kBoldBit | WzGiTextStyle::kItalicBit |
                                                          WzGiTextStyle::kCharsetMask |
                                                          WzGiTextStyle::kPitchAndFamilyMask);
    // The pitch and family bits go in unshifted and the character set moves up eight bits, so
    // character set 134 (0x86) enters as 0x8600. The masks keep an oversized argument from
    // spilling into other fields.
    const std::uint32_t descriptor =
        kept | (std::uint32_t(pitchAndFamily) & WzGiTextStyle::kPitchAndFamilyMask) |
        ((std::uint32_t(charset) << 8) & WzGiTextStyle::kCharsetMask) | (italic ? WzGiTextStyle::kItalicBit : 0u) |
        (bold ? WzGiTextStyle::kBoldBit : 0u);
    style.setTrueTypeDescription(typeface, descriptor);
    style.setFontsLoaded(false);
    // A new typeface can lead to another font file, so the entry name is worked out only after the
    // description is set.
    pImpl->m_fontFile.setTrackedFileName(pImpl->fontEntryName(), pImpl->m_pDatabase, pImpl->m_pDatabase != nullptr);
    pImpl->writeTrueTypeXData(this);
}

// Resets size, angle, width and direction but keeps the font files, the typeface and the
// shape-file and vertical states.
void WzDbTextStyleTableRecord::setDefaults(bool metric)
{
    requireWriteOpen();
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(this);
    WzGiTextStyle& style = pImpl->m_style;
    style.setTextSize(0.0);
    style.setObliquingAngle(0.0);
    style.setXScale(1.0);
    style.setBackward(false);
    style.setUpsideDown(false);
    pImpl->m_priorSize = metric ? 2.5 : 0.2;
}

// The count goes up in subClose, once for each modifying close of an existing record outside a
// file read.
std::int32_t WzDbTextStyleTableRecord::changeCount() const
{
    requireReadOpen();
    return styleImplOf(this)->m_changeCount;
}

std::uint32_t WzDbTextStyleTableRecord::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    requireReadOpen();
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(this);
    if (WzDbDatabase* pDb = pImpl->m_pDatabase)
    {
        // The fonts and code page both come from the database, so a record outside one passes its
        // style on without loading anything.
        pImpl->m_style.loadFonts(pDb);
        pImpl->m_style.setCodePage(pDb->impl()->m_DWGCODEPAGE);
    }
    // Traits of another kind, or a null pointer, are ignored.
    if (auto* pStyleTraits = dynamic_cast<WzGiTextStyleTraits*>(pTraits)) pStyleTraits->setTextStyle(pImpl->m_style);
    return 0;
}

void WzDbTextStyleTableRecord::subClose()
{
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(this);
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    const bool reading = pDb && pDb->isReadingFile();
    if (isWriteEnabled())
    {
        // A new style starts with the database's current text size as its last height, replacing
        // one set while it was open. Records being read, undone or erased keep their own value.
        if (pDb && !reading && isNewlyCreated() && !isUndoing() && !isErased())
            pImpl->m_priorSize = pDb->impl()->m_TEXTSIZE;
        if (isModified())
        {
            // A newly created record is not counted as a change.
            if (pDb && !reading && !isNewlyCreated()) ++pImpl->m_changeCount;
            pImpl->m_fontFile.registerTrackedFileName(pDb);
            pImpl->m_bigFontFile.registerTrackedFileName(pDb);
            // Clearing the mark makes the next fillGiTextStyleFromId load the fonts again with the
            // modified settings.
            pImpl->m_style.setFontsLoaded(false);
        }
    }
    WzDbSymbolTableRecord::subClose();
}

WzResult WzDbTextStyleTableRecord::subErase(bool erasing)
{
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(this);
    if (WzDbDatabase* pDb = pImpl->m_pDatabase)
    {
        if (erasing)
        {
            const WzDbObjectId self = objectId();
            // Both refusals come before the file entries are released, so a style that can't be
            // erased keeps them.
            if (self == pDb->impl()->m_TEXTSTYLE) return eObjectCantBeErased;
            // The first style of the table stays; a database without a
            // readable style table has none to keep.
            if (pDb->textStyleTableId().open(WzDb::kForRead) && self == pDb->firstTextStyleId())
                return eObjectCantBeErased;
            pImpl->unregisterFileEntries();
        }
        else
        {
            // Un-erasing tracks again the two names that erasing had withdrawn.
            pImpl->m_fontFile.trackFileName(false, pDb);
            pImpl->m_bigFontFile.trackFileName(false, pDb);
        }
    }
    return WzDbSymbolTableRecord::subErase(erasing);
}

void WzDbTextStyleTableRecord::subHandOverTo(WzDbObject* pNew)
{
    WzDbSymbolTableRecord::subHandOverTo(pNew);
    // The new object takes over the style's role, so this one gives up its font file entries.
    styleImplOf(this)->unregisterFileEntries();
}

WzResult WzDbTextStyleTableRecord::readDxf(WzDbDxfFiler* pFiler)
{
    const WzResult result = WzDbSymbolTableRecord::readDxf(pFiler);
    // Only a read from a file goes on to the extended data and the file entries; a failed read or
    // another kind of filer ends here.
    if (result != eOk || pFiler->kind() != WzDbFiler::FileFiler) return result;
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(this);
    // The extended data is there only once the base read is done, and the entry names depend on
    // the typeface it holds, so the order of these steps matters.
    pImpl->readTrueTypeXData(this);
    pImpl->updateFileEntries(true);
    return result;
}

// --- drawing style hand-over -------------------------------------------------------------------

bool fillGiTextStyleFromId(const WzDbObjectId& id, WzGiTextStyle& style)
{
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead, true);
    // On failure the caller's style is left untouched.
    if (!pObject || !hasProtocol<WzDbTextStyleTableRecord>(pObject.get())) return false;
    WzDbTextStyleTableRecordImpl* pImpl = styleImplOf(pObject.get());
    // The fonts are loaded into the record's own style, so later calls reuse them until a font
    // change or a modifying close clears the mark.
    if (WzDbDatabase* pDb = pImpl->m_pDatabase; pDb && !pImpl->m_style.fontsLoaded())
    {
        pImpl->m_style.loadFonts(pDb);
        pImpl->m_style.setCodePage(pDb->impl()->m_DWGCODEPAGE);
    }
    style = pImpl->m_style;
    // The name is set on the caller's copy only; the record's style is not changed by it.
    style.setStyleName(pImpl->nameCopy());
    return true;
}

namespace
{
// The shape font of a shape-file style, loaded; null for another kind of id
// or style, or when no font services are registered.
WzRxObjectPtr loadedShapeFont(const WzDbObjectId& styleId, WzFontServices*& pServices)
{
    // Cleared first so that an early return can't leave the caller with an old pointer.
    pServices = nullptr;
    {
        // The inner block closes the record again before fillGiTextStyleFromId opens it by the
        // same id.
        const WzDbObjectPtr pObject = styleId.open(WzDb::kForRead, true);
        if (!pObject || !hasProtocol<WzDbTextStyleTableRecord>(pObject.get())) return WzRxObjectPtr();
        if (!styleImplOf(pObject.get())->isShapeFile()) return WzRxObjectPtr();
    }
    WzGiTextStyle style;
    if (!fillGiTextStyleFromId(styleId, style) || !style.isShxFont()) return WzRxObjectPtr();
    try
    {
        pServices = registeredTextFontServices();
    }
    catch (const WzError&)
    {
        // Services of another kind answer nothing.
    }
    // A font is returned only together with its services, so callers need to test the font alone
    // before using both.
    return pServices ? style.loadedFont() : WzRxObjectPtr();
}
} // namespace

std::uint16_t shapeNumberByName(const WzDbObjectId& styleId, const WzString& name)
{
    WzFontServices* pServices = nullptr;
    const WzRxObjectPtr pFont = loadedShapeFont(styleId, pServices);
    // Zero stands for no usable shape font.
    return pFont ? pServices->shapeNumberByName(pFont.get(), name) : 0;
}

WzString shapeNameByNumber(const WzDbObjectId& styleId, std::uint16_t number)
{
    WzFontServices* pServices = nullptr;
    const WzRxObjectPtr pFont = loadedShapeFont(styleId, pServices);
    // An empty name is returned when the id leads to no usable shape font.
    return pFont ? pServices->shapeNameByNumber(pFont.get(), number) : WzString();
}
