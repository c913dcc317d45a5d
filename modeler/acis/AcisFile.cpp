/*
 * Reads a model from SAT text or SAB binary into an owned record list, keeps the numbering of that
 * list consistent, and writes it back. A read picks the form by signature, makes the records,
 * resolves their references, checks the attribute chains and then builds the subentity lists. The
 * index stored in a record changes meaning on the way: it is the number from the stream while
 * references resolve, a list position afterwards, and the number in the output during a write.
 * Steps that use an index as a position therefore depend on a renumbering just before them.
 */
#include "modeler/acis/AcisFile.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/ENTITY.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Wire.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamBufWZOut.h"
#include "modeler/acis/stream/AUXStreamInBinaryWZ.h"
#include "modeler/acis/stream/AUXStreamInTextWZ.h"
#include "modeler/acis/stream/AUXStreamOutBinaryWZ.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzDateTime.h"

namespace ACIS
{
namespace
{
// Both signatures are exactly 15 characters long, so one read and one length serve either; the
// terminating zero is never compared or written.
constexpr std::size_t kSignatureLength = 15;
const char kSabSignature[] = "ACIS BinaryFile";
const char kSab4Signature[] = "ASM BinaryFile4";

// The version at the start of a text model (0xFFFFFF when no number is there).
std::int32_t leadingVersion(const char* p, std::size_t n)
{
    // Only the bytes handed in are looked at. For "  400 26" the two blanks are skipped, the scan
    // stops at the next blank, and 400 is parsed.
    std::size_t i = 0;
    while (i < n && AUXStreamBufWZIn::isBlank(static_cast<std::uint8_t>(p[i]))) ++i;
    std::size_t end = i;
    if (end < n && (p[end] == '-' || p[end] == '+')) ++end;
    while (end < n && p[end] >= '0' && p[end] <= '9') ++end;
    if (end == i) return 0xFFFFFF;
    try
    {
        return parseTextLong(p + i, p + end);
    }
    catch (const ABException&)
    {
        // A number beyond 32 bits is no version either.
        return 0xFFFFFF;
    }
}

// The C runtime's ctime layout of the clock's local time, without the line end.
std::string currentDateText()
{
    WzString text;
    WzDateTime(WzDateTime::kLocalNow).toCTimeText(text);
    std::string out;
    const char16_t* p = text.chars();
    // Line ends are dropped because the date is one header string, and a character outside ASCII
    // becomes a question mark so that each remaining UTF-16 unit yields one byte.
    for (int i = 0; i < text.getLength(); ++i)
        if (p[i] != u'\n' && p[i] != u'\r') out += p[i] < 0x80 ? static_cast<char>(p[i]) : '?';
    return out;
}
} // namespace

// Constructor and destructor are defined here because the owning pointers need the complete
// record, subtype and access types, which the header only declares.
File::File() = default;

AcisBrepFile& File::brepFile()
{
    // The access object refers back to this model and is made once; clear leaves it in place, so
    // the reference handed out lasts as long as the model.
    if (!m_pBrepFile) m_pBrepFile = std::make_unique<AcisBrepFile>(*this);
    return *m_pBrepFile;
}

File::~File()
{
    clear();
}

void File::clear()
{
    // Records may point at each other: all go together.
    m_records.clear();
    m_subtypes.clear();
    // This table and the subentity lists below hold plain pointers into the owned objects, so they
    // must be emptied together with them.
    m_subtypesByNumber.clear();
    m_selection.clear();
    m_selectionMode = kSelectNone;
    // The scope set belongs to the caller; it is only forgotten here.
    m_pSelectionScope = nullptr;
    m_subtypeCounter = 0;
    m_resolvingByNumber = false;
    m_version = kAcisV400;
    m_recordCount = 0;
    m_bodyCount = 1;
    m_flags = 0;
    m_degenerateGeometry = 0;
    m_info = AcisHeaderInfo();
    m_faceList.clear();
    m_edgeList.clear();
    m_vertexList.clear();
}

// Takes ownership of the record and returns its position. The index inside the record is not set
// here.
std::int32_t File::appendRecord(ENTITY* pRecord)
{
    m_records.emplace_back(pRecord);
    return static_cast<std::int32_t>(m_records.size() - 1);
}

ENTITY* File::recordAt(std::int32_t index) const noexcept
{
    // A null answer means either an index outside the list or a slot that was emptied and not yet
    // dropped.
    if (index < 0 || static_cast<std::size_t>(index) >= m_records.size()) return nullptr;
    return m_records[static_cast<std::size_t>(index)].get();
}

std::int32_t File::indexOf(const ENTITY* pRecord) const noexcept
{
    // This is the stored index, not a search: it equals the position only after renumberRecords,
    // and may be -1 or a stream number in between.
    return pRecord ? pRecord->index() : -1;
}

void File::forgetSubentity(const ENTITY* pRecord) noexcept
{
    // Each list loses the first match only. The cast to the base class makes both sides of the
    // comparison the same pointer type.
    const auto drop = [pRecord](auto& list)
    {
        for (auto it = list.begin(); it != list.end(); ++it)
            if (static_cast<const ENTITY*>(*it) == pRecord)
            {
                list.erase(it);
                return;
            }
    };
    drop(m_faceList);
    drop(m_edgeList);
    drop(m_vertexList);
}

// Leaves a null slot instead of erasing, so a caller looping by position is not disturbed;
// dropEmptySlots closes the gaps afterwards.
void File::clearRecordSlot(ENTITY* pRecord) noexcept
{
    forgetSubentity(pRecord);
    for (auto& p : m_records)
        if (p.get() == pRecord)
        {
            // The caller deletes the record.
            (void)p.release();
            return;
        }
}

void File::removeRecord(ENTITY* pRecord)
{
    if (!pRecord) return;
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [pRecord](const std::unique_ptr<ENTITY>& p) { return p.get() == pRecord; });
    if (found == m_records.end()) return;
    // The subentity lists must let go first, since erasing the list entry deletes the record. A
    // record not found in this model is left alone and not deleted.
    forgetSubentity(pRecord);
    m_records.erase(found);
    renumberRecords();
}

