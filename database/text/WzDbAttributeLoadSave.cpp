// Multiline attributes in files before 2018: saved as one single-line
// attribute per line plus the "ACAD_MLATT" and "ACAD_XREC_ROUNDTRIP"
// records of the first one, and put together again after loading; the
// lock-position flag of files of 2004 and older travels as "AcDbAttr" data.

#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzMTextFragment.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbAttributeCodes.h"
#include "database/text/WzDbAttributeSplitFields.h"
#include "database/text/WzDbTextImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Keys, application name and marker strings shared by split, which writes them, and reassemble and
// restoreAfterLoad, which look them up by exact text. Changing one here also cuts off the files
// already saved with it.
const WzString kMlatt(u"ACAD_MLATT");
const WzString kRoundTrip(u"ACAD_XREC_ROUNDTRIP");
const WzString kHeightMarker(u"ACAD_MATT_HEIGHT");
const WzString kLockApp(u"AcDbAttr");
const WzString kEmbedded(u"Embedded Object");
// The most extra lines the split record's signed 16-bit count holds.
constexpr int kMaxSplitLines = 32767;
const WzString kTooManyLines(u"Multiline attribute of more than 32768 lines saved as a single line");

// The "\P" codes of multiline contents ("\\" is a backslash of the text).
std::size_t paragraphBreaks(const WzString& contents)
{
    // A backslash always takes the character after it along, so an escaped backslash can't lend
    // its second half to a following "P". "a\Pb" counts 1, while "a\\Pb" counts 0. A lone
    // backslash at the very end is never looked at.
    std::size_t n = 0;
    const char16_t* s = contents.chars();
    const int length = contents.getLength();
    for (int i = 0; i + 1 < length; ++i)
        if (s[i] == u'\\')
        {
            if (s[i + 1] == u'P') ++n;
            ++i;
        }
    return n;
}

WzDbAttributeImpl* lineRecord(const WzDbObject* p)
{
    // The cast is unchecked: the object must be an attribute or a definition, as the clones made
    // in split are.
    return static_cast<WzDbAttributeImpl*>(WzDbObjectImpl::getImpl(p));
}

void warn(WzDbDatabase* pDb, const WzString& text)
{
    // Without a database or host services the message is dropped silently, so callers needn't
    // check either one.
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(text);
}

// "TAG_nnn": the name a line attribute of a split gets.
WzString lineTag(const WzString& tag, int number)
{
    char digits[16];
    // The width of three is a minimum: 2 gives "_002" and 1000 gives "_1000". Sixteen characters
    // hold the longest int with its sign, the underscore and the terminator.
    std::snprintf(digits, sizeof digits, "_%03d", number);
    WzString out = tag;
    for (const char* c = digits; *c; ++c) out += char16_t(*c);
    return out;
}

