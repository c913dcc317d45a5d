/*
 * Keeps, audits, clones and files the named styles that multilines refer to. The public methods
 * check the open state and then work on the implementation record. The field table's rows reach
 * the same record through MlineStyleFiled, whose steps translate flags, repair names and file the
 * element list. Older DWG files give linetypes by table index, which is resolved once while
 * reading and again by restoreMlineStylesAfterLoad, so that function has to run once the linetype
 * table is loaded. The audit and the DXF read share one name repair, which also keeps the key in
 * the owner dictionary in step with the name.
 */
#include "database/leaders/WzDbMlineStyle.h"

#include <cmath>
#include <string>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbMlineStyleName.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbMlineStyle, WzDbObject, AcDbMlineStyle)
WZ_DB_DEFINE_CREATOR(AcDbMlineStyle, &WzDbMlineStyle::pseudoConstructor)

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The cast is unchecked, so p has to be a multiline style. The open state is not tested here: the
// setters call requireWriteOpen before they change the record they get from this.
WzDbMlineStyleImpl* mlineImplOf(const WzDbObject* p)
{
    return static_cast<WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

WzSmartPtr<WzDbSymbolTable> linetypeTableOf(WzDbDatabase* pDb)
{
    // A null result stands for both a missing database and a table that does not open as a symbol
    // table, so callers test the one pointer.
    if (!pDb) return nullptr;
    const WzDbObjectPtr p = pDb->linetypeTableId().open(WzDb::kForRead);
    return tryCast<WzDbSymbolTable>(p.get());
}

// The linetype of a DWG table index; the "Continuous" linetype when the table
// has no such entry.
WzDbObjectId linetypeOfIndex(WzDbDatabase* pDb, std::int16_t index)
{
    const WzSmartPtr<WzDbSymbolTable> pTable = linetypeTableOf(pDb);
    // Without a table the answer is a null id, unlike a table that merely lacks the entry, which
    // gives Continuous.
    if (!pTable) return WzDbObjectId();
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    try
    {
        // A throw and a null id are treated alike: both go on to the Continuous lookup below, so a
        // bad index in a file does not end the read of the style.
        const WzDbObjectId id = pImpl->idAt(index);
        if (!id.isNull()) return id;
    }
    catch (const WzError&)
    {
    }
    return pTable->getAt(WzString(u"Continuous"));
}

// The linetype of a DXF name: the record, else "CONTINUOUS", else null.
WzDbObjectId linetypeOfName(WzDbDatabase* pDb, const WzString& name)
{
    const WzSmartPtr<WzDbSymbolTable> pTable = linetypeTableOf(pDb);
    if (!pTable) return WzDbObjectId();
    const WzDbObjectId id = pTable->getAt(name);
    return id.isNull() ? pTable->getAt(WzString(u"CONTINUOUS")) : id;
}

WzString linetypeNameForDxf(WzDbDatabase* pDb, const WzDbObjectId& id)
{
    // The two special linetypes are recognised by comparing ids, which needs the database. Without
    // one, or for any other linetype, the name comes from the symbol record.
    if (pDb && !id.isNull())
    {
        if (id == pDb->byLayerLinetypeId()) return WzString(u"BYLAYER");
        if (id == pDb->byBlockLinetypeId()) return WzString(u"BYBLOCK");
    }
    return symbolRecordName(id);
}

WzString trimLeadingBlanks(const WzString& text)
{
    // Only blanks and tabs at the start go; those inside the text stay, so "  A B" becomes "A B".
    // Text made of nothing but blanks becomes empty.
    int i = 0;
    const char16_t* p = text.chars();
    while (i < text.getLength() && (p[i] == u' ' || p[i] == u'\t')) ++i;
    return i == 0 ? text : WzString(p + i);
}

WzCodePageId codePageOfStyle(const WzDbObject* pStyle)
{
    // The code page matters because the name limit is measured in it. A style that is in no
    // database yet is measured in the system code page.
    const WzDbDatabase* pDb = pStyle ? pStyle->database() : nullptr;
    return pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : WzCodePageId(kCodePageSystem);
}

// The colour audit of one colour; false when it found an error (it counted
// and, when fixing, repaired it itself).
bool auditStyleColor(WzCmColor& color, WzAuditInfo* pAudit, const WzDbObject* pStyle, std::uint32_t messageId,
                     int arg)
{
    // Only a colour given by index, with an index above 256, is examined further; 256 itself
    // passes, as do colours given in other ways.
    if (!color.isByACI() || color.colorIndex() <= 256) return true;
    WzCmEntityColor entityColor;
    // The check works on this copy, so a repair reaches the style only through the setColor below,
    // and that runs only when the audit fixes errors.
    entityColor.setPackedColor(color.color());
    WzDbDatabase* pDb = pStyle->database();
    if (auditColorIndex(entityColor, pAudit, pDb ? pDb->appServices() : nullptr, pStyle, messageId, arg)) return true;
    if (pAudit && pAudit->fixErrors()) color.setColor(entityColor.color());
    return false;
}
} // namespace