void File::discardLastRecord(ENTITY* pRecord)
{
    // Only the tail can go this way, so no other record changes position and no renumbering is
    // needed. A record that is not last is ignored.
    if (!m_records.empty() && m_records.back().get() == pRecord) m_records.pop_back();
}

void File::renumberRecords(std::int32_t start)
{
    std::int32_t index = start;
    for (auto& p : m_records)
    {
        // An empty slot still uses up a number, which keeps index and position equal: A, empty, B
        // get 0 for A and 2 for B.
        if (p) p->setIndex(index);
        ++index;
    }
}

ENTITY* File::recordForNumber(std::int32_t number) const
{
    if (!m_resolvingByNumber) return recordAt(number);
    // The binary search relies on the order made by sortNumberedRecords. With records read under
    // 3, 7 and 9, number 7 finds the second, while 5 lands on 7 and answers null.
    const auto found =
        std::lower_bound(m_records.begin(), m_records.end(), number,
                         [](const std::unique_ptr<ENTITY>& p, std::int32_t n) { return p->index() < n; });
    return found != m_records.end() && (*found)->index() == number ? found->get() : nullptr;
}

void File::collect(ENTITY* pRecord)
{
    // A negative index keeps a record out of the selection, as do a null pointer and a body.
    if (!pRecord || pRecord->index() < 0 || m_selectionMode == kSelectNone || dynamic_cast<Body*>(pRecord)) return;
    if (m_selectionMode == kSelectFace && (dynamic_cast<Shell*>(pRecord) || dynamic_cast<Face*>(pRecord) ||
                                           dynamic_cast<Lump*>(pRecord) || dynamic_cast<Wire*>(pRecord)))
        return;
    // The scope restricts just these four topology classes; other records that got past the test
    // above are collected whether the set holds them or not.
    if (m_selectionMode == kSelectFace && m_pSelectionScope && !m_pSelectionScope->count(pRecord) &&
        (dynamic_cast<Loop*>(pRecord) || dynamic_cast<Coedge*>(pRecord) || dynamic_cast<Edge*>(pRecord) ||
         dynamic_cast<Vertex*>(pRecord)))
        return;
    // Duplicates go when the collector sorts the selection.
    m_selection.push_back(pRecord->index());
}

void File::appendSubtype(SUBTYPE_OBJECT* pObject)
{
    m_subtypes.emplace_back(pObject);
}

void File::numberSubtype(SUBTYPE_OBJECT* pObject, std::int32_t number)
{
    pObject->setSubtypeIndex(number);
    // Numbers are those the pass handed out, each for a subtype begun.
    if (number < 0 || number >= m_subtypeCounter) return;
    // Numbers may arrive out of order, so the table grows to fit and gaps stay null. If 1 arrives
    // before 0, it gets size 2 with slot 0 empty until 0 follows.
    const std::size_t at = static_cast<std::size_t>(number);
    if (at >= m_subtypesByNumber.size()) m_subtypesByNumber.resize(at + 1, nullptr);
    m_subtypesByNumber[at] = pObject;
}