// The tag, "_" and at least three digits: numbers past 999 take more.
bool isLineTag(const WzString& candidate, const WzString& tag)
{
    const int n = tag.getLength();
    const int length = candidate.getLength();
    // The shortest match is the tag plus four characters. For "TAG", "TAG_002" and "TAG_1000"
    // pass, while "TAG_02" is too short and "TAG_00A" fails on its last character. The comparison
    // is case-sensitive.
    if (length < n + 4) return false;
    const char16_t* s = candidate.chars();
    for (int i = 0; i < n; ++i)
        if (s[i] != tag.chars()[i]) return false;
    if (s[n] != u'_') return false;
    for (int i = n + 1; i < length; ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    return true;
}

WzString trimmedRight(const WzString& s)
{
    int n = s.getLength();
    while (n > 0 && (s.chars()[n - 1] == u' ' || s.chars()[n - 1] == u'\t')) --n;
    return WzString(s.chars(), n);
}

// The line collector: the multiline text's fragments as single-line lines,
// underline and overline as "%%U" and "%%O" toggles closed at each line's
// end. A split makes one attribute per line, the first being the owner.
class LineCollector
{
public:
    explicit LineCollector(const WzString& tag) : m_tag(tag) {}

    static std::int32_t take(WzMTextFragment* pFragment, void* pContext)
    {
        // The context must be the LineCollector that collect passes along with this callback;
        // nothing checks it.
        static_cast<LineCollector*>(pContext)->fragment(*pFragment);
        return 1;
    }

    void fragment(const WzMTextFragment& f)
    {
        // Recorded before startLine runs, since startLine uses it as the provisional position of a
        // new line.
        if (m_firstFragment) m_firstLocation = f.location;
        m_firstFragment = false;
        m_lastFragmentHadText = !f.text.isEmpty();
        // A break only marks that a line is due, and the line is opened when another fragment
        // arrives. Text that ends with a break therefore gets no extra empty line from the break
        // itself.
        if (m_newLinePending || m_lines.empty()) startLine();
        m_newLinePending = false;
        // Codes go in ahead of the fragment's text. As finishLine closes open toggles and
        // startLine resets them, an underlined "a" and "b" on two lines become "%%Ua%%U" and
        // "%%Ub%%U", and each line can stand alone as an attribute.
        toggle(f.underlined, f.overlined);
        // A line lies where its first text begins.
        if (!m_positionSet) m_positions.back() = f.location;
        // Empty fragments at the start of a line keep moving its position; the first one with text
        // fixes it.
        m_positionSet = m_positionSet || !f.text.isEmpty();
        m_current += f.text;
        if (f.lineBreak || f.paragraphBreak)
        {
            finishLine();
            m_newLinePending = true;
        }
    }

    // Closes the last line; one left empty at the end is no line.
    void finish()
    {
        // After a break the last line is already stored, so only a line still open is closed here.
        // With "A" and then an empty line, the second is dropped; a single empty line is kept, so
        // the list is empty only when no fragment came.
        if (!m_lines.empty() && !m_newLinePending) finishLine();
        if (m_lines.size() > 1 && m_lines.back().isEmpty())
        {
            m_lines.pop_back();
            // Both vectors must shrink together, because split takes the position of a line by the
            // line's index.
            m_positions.pop_back();
        }
    }

    const std::vector<WzString>& lines() const { return m_lines; }
    const std::vector<WzGePoint3d>& positions() const { return m_positions; }
    const WzGePoint3d& firstLocation() const { return m_firstLocation; }
    bool lastFragmentHadText() const { return m_lastFragmentHadText; }
    bool sawFragment() const { return !m_firstFragment; }

private:
    void startLine()
    {
        m_lines.emplace_back();
        m_positions.emplace_back(m_firstLocation);
        m_current = WzString();
        m_positionSet = false;
        m_underline = m_overline = false;
    }
    void toggle(bool underline, bool overline)
    {
        if (underline != m_underline) m_current += WzString(u"%%U");
        if (overline != m_overline) m_current += WzString(u"%%O");
        m_underline = underline;
        m_overline = overline;
    }
    void finishLine()
    {
        toggle(false, false);
        m_lines.back() = m_current;
    }

    WzString m_tag;
    std::vector<WzString> m_lines;
    std::vector<WzGePoint3d> m_positions;
    WzString m_current;
    bool m_positionSet = false, m_newLinePending = false;
    bool m_underline = false, m_overline = false;
    bool m_firstFragment = true, m_lastFragmentHadText = false;
    WzGePoint3d m_firstLocation;
};

void collect(const WzDbMText* pMText, LineCollector& collector)
{
    pMText->explodeFragments(&LineCollector::take, &collector);
    // Needed before lines() is read: the text of a line without a closing break sits in m_current
    // until finish stores it.
    collector.finish();
}

// The next group of the record, which must have the code.
void expectGroup(WzDbXrecDxfFiler& filer, int code)
{
    // Moves to the group and checks its code only. The caller still has to read the value.
    if (filer.nextGroupCode() != code) throw WzError(eBadDxfSequence);
}

WzSmartPtr<WzDbDictionary> openExtensionDictionary(WzDbObject* pObject, int mode)
{
    // Null stands for three cases alike: no dictionary, one that can't be opened, or an object of
    // another kind.
    const WzDbObjectId id = pObject->extensionDictionary();
    if (id.isNull()) return nullptr;
    WzDbObjectPtr pDict;
    if (id.openObject(pDict, mode, false) != eOk) return nullptr;
    return tryCast<WzDbDictionary>(pDict.get());
}

void eraseEntry(WzDbDictionary* pDict, const WzString& key)
{
    // The id is fetched first because the key no longer leads to it once the entry is removed. A
    // missing key is no error.
    const WzDbObjectId id = pDict->getAt(key);
    if (id.isNull()) return;
    pDict->removeByKey(key);
    WzDbObjectPtr pEntry;
    if (id.openObject(pEntry, WzDb::kForWrite, false) == eOk && pEntry) pEntry->erase();
}

// The lines of a split that "ACAD_MLATT" names: accepted only when each opens
// to a line of the same kind and owner with the line tag, and is neither the
// object itself nor named twice. The others stay and are reported.
std::vector<WzDbObjectId> acceptedLines(const WzDbText* pObject, bool definition, const std::vector<WzDbObjectId>& ids,
                                        const WzString& tag)
{
    // Order matters, as reassemble joins the texts in the order returned. Strictness matters too:
    // reassemble erases every accepted line, so an unrelated attribute let through here would be
    // lost from the drawing.
    std::vector<WzDbObjectId> accepted;
    std::unordered_set<const void*> taken;
    int refused = 0;
    for (const WzDbObjectId& id : ids)
    {
        bool ok = false;
        WzDbObjectPtr pLine;
        // The cheap tests on the id come before the opening, so a null id, the object itself or a
        // repeated id is refused without being opened.
        if (!id.isNull() && id != pObject->objectId() && !taken.count(id.stub()) &&
            id.openObject(pLine, WzDb::kForRead, false) == eOk && pLine && pLine->ownerId() == pObject->ownerId())
        {
            if (definition)
            {
                if (const auto p = tryCast<WzDbAttributeDefinition>(pLine.get())) ok = isLineTag(p->tag(), tag);
            }
            else if (const auto p = tryCast<WzDbAttribute>(pLine.get()))
                ok = isLineTag(p->tag(), tag);
        }
        if (!ok)
        {
            ++refused;
            continue;
        }
        taken.insert(id.stub());
        accepted.push_back(id);
    }
    if (refused)
        warn(pObject->database(),
             WzString(u"Multiline attribute: a line named by its split record is no line of it and stays"));
    return accepted;
}
} // namespace