// --- flags ----------------------------------------------------------------------------------

std::uint16_t mlineStyleFlagsToDwg(std::uint16_t f) noexcept
{
    // Held and stored bits differ, so each is mapped by itself. Held 0x41 (fill and round start
    // cap) gives 0x2 | 0x20 = 0x22; copying the value unchanged would turn fill into joints.
    std::uint16_t s = 0;
    if (f & WzDbMlineStyle::kShowJoints) s |= 0x1;
    if (f & WzDbMlineStyle::kFillOn) s |= 0x2;
    if (f & WzDbMlineStyle::kStartSquareCap) s |= 0x10;
    if (f & WzDbMlineStyle::kStartRoundCap) s |= 0x20;
    if (f & WzDbMlineStyle::kStartInnerArcs) s |= 0x40;
    if (f & WzDbMlineStyle::kEndSquareCap) s |= 0x100;
    if (f & WzDbMlineStyle::kEndRoundCap) s |= 0x200;
    if (f & WzDbMlineStyle::kEndInnerArcs) s |= 0x400;
    return s;
}

std::uint16_t mlineStyleFlagsFromDwg(std::uint16_t s) noexcept
{
    // The inverse of mlineStyleFlagsToDwg: stored 0x22 gives 0x1 | 0x40 = 0x41. A bit that neither
    // function lists, such as 0x4, is dropped, so it does not survive a DWG round trip.
    std::uint16_t f = 0;
    if (s & 0x1) f |= WzDbMlineStyle::kShowJoints;
    if (s & 0x2) f |= WzDbMlineStyle::kFillOn;
    if (s & 0x10) f |= WzDbMlineStyle::kStartSquareCap;
    if (s & 0x20) f |= WzDbMlineStyle::kStartRoundCap;
    if (s & 0x40) f |= WzDbMlineStyle::kStartInnerArcs;
    if (s & 0x100) f |= WzDbMlineStyle::kEndSquareCap;
    if (s & 0x200) f |= WzDbMlineStyle::kEndRoundCap;
    if (s & 0x400) f |= WzDbMlineStyle::kEndInnerArcs;
    return f;
}

// --- implementation -------------------------------------------------------------------------

WzDbMlineStyleImpl::WzDbMlineStyleImpl() { m_fillColor.setColorMethod(WzCmEntityColor::kByLayer); }

void WzDbMlineStyleImpl::makeStandard(const WzDbObjectId& linetypeId)
{
    m_name = WzString(u"Standard");
    // Existing elements are replaced, not added to. The two new ones go in with the larger offset
    // first, which is the order addElement relies on when it searches for a place.
    m_elements.setLogicalLength(0);
    WzMlineStyleElement e;
    e.color.setColorMethod(WzCmEntityColor::kByLayer);
    e.linetypeId = linetypeId;
    e.offset = 0.5;
    m_elements.append(e);
    e.offset = -0.5;
    m_elements.append(e);
}