SUBTYPE_OBJECT* File::findSubtype(std::int32_t number) const noexcept
{
    if (number < 0 || static_cast<std::size_t>(number) >= m_subtypesByNumber.size()) return nullptr;
    SUBTYPE_OBJECT* pObject = m_subtypesByNumber[static_cast<std::size_t>(number)];
    // The object must still carry the number: takeBackSubtypeNumbers resets objects without
    // touching the table, and such stale entries have to answer null.
    return pObject && pObject->subtypeIndex() == number ? pObject : nullptr;
}

void File::takeBackSubtypeNumbers(std::int32_t counter) noexcept
{
    // With counter 5, subtypes numbered 5 and 6 lose their numbers, those below 5 keep theirs, and
    // the next number handed out is 5 again.
    for (auto& p : m_subtypes)
        if (p->subtypeIndex() >= counter) p->resetIndex();
    m_subtypeCounter = counter;
}

void File::resetSubtypeNumbering() noexcept
{
    for (auto& p : m_subtypes) p->resetIndex();
    m_subtypesByNumber.clear();
    m_subtypeCounter = 0;
}

void File::setBuilderHeader(std::int32_t version)
{
    m_info.productId = kProductId;
    char text[48];
    WzAnsiString versionText;
    // The version splits into hundreds and a two-digit rest: 400 gives "ACIS 4.00 NT" and 105
    // gives "ACIS 1.05 NT".
    versionText.format("ACIS %ld.%02ld NT", static_cast<long>(version / 100), static_cast<long>(version % 100));
    m_info.acisVersion.assign(versionText.chars(), static_cast<std::size_t>(versionText.getLength()));
    (void)text;
}

bool File::read(WzStreamBuf* pStream, std::uint32_t* pFormat, bool compactForm, bool oneBody)
{
    // Clearing first means that every early return below leaves an empty model, not the previous
    // one.
    clear();
    if (!pStream)
    {
        // Without a stream the answer is the default version alone, with no form bit set.
        if (pFormat) *pFormat = static_cast<std::uint32_t>(m_version);
        return true;
    }
    bool binary = false;
    try
    {
        const std::uint64_t size = pStream->size();
        const std::uint64_t at = pStream->position();
        if (at >= size || size - at <= kSignatureLength) return true;
        char signature[kSignatureLength];
        pStream->readBytes(signature, kSignatureLength);
        binary = std::memcmp(signature, kSabSignature, kSignatureLength) == 0 ||
                 std::memcmp(signature, kSab4Signature, kSignatureLength) == 0;
        if (!binary)
        {
            // SAT has no signature, so the bytes just tested are the start of its header and must
            // be read again. For SAB the stream stays behind the signature, where the header
            // counts begin.
            pStream->seek(-static_cast<std::int64_t>(kSignatureLength), kSeekFromCurrent);
            if (!isKnownVersion(leadingVersion(signature, kSignatureLength))) return false;
        }
        AUXStreamBufWZIn buffer(pStream);
        buffer.setMode(binary ? AUXStreamBufWZIn::kBinary : AUXStreamBufWZIn::kText);
        std::unique_ptr<AUXStreamIn> pIn;
        // The reader is declared after the buffer it uses, so it is destroyed first. The text
        // reader starts with a provisional version that readModel replaces once the header is
        // known.
        if (binary) pIn = std::make_unique<AUXStreamInBinaryWZ>(&buffer);
        else pIn = std::make_unique<AUXStreamInTextWZ>(&buffer, kAcisV400);
        pIn->setCompactForm(compactForm);
        readModel(*pIn, oneBody);
    }
    catch (const ABException&)
    {
        // Records made before the failure are already in the list, so a failed read has to discard
        // them.
        clear();
        return false;
    }
    catch (const WzError&)
    {
        clear();
        return false;
    }
    catch (const std::exception&)
    {
        // Memory or a length the library refused: the model is not read.
        clear();
        return false;
    }
    if (pFormat)
        *pFormat = (binary ? kFormatSab : kFormatSat) | (static_cast<std::uint32_t>(m_version) & kVersionMask);
    return true;
}

bool File::readFromText(const std::string& text)
{
    // The text goes through a memory stream rewound to its start, so it takes the same path as any
    // other model; an empty text gives an empty model and true.
    WzMemoryStreamPtr pText = newMemoryStream(2048);
    if (!text.empty()) pText->writeBytes(text.data(), static_cast<std::uint32_t>(text.size()));
    pText->rewind();
    return read(pText.get(), nullptr, true, true);
}