// --- reassembly ------------------------------------------------------------------------------------

void WzDbAttributeImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbTextImpl::restoreAfterLoad(pObject, format, version);
    auto* pText = static_cast<WzDbText*>(pObject);
    if (before(version, WzDwgVersion::R2018))
    {
        // The lock flag of files that had no field for it.
        if (const WzResBufPtr pLock = xdataBuffer() ? pObject->xData(kLockApp) : WzResBufPtr())
        {
            // The chain is the application name followed by two 1070 values, as decomposeForSave
            // writes it. The second value is the flag, hence the two steps; a shorter chain leaves
            // the lock position as it was.
            const WzResBuf* pItem = pLock->next() ? pLock->next()->next().get() : nullptr;
            if (pItem && pItem->typeCode() == 1070) setLockPosition(pItem->int16Value() != 0);
            const WzResBufPtr pName = WzResBuf::newStringBuffer(1001, kLockApp);
            pObject->setXData(pName.get());
        }
        // Without an extension dictionary there is nothing to put together.
        if (!m_extDictId.isNull())
            if (const WzSmartPtr<WzDbDictionary> pDict = openExtensionDictionary(pObject, WzDb::kForWrite))
                if (pDict->has(kMlatt)) reassemble(pText, pDict.get(), format);
    }
    copyScaleContextsToMText(pObject);
    // The changes made while loading must not count as an edit. If kGraphicsChanged stayed set,
    // invalidateMTextCache would void m_savedPosition at close, and an attribute's subClose would
    // rebuild the embedded text once more.
    clearFlags(kGraphicsChanged);
}