void WzDbMlineStyleImpl::audit(WzDbObject* pObject, WzAuditInfo* pAudit)
{
    WzDbObjectImpl::audit(pObject, pAudit);
    // The base class step runs even without an audit object; the style's own checks need one to
    // report to.
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    int found = 0;
    // Counts the findings made in this method, and the totals go to the audit once, after the
    // loop. The colour checks and the name repair count their own findings, so adding them here
    // would count them twice.
    auto report = [&](const WzString& value, const WzString& validation, const WzString& fixText) {
        ++found;
        pAudit->reportError(pObject, value, validation, fixText);
    };
    auditStyleColor(m_fillColor, pAudit, pObject, eFillColor, 0);
    for (double* pAngle : {&m_startAngle, &m_endAngle})
    {
        // Angles are held in radians and judged in degrees. An angle of 3.0 is about 171.9 degrees
        // and is reported, while the default right angle passes. A NaN fails both comparisons and
        // is reported as well.
        const double degrees = *pAngle / kPi * 180.0;
        if (degrees >= 10.0 && degrees <= 170.0) continue;
        report(formatMessageArgs(pAngle == &m_startAngle ? eStartAngle : eEndAngle, degrees),
               formatMessageArgs(eNotAngleRange, 10.0, 170.0), formatMessageArgs(eSetToAngle, 90.0));
        if (fix) *pAngle = kRightAngle;
    }
    // This comes before the element loop, so an element added here goes through the linetype and
    // colour checks too. It keeps the default offset of 0, on the multiline's zero line.
    if (m_elements.isEmpty())
    {
        report(formatMessageArgs(eSegmentsAmount, 0), formatMessageArgs(eNotIntegerRange, 1, 16),
               formatMessageArgs(eSetToInteger, 1));
        if (fix)
        {
            WzMlineStyleElement e;
            e.color.setColorMethod(WzCmEntityColor::kByLayer);
            e.linetypeId = m_pDatabase ? m_pDatabase->byLayerLinetypeId() : WzDbObjectId();
            m_elements.append(e);
        }
    }
    for (std::uint32_t j = 0; j < m_elements.length(); ++j)
    {
        WzMlineStyleElement& e = m_elements[j];
        WzDbObjectPtr pLinetype;
        // A null id and an id whose object cannot be opened are the same finding. The short
        // circuit keeps openObject from being called on a null id, and the report shows handle 0
        // for it.
        if (e.linetypeId.isNull() || e.linetypeId.openObject(pLinetype, WzDb::kForRead, false) != eOk)
        {
            const std::uint64_t handle = e.linetypeId.isNull() ? 0 : e.linetypeId.handleRef().value();
            report(formatMessageArgs(eElementLineTypeId, int(j), handleToHexText(handle).chars()),
                   WzString(messageText(eInvalid)), WzString(u"ByLayer"));
            if (fix) e.linetypeId = m_pDatabase ? m_pDatabase->byLayerLinetypeId() : WzDbObjectId();
        }
        auditStyleColor(e.color, pAudit, pObject, eElementHasInvalidColor, int(j));
    }
    if (found)
    {
        pAudit->errorsFound(found);
        if (fix) pAudit->errorsFixed(found);
    }
    // The name is checked last and outside the count above, since the repair reports and counts
    // for itself.
    repairMlineStyleName(static_cast<WzDbMlineStyle*>(pObject), pAudit);
}

// --- name repair ----------------------------------------------------------------------------

void repairMlineStyleName(WzDbMlineStyle* pStyle, WzAuditInfo* pAudit)
{
    WzDbMlineStyleImpl* pImpl = mlineImplOf(pStyle);
    // A valid name is left alone even if it differs from the key in the dictionary; the two are
    // brought together only when a repair is needed.
    if (isValidMlineStyleName(pStyle, pImpl->m_name)) return;
    if (pAudit)
    {
        pAudit->errorsFound(1);
        pAudit->reportError(pStyle, formatMessageArgs(eMLineStyleName, pImpl->m_name.chars()),
                            WzString(messageText(eInvalid)), WzString(messageText(eRepaired)));
        // An audit that only reports stops here, before the name or the dictionary is touched.
        // Without an audit object the repair goes ahead silently.
        if (!pAudit->fixErrors()) return;
        pAudit->errorsFixed(1);
    }
    const WzCodePageId codePage = codePageOfStyle(pStyle);
    const WzString base = makeValidMlineStyleName(pImpl->m_name, codePage);
    WzString newName = base;
    WzDbObjectPtr pOwner;
    // The dictionary is opened for write because its key may be renamed below. If the owner is
    // missing, cannot be opened or is no dictionary, the name is still repaired but not compared
    // with other keys.
    if (!pStyle->ownerId().isNull() && pStyle->ownerId().openObject(pOwner, WzDb::kForWrite, false) == eOk)
        if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOwner.get()))
        {
            const std::u16string baseText(base.chars(), std::size_t(base.getLength()));
            // Numbers are tried in turn; the dictionary holds finitely many keys.
            for (int n = 0; pDict->has(newName) && n < 1000000; ++n)
            {
                const std::u16string suffix = [&] {
                    const std::string digits = std::to_string(n);
                    return std::u16string(digits.begin(), digits.end());
                }();
                std::u16string candidate = baseText + suffix;
                // When base and number together exceed 30 characters, the base gives up as many
                // characters as the number has, so the result is as long as the base. A base of 31
                // characters with suffix "0" keeps 30 of them and stays at 31. Each candidate
                // starts from the base again, so numbers do not pile up.
                if (baseText.size() + suffix.size() > 30)
                    candidate = baseText.substr(0, baseText.size() > suffix.size() ? baseText.size() - suffix.size() : 0) +
                                suffix;
                newName = WzString(candidate.c_str());
            }
            // The entry is found by object id, since its key need not equal the old name. A style
            // that has no entry in its owner yet gives an empty key, and there is nothing to
            // rename.
            const WzString oldKey = pDict->nameAt(pStyle->objectId());
            if (!oldKey.isEmpty()) pDict->rename(oldKey, newName);
        }
    pImpl->m_name = newName;
}