void File::readModel(AUXStreamIn& in, bool oneBody)
{
    in.readHeaderCounts(m_version, m_recordCount, m_bodyCount, m_flags);
    // For SAB this is the first check of the version; for SAT, read has tested only the number
    // found in the first 15 bytes.
    if (!isKnownVersion(m_version)) throw ABException(kAbBadToken);
    // The stream must know the version before the header info and the records are read from it.
    in.setVersion(m_version);
    if (since(m_version, kAcisV200)) in.readHeaderInfo(m_info);

    bool numbered = false;
    bool marked = false;
    // A count of zero or less means the length is not given, and the loop runs until the end
    // marker. With a positive count the marker may still end it earlier.
    for (std::int64_t n = 0; m_recordCount <= 0 || n < m_recordCount; ++n)
    {
        std::int32_t number = -1;
        in.readRecordIndex(number);
        ENTITY* pRecord = nullptr;
        if (readRecord(*this, in, pRecord) != kRecordRead)
        {
            marked = true;
            break;
        }
        if (number != -1)
        {
            pRecord->setIndex(number);
            numbered = true;
        }
    }
    // SAB carries no length where a drawing's record holds it: the reader
    // ends right after the end marker also when the header counted the
    // records before it.
    if (!marked && in.isBinary()) skipEndMarker(in);
    // Bodies are counted before references are resolved; a model with no body passes.
    if (oneBody &&
        std::count_if(m_records.begin(), m_records.end(),
                      [](const std::unique_ptr<ENTITY>& p) { return dynamic_cast<const Body*>(p.get()) != nullptr; }) > 1)
        throw ABException(kAbBadToken);
    if (numbered) sortNumberedRecords();
    // References name stream numbers only during the next loop. If one throws, the flag stays set
    // until the clear in read resets it.
    m_resolvingByNumber = numbered;
    for (auto& p : m_records) p->resolveReferences(false);
    m_resolvingByNumber = false;
    // checkAttributeChains uses indexes as array positions, so stream numbers have to be replaced
    // before it runs.
    renumberRecords();
    checkAttributeChains();
    resetSubtypeNumbering();
    // The header record is inserted only after references are resolved, because it shifts every
    // position they might name; hence the second renumbering.
    putAsmHeaderFirst();
    renumberRecords();
    buildSubentityIndex();
}

void File::skipEndMarker(AUXStreamIn& in)
{
    // The position is kept so that a name other than an end marker, or a failed attempt, leaves
    // the stream where the records ended.
    const std::int64_t at = in.position();
    try
    {
        std::string name;
        in.readRecordName(name);
        if (equalsNoCase(name.c_str(), "End-of-ACIS-data") || equalsNoCase(name.c_str(), "End-of-ASM-data")) return;
    }
    catch (const ABException&)
    {
        // No marker follows: what follows is not the model's.
    }
    catch (const WzError&)
    {
        // The data ends after the records.
    }
    in.seek(at, kSeekFromStart);
}

void File::sortNumberedRecords()
{
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const std::unique_ptr<ENTITY>& a, const std::unique_ptr<ENTITY>& b) {
                         return a->index() < b->index();
                     });
    // After sorting, equal numbers are neighbours. Records read under 3, 1 and 3 fail here, since
    // a reference to 3 would be ambiguous; gaps are allowed.
    for (std::size_t i = 1; i < m_records.size(); ++i)
        if (m_records[i - 1]->index() == m_records[i]->index()) throw ABException(kAbBadToken);
}

void File::checkAttributeChains() const
{
    // Each attribute is walked once: the chain that reaches it first marks
    // it; the same chain meeting it again runs in a circle.
    std::vector<std::int32_t> chainOf(m_records.size(), -1);
    for (std::size_t owner = 0; owner < m_records.size(); ++owner)
    {
        const std::int32_t chain = static_cast<std::int32_t>(owner);
        for (ENTITY* p = m_records[owner]->attribute().get(); p;)
        {
            const std::size_t at = static_cast<std::size_t>(p->index());
            // If record 0 leads to attributes 4, 5 and back to 4, both carry mark 0 when 4 is met
            // again, and the read fails.
            if (chainOf[at] == chain) throw ABException(kAbUnresolved);
            // A mark from another chain means the rest was already followed to its end, so each
            // attribute is passed once and the work stays linear.
            if (chainOf[at] != -1) break;
            chainOf[at] = chain;
            const auto* pAttrib = dynamic_cast<const Attrib*>(p);
            p = pAttrib ? pAttrib->nextAttrib().get() : nullptr;
        }
    }
    // The back links alike: each walk from an attribute ends, or meets one
    // an earlier walk passed.
    std::vector<std::int32_t> walkOf(m_records.size(), -1);
    for (std::size_t start = 0; start < m_records.size(); ++start)
    {
        const std::int32_t walk = static_cast<std::int32_t>(start);
        // This walk starts at the record itself, so anything that is not an attribute ends it at
        // once.
        for (ENTITY* p = m_records[start].get(); p;)
        {
            const auto* pAttrib = dynamic_cast<const Attrib*>(p);
            if (!pAttrib) break;
            const std::size_t at = static_cast<std::size_t>(p->index());
            if (walkOf[at] == walk) throw ABException(kAbUnresolved);
            if (walkOf[at] != -1) break;
            walkOf[at] = walk;
            p = pAttrib->previousAttrib().get();
        }
    }
}