void WzDbAttributeImpl::reassemble(WzDbText* pText, WzDbDictionary* pDict, int format)
{
    const bool definition = dynamic_cast<WzDbAttributeDefinition*>(pText) != nullptr;
    std::vector<WzDbObjectId> lines;
    // Kept because m_textString is about to take the joined value, while mergeSplitFields needs
    // the text the first line had by itself.
    const WzString firstLine = m_textString;
    try
    {
        // The record: the lines' ids, the tag and the embedded text.
        if (!embeddedMText())
        {
            const WzSmartPtr<WzDbMText> pNew = WzDbMText::createInstance();
            m_pMText = WzRxObjectPtr(pNew.get());
        }
        WzDbMText* pMText = embeddedMText();
        const WzDbXrecordPtr pRecord = tryCast<WzDbXrecord>(pDict->openAt(kMlatt, WzDb::kForRead).get());
        if (!pRecord) throw WzError(eNotThatKindOfClass);
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), m_pDatabase);
        // Groups are read in exactly the order split writes them: three of code 70 (kind, zero,
        // number of extra lines), the 340 ids, 40 for the scale, 2 for the tag, 1 for the marker,
        // then the fields of the embedded text. The first two values and the scale are read only
        // to get past them.
        expectGroup(filer, 70);
        filer.readInt16();
        expectGroup(filer, 70);
        filer.readInt16();
        expectGroup(filer, 70);
        int count = filer.readInt16();
        std::vector<WzDbObjectId> ids;
        while (count != 0)
        {
            if (filer.nextGroupCode() != 340)
            {
                // A record with fewer ids than its count ends the loop here. The group goes back
                // so that the check for code 40 below still finds it. A negative count never
                // reaches zero and so also runs until the first group that isn't an id.
                filer.pushBackGroup();
                break;
            }
            ids.push_back(filer.readObjectId());
            --count;
        }
        expectGroup(filer, 40);
        filer.readDouble();
        expectGroup(filer, 2);
        // The object was loaded under its line name, such as "TAG_001"; the record holds the plain
        // tag. It has to be known before acceptedLines, which compares the other lines' names with
        // it.
        m_tag = filer.readStringValue();
        lines = acceptedLines(pText, definition, ids, m_tag);
        expectGroup(filer, 1);
        if (filer.readStringValue() != kEmbedded) throw WzError(eBadDxfSequence);

        // The value: every line joined by "\P".
        std::vector<WzString> stored{m_textString};
        WzString joined = m_textString;
        for (const WzDbObjectId& id : lines)
        {
            WzDbObjectPtr pLine = id.openOrThrow(WzDb::kForRead);
            const WzString line = checkedCast<WzDbText>(pLine.get())->textString();
            joined += WzString(u"\\P");
            joined += line;
            stored.push_back(line);
        }
        m_textString = joined;
        pMText->copyPropertiesFrom(pText, true);
        // Read after the copy from the attribute, so that the values in the record come on top of
        // the copied properties.
        if (pMText->readOwnDxfFields(&filer) != eOk) throw WzError(eObjectImproperlyRead);

        // Height: the round-trip record's for DWG, the text's own for DXF.
        double height = pMText->textHeight();
        if (const WzDbObjectPtr pEntry = pDict->openAt(kRoundTrip, WzDb::kForWrite))
        {
            if (const auto pRoundTrip = tryCast<WzDbXrecord>(pEntry.get()))
            {
                WzResult status = eOk;
                // The height is the buffer right after the marker string. The record is removed
                // even when the marker isn't found, in which case the height of the embedded text
                // stands.
                for (WzResBufPtr p = pRoundTrip->dataChain(&status); p; p = p->next())
                    if (p->typeCode() == 102 && p->stringValue() == kHeightMarker)
                    {
                        if (const WzResBufPtr pValue = p->next()) height = format != 0 ? m_height : pValue->doubleValue();
                        break;
                    }
                pDict->removeByKey(kRoundTrip);
                pEntry->erase();
            }
        }
        // A height that is zero, negative or not finite is ignored, and both objects keep the one
        // they have.
        if (std::isfinite(height) && height > 0.0)
        {
            pMText->setTextHeight(height);
            m_height = height;
        }

        // Contents: kept while the lines still read as the stored ones.
        LineCollector collector(m_tag);
        // The embedded contents can carry formatting that the plain lines lack, so they are
        // replaced only when the lines differ. If the contents are "A\PB" but the second line now
        // reads "C", they are made anew from "A\PC". Blanks at line ends don't count. When either
        // side is empty the collector is never filled, and its first location stays at its initial
        // value.
        const WzString contents = pMText->contents();
        if (!m_textString.isEmpty() && !contents.isEmpty())
        {
            collect(pMText, collector);
            bool same = collector.lines().size() == stored.size();
            for (std::size_t i = 0; same && i < stored.size(); ++i)
                same = trimmedRight(collector.lines()[i]) == trimmedRight(stored[i]);
            if (!same && wzattribute::mtextToSingleLine(contents) != m_textString)
                pMText->setContents(wzattribute::singleLineToMTextCodes(m_textString));
        }
        else if (contents.isEmpty() && !m_textString.isEmpty())
            pMText->setContents(wzattribute::singleLineToMTextCodes(m_textString));

        pMText->setTextStyle(resolvedStyleId());
        m_rotation = pMText->rotation();
        const WzGePoint3d position = pText->position();
        // The start point is remembered before the alignment steps below can move it. A later
        // split puts the text back exactly there, unless a graphics change has cleared the valid
        // flag in between.
        m_savedPosition = position;
        m_savedPositionValid = true;

        // The single-line modes from the attachment, and the alignment point.
        int horizontal = 0, vertical = 0;
        wzattribute::textModesForAttachment(pMText->attachment(), horizontal, vertical);
        m_horizontalMode = std::uint8_t(horizontal);
        m_verticalMode = std::uint8_t(vertical);
        const auto setAlignment = [&](const WzGePoint3d& world) {
            WzGePoint3d ocs = world;
            // The alignment point is two-dimensional in the plane of the text, so the world point
            // is turned into that plane and its z is dropped; m_elevation isn't touched.
            ocs.transformBy(WzGeMatrix3d::worldToPlane(m_normal));
            m_alignmentPoint = WzGePoint2d(ocs.x, ocs.y);
        };
        if (horizontal == 0 && vertical == 1)
        {
            WzGeVector3d up = WzGeVector3d::kYAxis;
            up.rotateBy(m_rotation, WzGeVector3d::kZAxis).transformBy(WzGeMatrix3d::planeToWorld(m_normal));
            // The shift follows the text's own up direction. In the world plane with no rotation,
            // a height of 3.0 and a start point of (10, 5), the alignment point becomes (10, 6).
            setAlignment(format != 0 ? position + up * (m_height / 3.0) : pMText->location());
            pText->adjustAlignment(nullptr);
        }
        else
        {
            // Only for the alignment steps: they have to work with the first line alone, not with
            // the whole joined value, which is put back after them.
            m_textString = stored.front();
            // The tolerance follows the size of the coordinates, whichever side
            // of the origin they lie.
            const WzGePoint3d& first = collector.firstLocation();
            // For a first fragment at (-5000, 20) the tolerance is 0.5, or 5.0 when the last
            // fragment had text. At the origin it is zero, so the points have to coincide.
            double tolerance = std::max(std::fabs(first.x), std::fabs(first.y)) / 10000.0;
            if (collector.lastFragmentHadText()) tolerance *= 10.0;
            if (position.isEqualTo(first, WzGeTolerance(tolerance, tolerance)) || (vertical != 1 && vertical != 2))
            {
                setAlignment(pMText->location());
                pText->adjustAlignment(nullptr);
            }
            else
            {
                // Works by trial: align to a provisional point, see where the start point lands,
                // then shift by the difference. With the trial at position (10, 10) and the start
                // landing at (10, 8), the alignment point is set to (10, 12).
                setAlignment(format != 0 ? position : pMText->location());
                pText->adjustAlignment(nullptr);
                const WzGePoint3d moved = pText->position();
                setAlignment(position + (position - moved));
            }
            m_textString = joined;
        }
        // Places the embedded text from the alignment just found. No context data is passed, so no
        // scale's box is applied, but passing the owner lets the field and the scales be copied.
        updateMTextAttribute(pText, nullptr, pText);
    }
    catch (const WzError& e)
    {
        WzString text(u"Multiline attribute not put together again: ");
        text += e.description();
        warn(m_pDatabase, text);
    }
    // The field of the whole value, from the lines' fields.
    try
    {
        // Runs while the line objects still exist, since their fields are the source. It has its
        // own try block, so a failure here leaves the text put together above as it is.
        wzattribute::mergeSplitFields(pText, embeddedMText(), lines, firstLine);
    }
    catch (const WzError& e)
    {
        WzString text(u"Multiline attribute field not put together again: ");
        text += e.description();
        warn(m_pDatabase, text);
    }
    // The split form goes, and with it the accepted lines.
    eraseEntry(pDict, kMlatt);
    for (const WzDbObjectId& id : lines)
    {
        WzDbObjectPtr pLine;
        if (id.openObject(pLine, WzDb::kForWrite, false) == eOk && pLine) pLine->erase();
    }
    if (pDict->numEntries() == 0) pText->dropEmptyExtensionDictionary();
}