// --- cloning --------------------------------------------------------------------------------

void WzDbMlineStyle::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    // The base step has to come first: it places the object in its owner, and the key looked up
    // below is the one it was placed under.
    WzDbObject::appendToOwner(pair, pOwner, mapping);
    WzDbDatabase* pDest = mapping.destinationDatabase();
    if (!pDest || mapping.cloneContext() != WzDbIdMapping::kDcBlock) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pOwner);
    if (!pDict) return;
    const WzString key = pDict->nameAt(objectId());
    // A clone whose key already matches its name is not opened for write or changed.
    if (key.isEmpty() || key == mlineImplOf(this)->m_name) return;
    // The clone may be open for read only at this point, so it is upgraded before the record is
    // written.
    if (!isWriteEnabled()) upgradeOpen();
    requireWriteOpen();
    mlineImplOf(this)->m_name = makeValidMlineStyleName(key, WzCodePageId(pDest->getDWGCODEPAGE()));
}

// --- interface ------------------------------------------------------------------------------

WzDbMlineStyle::WzDbMlineStyle(WzDbMlineStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbMlineStyle> WzDbMlineStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbMlineStyle, WzDbMlineStyleImpl>();
}

WzSmartPtr<WzDbMlineStyle> WzDbMlineStyle::createStandard(const WzDbObjectId& byLayerLinetypeId)
{
    WzSmartPtr<WzDbMlineStyle> pStyle = createObject();
    // The record is filled directly, without a write-open check, since the object has only just
    // been created. It belongs to no dictionary until the caller places it in one.
    static_cast<WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))->makeStandard(byLayerLinetypeId);
    return pStyle;
}

WzRxObjectPtr WzDbMlineStyle::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzString WzDbMlineStyle::name() const { return static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_name; }

void WzDbMlineStyle::setName(const WzString& name)
{
    // The name is tested before anything changes, so a refused name leaves the style as it was.
    // The key in the owner dictionary is not renamed here; a caller that wants the two to agree
    // has to see to it.
    if (!isValidMlineStyleName(this, name)) throw WzError(eInvalidInput);
    requireWriteOpen();
    mlineImplOf(this)->m_name = name;
}

WzString WzDbMlineStyle::description() const
{
    return static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_description;
}

void WzDbMlineStyle::setDescription(const WzString& description)
{
    requireWriteOpen();
    mlineImplOf(this)->m_description = description;
}

std::uint16_t WzDbMlineStyle::flags() const { return static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_flags; }

void WzDbMlineStyle::setFlags(std::uint16_t flags)
{
    requireWriteOpen();
    // Flags are expected in the held form of the enum, not as DWG stores them. A stored value has
    // to pass through mlineStyleFlagsFromDwg first.
    mlineImplOf(this)->m_flags = flags;
}

WzCmColor WzDbMlineStyle::fillColor() const
{
    return static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_fillColor;
}

void WzDbMlineStyle::setFillColor(const WzCmColor& color)
{
    requireWriteOpen();
    mlineImplOf(this)->m_fillColor = color;
}

double WzDbMlineStyle::startAngle() const
{
    return static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_startAngle;
}

void WzDbMlineStyle::setStartAngle(double angle)
{
    // The angle is in radians and is stored without a range check. The audit is what turns an
    // angle outside 10 to 170 degrees back to 90. The end angle is treated the same way.
    requireWriteOpen();
    mlineImplOf(this)->m_startAngle = angle;
}