void File::putAsmHeaderFirst()
{
    if (!m_records.empty() && dynamic_cast<Attrib_Unknown_AsmHeader*>(m_records.front().get())) return;
    // The new record enters the list at its end when it is made; the rotation then moves it to the
    // front and keeps the others in order. The caller renumbers.
    new Attrib_Unknown_AsmHeader(this);
    std::rotate(m_records.begin(), m_records.end() - 1, m_records.end());
}

void File::writeHeader(AUXStreamOut& out, std::int32_t recordsWritten)
{
    const std::int32_t version = out.version();
    // SAB gets the count only at version 1.05; otherwise it gets 0, which readModel takes as
    // reading up to the end marker.
    const std::int32_t records = !out.isBinary() || version == kAcisV105 ? recordsWritten : 0;
    out.writeHeaderCounts(version, records, m_bodyCount, 0);
    out.writeNewLine();
    if (before(version, kAcisV200)) return;
    // Product, version text and date are replaced on every write that has header info; resolution
    // and units scale stay as they are in the model.
    setBuilderHeader(version);
    m_info.date = currentDateText();
    out.writeHeaderInfo(m_info);
}

void File::write(WzStreamBuf* pStream, std::uint32_t format, bool compactForm)
{
    std::int32_t version = static_cast<std::int32_t>(format & kVersionMask);
    if (!version) version = m_version & kVersionMask;
    const bool binary = (format & kFormatSab) != 0;
    const bool numbers = !binary && (format & kNumberRecords) != 0;
    if (binary) pStream->writeBytes(since(version, kAcisV22300) ? kSab4Signature : kSabSignature, kSignatureLength);

    AUXStreamBufWZOut buffer(pStream);
    std::unique_ptr<AUXStreamOut> pOut;
    if (binary) pOut = std::make_unique<AUXStreamOutBinaryWZ>(&buffer, version, m_info.absoluteResolution);
    else pOut = std::make_unique<AUXStreamOutTextWZ>(&buffer, version, m_info.absoluteResolution);
    pOut->setCompactForm(compactForm);

    renumberRecords();
    // Subtype numbers hold for one pass, so any left over are removed before the first record is
    // written.
    resetSubtypeNumbering();
    // The records written are numbered from 0; the "asmheader" record is
    // left out before it existed.
    std::vector<ENTITY*> written;
    for (auto& p : m_records)
    {
        if (!p) continue;
        if (before(version, kAcisV20800) && dynamic_cast<Attrib_Unknown_AsmHeader*>(p.get()))
        {
            p->setIndex(-1);
            continue;
        }
        // Skipping a record closes the gap: header, A, B at an old version become -1, 0, 1. This
        // is why the count and the record numbers come from this list and not from positions.
        p->setIndex(static_cast<std::int32_t>(written.size()));
        written.push_back(p.get());
    }
    writeHeader(*pOut, static_cast<std::int32_t>(written.size()));
    for (ENTITY* p : written)
    {
        if (numbers) pOut->writeRecordIndex(p->index());
        p->writeRecord(*pOut);
    }
    if (before(version, kAcisV21800)) pOut->writeEndOfAcisData();
    else pOut->writeEndOfAsmData();
    // When the header record was left out, indexes are one below the positions, so they are set
    // back for later lookups.
    renumberRecords();
    resetSubtypeNumbering();
}

bool File::writeModel(WzStreamBuf* pStream, std::uint32_t format, bool compactForm) noexcept
{
    try
    {
        // Bytes sent before a failure are not taken back, so after false the stream may hold part
        // of a model.
        write(pStream, format, compactForm);
        return true;
    }
    catch (const ABException&)
    {
        return false;
    }
    catch (const WzError&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace ACIS