// --- split -------------------------------------------------------------------------------------------

void WzDbAttributeImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbTextImpl::decomposeForSave(pObject, format, version);
    // An object without an id isn't in a database and is never split. From 2018 on the embedded
    // text needs no split either.
    if (m_id.isNull() || !before(version, WzDwgVersion::R2018)) return;
    auto* pText = static_cast<WzDbText*>(pObject);
    if ((m_flags & kLockPosition) && !since(version, WzDwgVersion::R2007) && m_pDatabase)
    {
        m_pDatabase->registerAppName(kLockApp);
        const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, kLockApp);
        // The flag is the second value, where restoreAfterLoad looks for it; the leading zero only
        // holds the first place.
        pHead->setNextBuffer(WzResBuf::newInt16Buffer(1070, 0).get())
            ->setNextBuffer(WzResBuf::newInt16Buffer(1070, 1).get());
        pObject->setXData(pHead.get());
    }
    if (embeddedMText()) split(pText);
    clearFlags(kGraphicsChanged);
}

void WzDbAttributeImpl::split(WzDbText* pText)
{
    const bool definition = dynamic_cast<WzDbAttributeDefinition*>(pText) != nullptr;
    pText->requireWriteOpen(true, true);
    // This reference keeps the embedded text alive after m_pMText is cleared below, as its fields
    // are written to the record only near the end.
    const WzSmartPtr<WzDbMText> pMText(embeddedMText());
    // Brings the embedded text to the box of the current annotation scale first, because the line
    // breaks and positions collected below depend on it.
    if (const WzSmartPtr<WzDbObjectContextData> pData = currentScaleContextData(pText))
        if (const auto pBoxes = tryCast<WzDbMTextAttributeObjectContextData>(pData.get()))
            if (const WzDbMTextObjectContextDataPtr pBox = pBoxes->mtextContextData())
                static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pMText.get()))
                    ->applyContextData(pMText.get(), pBox.get(), pBox.get());
    // Paragraph breaks alone past what the record counts (the collector
    // drops at most one trailing empty line): refused before the text is
    // laid out.
    if (paragraphBreaks(pMText->contents()) > std::size_t(kMaxSplitLines) + 1)
    {
        // Returning this early leaves the modes, the tag and the embedded text of the attribute
        // untouched.
        warn(m_pDatabase, kTooManyLines);
        return;
    }
    // The attachment and the aligned flag are derived before the modes are zeroed. An attribute's
    // lines are placed by their start points, and the clones take over the zeroed modes; a
    // definition keeps its own.
    const int attachment = wzattribute::mtextAttachmentForModes(m_horizontalMode, m_verticalMode);
    const bool aligned = m_horizontalMode != 0 || m_verticalMode != 0;
    const std::uint8_t horizontalMode = m_horizontalMode, verticalMode = m_verticalMode;
    if (!definition) m_horizontalMode = m_verticalMode = 0;

    const WzGePoint3d savedLocation = pMText->location();
    if (aligned)
    {
        // An aligned text is laid out from its alignment point so that the fragments' positions
        // fit the attribute. The former location returns once they are collected.
        pMText->setAttachment(attachment);
        pMText->setLocation(pText->alignmentPoint());
    }
    LineCollector collector(m_tag);
    collect(pMText.get(), collector);
    const double height = pMText->textHeight();
    if (aligned) pMText->setLocation(savedLocation);
    std::vector<WzString> lines = collector.lines();
    // No fragment at all means no first line, and the owner's text is taken from lines.front()
    // below.
    if (lines.empty()) throw WzError(eInvalidIndex);
    // The record counts the extra lines in a signed 16-bit group: more would
    // read back as a wrong count and lose lines. Such a text is saved whole
    // as one line, and the host is told.
    if (lines.size() - 1 > std::size_t(kMaxSplitLines))
    {
        // The attribute stays unsplit with its embedded text, so it needs its modes back. With
        // 32769 lines the 32768 extra ones would wrap to -32768 in the record.
        m_horizontalMode = horizontalMode;
        m_verticalMode = verticalMode;
        warn(m_pDatabase, kTooManyLines);
        return;
    }
    wzattribute::setTextFieldAside(pText);

    // The owner is the first line; a copy of it is made for each other line.
    const WzString tag = m_tag;
    std::vector<WzDbObjectId> ids;
    const WzDbObjectId ownerId = pText->ownerId();
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        const WzSmartPtr<WzDbText> pLine = checkedCast<WzDbText>(pText->cloneObject().get());
        WzDbAttributeImpl* pLineRecord = lineRecord(pLine.get());
        pLineRecord->m_pMText = nullptr;
        // Index 1 is the second line, so for "TAG" the first clone is "TAG_002"; "TAG_001" is left
        // for the owner. These names are what isLineTag accepts at loading.
        pLineRecord->m_tag = lineTag(tag, int(i + 1));
        pLineRecord->m_textString = lines[i];
        const WzGePoint3d& at = collector.positions()[i];
        // The collector's positions are world points, while the record stores a point in the
        // text's plane plus an elevation, so z goes into the latter.
        WzGePoint3d ocs = at;
        ocs.transformBy(WzGeMatrix3d::worldToPlane(m_normal));
        pLineRecord->m_position = WzGePoint2d(ocs.x, ocs.y);
        pLineRecord->m_elevation = ocs.z;
        WzDbObjectPtr pOwner = ownerId.openOrThrow(WzDb::kForWrite);
        if (definition)
        {
            pLineRecord->m_flags |= kLockPosition;
            ids.push_back(checkedCast<WzDbBlockTableRecord>(pOwner.get())->appendEntity(pLine.get()));
        }
        else
        {
            pLineRecord->m_flags |= kLockPosition;
            ids.push_back(checkedCast<WzDbBlockReference>(pOwner.get())->appendAttribute(
                checkedCast<WzDbAttribute>(pLine.get()).get()));
        }
    }
    // The owner becomes the first line once the clones exist. This also holds for a text of one
    // line: no clone is made, the tag still gets "_001", and the record is written with a count of
    // zero.
    m_pMText = nullptr;
    m_tag = lineTag(tag, 1);
    m_textString = lines.front();
    wzattribute::distributeSplitFields(pText, ids);
    // A position kept from loading wins over the laid-out one, so an unedited attribute doesn't
    // drift over repeated loads and saves. Without it an attribute moves to its first fragment,
    // while a definition stays where it is.
    if (m_savedPositionValid)
        pText->setPosition(m_savedPosition);
    else if (!definition && collector.sawFragment())
        pText->setPosition(collector.firstLocation());
    if (aligned && !definition) pMText->setLocation(pText->alignmentPoint());

    // The records that put the lines together again.
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pText, kMlatt, 1);
    // Data left from an earlier save is dropped before the new groups are written.
    pRecord->setDataChain(nullptr);
    {
        WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), m_pDatabase);
        // The kind is 4 for a definition and 2 for an attribute. Any change to the order or codes
        // of these groups needs the same change in reassemble, which throws on the first code it
        // doesn't expect.
        filer.writeInt16(70, definition ? 4 : 2);
        filer.writeInt16(70, 0);
        filer.writeInt16(70, std::int16_t(ids.size()));
        for (const WzDbObjectId& id : ids) filer.writeObjectId(340, id);
        double ratio = 1.0;
        const WzDbContextDataSet* pSet = contextDataSet();
        if (const WzDbContextDataList* pList = pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr)
            if (const WzDbObjectContextDataPtr pDefault = pList->defaultData())
                if (pDefault->getScale(ratio) != eOk || !std::isfinite(ratio)) ratio = 1.0;
        filer.writeDouble(40, ratio);
        // The plain tag is written here, since m_tag already ends in "_001".
        filer.writeString(2, tag);
        filer.writeString(1, kEmbedded);
        pMText->writeOwnDxfFields(&filer);
    }
    const WzDbXrecordPtr pRoundTrip = getOrCreateExtensionXrecord(pText, kRoundTrip, 1);
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(102, kHeightMarker);
    // The value must directly follow the marker, because reassemble takes whatever buffer comes
    // next. It is the height the embedded text had when it was laid out.
    pHead->setNextBuffer(WzResBuf::newDoubleBuffer(140, height).get());
    pRoundTrip->setDataChain(pHead.get());
}