double WzDbMlineStyle::endAngle() const { return static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_endAngle; }

void WzDbMlineStyle::setEndAngle(double angle)
{
    requireWriteOpen();
    mlineImplOf(this)->m_endAngle = angle;
}

int WzDbMlineStyle::numElements() const
{
    return int(static_cast<WzDbMlineStyleImpl*>(requireReadOpen())->m_elements.length());
}

void WzDbMlineStyle::getElementAt(int index, double& offset, WzCmColor& color, WzDbObjectId& linetypeId) const
{
    const auto* pImpl = static_cast<WzDbMlineStyleImpl*>(requireReadOpen());
    // The sign is tested before the cast, since a negative index would turn into a large unsigned
    // number. The output arguments are untouched when this throws.
    if (index < 0 || std::uint32_t(index) >= pImpl->m_elements.length()) throw WzError(eInvalidIndex);
    const WzMlineStyleElement& e = pImpl->m_elements[std::uint32_t(index)];
    offset = e.offset;
    color = e.color;
    linetypeId = e.linetypeId;
}

int WzDbMlineStyle::addElement(double offset, const WzCmColor& color, const WzDbObjectId& linetypeId)
{
    requireWriteOpen();
    WzDbMlineStyleImpl* pImpl = mlineImplOf(this);
    // With offsets 0.5 and -0.5 held, adding 0 gives index 1, and adding another 0.5 gives index
    // 0, ahead of its equal. Later elements move up by one, so indexes a caller kept from before
    // may no longer fit.
    std::uint32_t at = 0;
    while (at < pImpl->m_elements.length() && pImpl->m_elements[at].offset > offset) ++at;
    WzMlineStyleElement e;
    e.color = color;
    e.linetypeId = linetypeId;
    e.offset = offset;
    pImpl->m_elements.insertAt(at, e);
    return int(at);
}

const WzRxClass* WzDbMlineStyle::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

// --- the field table -----------------------------------------------------------------------------

namespace
{
// What the table's rows and steps file: the style and its record.
struct MlineStyleFiled
{
    // The style never refused a number of a file.
    static constexpr bool kChecksItsNumbers = true;

    // The DWG flags are computed up front, so a write finds them ready. On a DWG read the stored
    // value replaces them, and MlineStyleFlagsRead then carries it into the record.
    MlineStyleFiled(WzDbMlineStyle* pObject, WzDbMlineStyleImpl* pRecord)
        : pStyle(pObject), p(pRecord), dwgFlags(mlineStyleFlagsToDwg(pRecord->m_flags))
    {
    }
    const WzDbObjectImpl* filedObject() const noexcept { return p; }

    WzDbMlineStyle* pStyle;
    WzDbMlineStyleImpl* p;
    // The flags in their DWG form (DXF files them as held).
    std::uint16_t dwgFlags;
};

// A DXF name loses its leading blanks and is repaired as the audit does.
struct MlineStyleNameRead
{
    static void after(WzDbDwgFiler*, MlineStyleFiled&) {}
    static void after(WzDbDxfFiler* pFiler, MlineStyleFiled& r)
    {
        // Trimming has to precede the repair, which turns blanks into underscores: " Wall" is to
        // become "Wall" and not "_Wall".
        r.p->m_name = trimLeadingBlanks(r.p->m_name);
        const WzDbFilerController* pController = pFiler->controller();
        // Without a controller the audit pointer is null, and the repair then works without
        // reporting.
        repairMlineStyleName(r.pStyle, pController ? pController->auditInfo() : nullptr);
    }
};

// The flags a DWG read gives, from their DWG form.
struct MlineStyleFlagsRead
{
    // The overload is chosen by the type of filer, so DXF flags, which are already in the held
    // form, are not converted a second time.
    static void after(WzDbDwgFiler*, MlineStyleFiled& r) { r.p->m_flags = mlineStyleFlagsFromDwg(r.dwgFlags); }
    static void after(WzDbDxfFiler*, MlineStyleFiled&) {}
};

// Whether the DWG record names each element's linetype by its table index
// (files before 2018) rather than by reference.
bool mlineStyleByIndex(const WzDbDwgFiler* pFiler)
{
    // Both conditions are needed: a filer that is not writing or reading a file passes linetypes
    // by reference whatever version it states. The read and the write both ask this function, so
    // they agree on the layout.
    return pFiler->kind() == WzDbFiler::FileFiler && before(pFiler->fileVersion(), WzDwgVersion::R2018);
}

// The count, then per element its offset, colour and linetype. DWG: an 8-bit
// count, so at most 255 elements, each read consuming its fields. DXF: 71,
// then the element groups by their codes, as many as the count says; any
// other group ends the list and is left for the next reader.
struct MlineStyleElements
{
    static void readDwg(WzDbDwgFiler* pFiler, MlineStyleFiled& r)
    {
        WzDbMlineStyleImpl* pImpl = r.p;
        const std::uint8_t count = pFiler->readUInt8();
        const bool byIndex = mlineStyleByIndex(pFiler);
        // The record may have no database of its own while it is being read, so the filer's serves
        // as a fallback for the linetype lookup.
        WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
        // A read replaces the list, so reading into a style that already has elements does not
        // double them. The order of the file is kept as it is, without sorting by offset.
        pImpl->m_elements.setLogicalLength(0);
        for (std::uint8_t i = 0; i < count; ++i)
        {
            WzMlineStyleElement e;
            e.offset = pFiler->readDouble();
            e.color.readDwg(pFiler);
            if (byIndex)
            {
                // The linetype table may not be read yet: the index is kept
                // for the end of the load, which looks it up again.
                e.linetypeIndex = pFiler->readInt16();
                e.linetypeId = linetypeOfIndex(pDb, e.linetypeIndex);
            }
            else
                e.linetypeId = pFiler->readHardPointerId();
            pImpl->m_elements.append(e);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const MlineStyleFiled& r)
    {
        const WzDbMlineStyleImpl* pImpl = r.p;
        // The count is stored in eight bits, so it is capped before the cast; 256 would otherwise
        // be written as 0 while 256 elements followed. The loop uses the same capped count, which
        // keeps the count and the data in agreement.
        const std::uint32_t count = std::min<std::uint32_t>(pImpl->m_elements.length(), 255);
        pFiler->writeUInt8(std::uint8_t(count));
        const bool byIndex = mlineStyleByIndex(pFiler);
        // The table is opened once for the whole list, and only when indexes are to be written.
        const WzSmartPtr<WzDbSymbolTable> pTable = byIndex ? linetypeTableOf(pImpl->m_pDatabase) : nullptr;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const WzMlineStyleElement& e = pImpl->m_elements[i];
            pFiler->writeDouble(e.offset);
            e.color.writeDwg(pFiler);
            if (!byIndex)
            {
                pFiler->writeHardPointerId(e.linetypeId);
                continue;
            }
            if (!pTable) throw WzError(eInvalidKey);
            const std::int16_t index =
                static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->indexOfId(e.linetypeId);
            // A linetype without an index in the table ends the write with an error, so no made-up
            // index gets into the file.
            if (index < 0) throw WzError(eInvalidKey);
            pFiler->writeInt16(index);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, MlineStyleFiled& r)
    {
        if (code != 71) return false;
        WzDbMlineStyleImpl* pImpl = r.p;
        WzDbDatabase* pDb = pImpl->m_pDatabase ? pImpl->m_pDatabase : pFiler->database();
        // The cast through an unsigned type undoes the sign of the 16-bit group: a count of 40000
        // is written as -25536 and comes back as 40000.
        const int count = std::uint16_t(pFiler->readInt16());
        pImpl->m_elements.setLogicalLength(0);
        int read = 0;
        while (!pFiler->atEndOfFile())
        {
            const int elementCode = pFiler->nextGroupCode();
            // Group 49 opens an element, with ByLayer and CONTINUOUS standing until a colour or
            // linetype group replaces them. Once the count is reached, a further 49 ends the list.
            if (elementCode == 49 && read < count)
            {
                WzMlineStyleElement e;
                e.color.setColorMethod(WzCmEntityColor::kByLayer);
                e.offset = pFiler->readDouble();
                e.linetypeId = linetypeOfName(pDb, WzString(u"CONTINUOUS"));
                pImpl->m_elements.append(e);
                ++read;
            }
            else if ((elementCode == 62 || elementCode == 420 || elementCode == 430) && read > 0)
            {
                // The colour reads its own groups, so the group code taken above is given back
                // first. The test for read > 0 ensures there is a last element to receive it.
                pFiler->pushBackGroup();
                pImpl->m_elements[pImpl->m_elements.length() - 1].color.readDxf(pFiler, 0);
            }
            else if (elementCode == 6 && read > 0)
                pImpl->m_elements[pImpl->m_elements.length() - 1].linetypeId =
                    linetypeOfName(pDb, pFiler->readStringValue());
            else
            {
                // The group code was consumed by looking at it, so it has to go back, or the next
                // reader would miss that group.
                pFiler->pushBackGroup();
                break;
            }
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const MlineStyleFiled& r)
    {
        const WzDbMlineStyleImpl* pImpl = r.p;
        // The mask keeps the low 16 bits, which readDxf takes back as an unsigned count.
        pFiler->writeInt16(71, std::int16_t(pImpl->m_elements.length() & 0xFFFF));
        for (std::uint32_t i = 0; i < pImpl->m_elements.length(); ++i)
        {
            const WzMlineStyleElement& e = pImpl->m_elements[i];
            // The offset has to come first in each element, since readDxf opens an element at 49
            // and gives the colour and linetype that follow to that element.
            pFiler->writeDouble(49, e.offset);
            e.color.writeDxf(pFiler, 0);
            pFiler->writeString(6, linetypeNameForDxf(pImpl->m_pDatabase, e.linetypeId));
        }
    }
};

// These two macros are the input of the include that follows and must be defined before it. The
// rows name set here is the one MlineStyleFiledClass uses as its Rows.
#define WZ_ROWS MlineStyleFieldRows
#define WZ_ROWS_TABLE "database/leaders/WzDbMlineStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"

MlineStyleFiled filedStyle(const WzDbMlineStyle* pStyle, WzDbObjectImpl* pRecord)
{
    // Reading and writing share one filed type with plain pointers, hence the const_cast. The
    // write steps take that type as const and change nothing through it.
    return MlineStyleFiled(const_cast<WzDbMlineStyle*>(pStyle), static_cast<WzDbMlineStyleImpl*>(pRecord));
}
} // namespace

namespace
{
// The multiline style's filing (WzDbFiledClass.h): the rows visit its record
// of filed values, and a DWG read keeps what it read before a damaged part.
// A DXF read takes the groups as they come to the end of the data or of the
// file, and reads the groups no row takes as values: it refuses nothing, but
// a bad value is still reported.
struct MlineStyleFiledClass
{
    using Impl = WzDbMlineStyleImpl;
    using Rows = MlineStyleFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbMlineStyle";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static constexpr bool kDxfStopsAtEndOfFile = true;
    static constexpr bool kDxfReadsOtherValues = true;
    static MlineStyleFiled filed(WzDbMlineStyleImpl* p, const WzDbMlineStyle* pSelf) { return filedStyle(pSelf, p); }
};
} // namespace

WZ_FILED_OBJECT(WzDbMlineStyle, WzDbObject, MlineStyleFiledClass)

void restoreMlineStylesAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    WzDbObjectPtr pDictObject;
    if (pDb->impl()->m_mlineStyleDictId.openObject(pDictObject, WzDb::kForRead, false) != eOk) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get());
    if (!pDict) return;
    // Only styles held in the drawing's multiline style dictionary are visited. An entry that does
    // not open for write, or is no multiline style, is passed over so that the others are still
    // restored.
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        WzDbObjectPtr pObject;
        if (it->objectId().openObject(pObject, WzDb::kForWrite, false) != eOk) continue;
        const WzSmartPtr<WzDbMlineStyle> pStyle = tryCast<WzDbMlineStyle>(pObject.get());
        if (!pStyle) continue;
        WzDbMlineStyleImpl* pImpl = mlineImplOf(pStyle.get());
        for (std::uint32_t i = 0; i < pImpl->m_elements.length(); ++i)
        {
            WzMlineStyleElement& e = pImpl->m_elements[i];
            // The marker -0x10000 lies outside the range of a 16-bit index, so no index read from
            // a file can be mistaken for it. Elements read by reference carry the marker and keep
            // their linetype.
            if (e.linetypeIndex == WzMlineStyleElement::kNoIndex) continue;
            e.linetypeId = linetypeOfIndex(pDb, e.linetypeIndex);
            // Clearing the index makes a second call harmless to linetypes that were changed in
            // the meantime.
            e.linetypeIndex = WzMlineStyleElement::kNoIndex;
        }
    }
}
