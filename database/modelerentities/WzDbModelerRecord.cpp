// The file form of what a modeler-geometry entity's record holds: the ACIS
// data block, the cached wires and silhouettes, the materials and the change
// GUID (WzDbModelerRecord.h).

#include "database/modelerentities/WzDbModelerRecord.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <cstring>

#include "database/modelerapi/WzModelerServices.h"
#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/versions/WzDwgVersion.h"

void WzDbModelerRecord::dropCachedGraphics() noexcept
{
    m_wireframePresent = false;
    m_wiresPresent = false;
    m_pointPresent = false;
    m_point = WzGePoint3d();
    m_isolineCount = -1;
    m_wires.clear();
    m_silhouettes.clearSilhouettes();
    m_pEdgeModel = WzStreamBufPtr();
}

namespace
{
// Model bytes move in steps of this size, so that nothing is reserved from
// a length the record gives.
constexpr std::uint32_t kModelerByteStep = 65536;
// The SAT chunks a writer makes.
constexpr std::uint32_t kSatChunk = 4096;

constexpr std::int16_t kFormatSat = 1;
constexpr std::int16_t kFormatSab = 2;

bool isModelerFileFiler(const WzDbDwgFiler* pFiler) { return pFiler->kind() == WzDbFiler::FileFiler; }

// The character coding of SAT text in files: printable bytes mirror about
// 159 (0x7F becomes a space), a tab becomes a space, all else stays.
std::uint8_t satCoded(std::uint8_t b) noexcept
{
    if (b >= 0x21 && b <= 0x7F) return std::uint8_t(159 - b);
    if (b == 0x09) return 0x20;
    return b;
}

// A count from the record: a negative one is no count.
std::uint32_t readModelerCount(WzDbDwgFiler* pFiler)
{
    const std::int32_t n = pFiler->readInt32();
    if (n < 0) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(n);
}

void appendModelBytes(WzDbDwgFiler* pFiler, WzMemoryStream* pTo, std::uint64_t n, bool bDecode)
{
    if (n > pFiler->bitsLeft() / 8) throw WzError_DwgObjectImproperlyRead();
    std::vector<std::uint8_t> step(std::size_t(std::min<std::uint64_t>(n, kModelerByteStep)));
    for (std::uint64_t done = 0; done < n;)
    {
        const std::uint32_t k = std::uint32_t(std::min<std::uint64_t>(n - done, kModelerByteStep));
        pFiler->readBytes(step.data(), k);
        if (bDecode)
            for (std::uint32_t i = 0; i < k; ++i) step[i] = satCoded(step[i]);
        pTo->writeBytes(step.data(), k);
        done += k;
    }
}

std::vector<std::uint8_t> modelBytesOf(WzStreamBuf* pModel)
{
    pModel->rewind();
    std::vector<std::uint8_t> bytes(std::size_t(pModel->size()));
    if (!bytes.empty()) pModel->readBytes(bytes.data(), std::uint32_t(bytes.size()));
    pModel->rewind();
    return bytes;
}

// The end marker of a SAB model, as one name or in its parts.
struct SabEndForms
{
    std::vector<std::vector<std::uint8_t>> forms;
    std::size_t longest = 0;
    SabEndForms()
    {
        for (const char* name : {"End-of-ACIS-data", "End-of-ASM-data"})
        {
            std::vector<std::uint8_t> whole{13, std::uint8_t(std::strlen(name))};
            whole.insert(whole.end(), name, name + std::strlen(name));
            std::vector<std::uint8_t> parts;
            const char* p = name;
            while (const char* dash = std::strchr(p, '-'))
            {
                parts.push_back(14);
                parts.push_back(std::uint8_t(dash - p));
                parts.insert(parts.end(), p, dash);
                p = dash + 1;
            }
            parts.push_back(13);
            parts.push_back(std::uint8_t(std::strlen(p)));
            parts.insert(parts.end(), p, p + std::strlen(p));
            longest = std::max({longest, whole.size(), parts.size()});
            forms.push_back(std::move(whole));
            forms.push_back(std::move(parts));
        }
    }
    bool endsWithMarker(const std::vector<std::uint8_t>& bytes) const { return endsWithMarker(bytes, bytes.size()); }
    // Whether the first n bytes end with a marker.
    bool endsWithMarker(const std::vector<std::uint8_t>& bytes, std::size_t n) const
    {
        for (const auto& f : forms)
            if (n >= f.size() && std::equal(f.begin(), f.end(), bytes.begin() + std::ptrdiff_t(n - f.size())))
                return true;
        return false;
    }
};
const SabEndForms& sabEndForms()
{
    static const SabEndForms kEnd;
    return kEnd;
}

// Where a file reader takes a SAB model to end: after the first end marker
// (0: none).
std::size_t sabFileEnd(const std::vector<std::uint8_t>& bytes)
{
    for (std::size_t n = 16; n <= bytes.size(); ++n)
        if (bytes[n - 1] >= 'a' && bytes[n - 1] <= 'z' && sabEndForms().endsWithMarker(bytes, n)) return n;
    return 0;
}

// SAB in a file record carries no length: it runs to its end marker, which
// must come before the record ends.
void readSabToEnd(WzDbDwgFiler* pFiler, WzMemoryStream* pTo)
{
    const SabEndForms& end = sabEndForms();
    std::vector<std::uint8_t> bytes;
    for (;;)
    {
        if (pFiler->bitsLeft() < 8) throw WzError_DwgObjectImproperlyRead();
        std::uint8_t b = 0;
        pFiler->readBytes(&b, 1);
        bytes.push_back(b);
        if (b >= 'a' && b <= 'z' && bytes.size() > 15 && end.endsWithMarker(bytes)) break;
    }
    pTo->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
}

WzStreamBufPtr rewoundModel(const WzMemoryStreamPtr& p)
{
    p->rewind();
    return WzStreamBufPtr(p.get());
}

void readModelerWire(WzDbDwgFiler* pFiler, WzDbModelerWire& w)
{
    const bool bFile = isModelerFileFiler(pFiler);
    w.m_type = pFiler->readUInt8();
    const std::int32_t m = pFiler->readInt32();
    w.m_selectionMarker = bFile && m > 0 ? -std::int64_t((std::int64_t(m) - 1) / 4) : m;
    if (bFile)
    {
        WzCmEntityColor c;
        c.setColorIndex(std::uint16_t(std::clamp<std::int32_t>(pFiler->readInt16(), 0, 256)));
        w.m_color = c.color();
    }
    else
        w.m_color = std::uint32_t(pFiler->readInt32());
    w.m_acisIndex = pFiler->readInt32();
    const std::uint32_t n = readModelerCount(pFiler);
    w.m_points.clear();
    // The points grow as they come: a count beyond the record ends the read.
    for (std::uint32_t i = 0; i < n; ++i) w.m_points.push_back(pFiler->readPoint3d());
    w.m_hasTransform = pFiler->readBool();
    if (!w.m_hasTransform) return;
    w.m_xAxis = pFiler->readVector3d();
    w.m_yAxis = pFiler->readVector3d();
    w.m_zAxis = pFiler->readVector3d();
    w.m_translation = pFiler->readPoint3d();
    w.m_scale = pFiler->readDouble();
    w.m_hasRotation = pFiler->readBool();
    w.m_hasReflection = pFiler->readBool();
    w.m_hasShear = pFiler->readBool();
}

void writeModelerWire(WzDbDwgFiler* pFiler, const WzDbModelerWire& w, const WzGeMatrix3d* pMatrix = nullptr)
{
    const bool bFile = isModelerFileFiler(pFiler);
    pFiler->writeUInt8(w.m_type);
    // A file stores the drawing marker; the stored form -k stands for 4k + 1.
    if (bFile && w.m_selectionMarker < 0)
        pFiler->writeInt32(std::int32_t(-w.m_selectionMarker * 4 + 1));
    else
        pFiler->writeInt32(std::int32_t(w.m_selectionMarker));
    if (bFile)
        pFiler->writeInt16(std::int16_t(WzCmEntityColor(w.m_color).colorIndex()));
    else
        pFiler->writeInt32(std::int32_t(w.m_color));
    pFiler->writeInt32(w.m_acisIndex);
    auto writePoint = [&](WzGePoint3d p) {
        if (pMatrix) p.transformBy(*pMatrix);
        pFiler->writePoint3d(p);
    };
    const std::size_t n = w.m_points.size();
    if (!bFile || n <= 255)
    {
        pFiler->writeInt32(std::int32_t(n));
        for (const WzGePoint3d& p : w.m_points) writePoint(p);
    }
    else
    {
        // A file keeps at most about 255 points of a wire: every step-th and
        // the last.
        const std::size_t step = std::size_t(std::ceil(double(n + 1) / 255.0));
        std::size_t kept = 1;
        for (std::size_t i = 0; i < n - 1; i += step) ++kept;
        pFiler->writeInt32(std::int32_t(kept));
        for (std::size_t i = 0; i < n - 1; i += step) writePoint(w.m_points[i]);
        writePoint(w.m_points[n - 1]);
    }
    const bool bTransform = w.m_hasTransform || (pMatrix && w.m_type == WzDbModelerWire::kNurbs);
    pFiler->writeBool(bTransform);
    if (!bTransform) return;
    if (!pMatrix)
    {
        pFiler->writeVector3d(w.m_xAxis);
        pFiler->writeVector3d(w.m_yAxis);
        pFiler->writeVector3d(w.m_zAxis);
        pFiler->writePoint3d(w.m_translation);
        pFiler->writeDouble(w.m_scale);
        pFiler->writeBool(w.m_hasRotation);
        pFiler->writeBool(w.m_hasReflection);
        pFiler->writeBool(w.m_hasShear);
        return;
    }
    // Through a matrix the wire's placement is that matrix after its own.
    WzGeMatrix3d placement;
    if (w.m_hasTransform) placement.setCoordSystem(w.m_translation, w.m_xAxis, w.m_yAxis, w.m_zAxis);
    placement = placement * *pMatrix;
    WzGePoint3d origin;
    WzGeVector3d x, y, z;
    placement.getCoordSystem(origin, x, y, z);
    pFiler->writeVector3d(x);
    pFiler->writeVector3d(y);
    pFiler->writeVector3d(z);
    pFiler->writePoint3d(origin);
    pFiler->writeDouble(1.0);
    pFiler->writeBool(false);
    pFiler->writeBool(false);
    pFiler->writeBool(false);
}

// From 2010 the viewport index is a 64-bit count; the in-memory records
// always take that form.
bool wideViewportIndex(const WzDbDwgFiler* pFiler)
{
    return !isModelerFileFiler(pFiler) || since(pFiler->fileVersion(), WzDwgVersion::R2010);
}

void readSilhouette(WzDbDwgFiler* pFiler, WzDbModelerSilhouette& s)
{
    s.m_viewportIndex = wideViewportIndex(pFiler) ? pFiler->readInt64() : pFiler->readInt32();
    s.m_viewDirection = pFiler->readPoint3d();
    s.m_directionBase = pFiler->readPoint3d();
    s.m_upVector = pFiler->readVector3d();
    s.m_perspective = pFiler->readBool();
    s.m_wires.clear();
    if (!pFiler->readBool()) return;
    const std::uint32_t n = readModelerCount(pFiler);
    for (std::uint32_t i = 0; i < n; ++i) readModelerWire(pFiler, s.m_wires.emplace_back());
}

void writeSilhouette(WzDbDwgFiler* pFiler, const WzDbModelerSilhouette& s)
{
    if (wideViewportIndex(pFiler))
        pFiler->writeInt64(s.m_viewportIndex);
    else
        pFiler->writeInt32(std::int32_t(s.m_viewportIndex));
    pFiler->writePoint3d(s.m_viewDirection);
    pFiler->writePoint3d(s.m_directionBase);
    pFiler->writeVector3d(s.m_upVector);
    pFiler->writeBool(s.m_perspective);
    pFiler->writeBool(!s.m_wires.empty());
    if (s.m_wires.empty()) return;
    pFiler->writeInt32(std::int32_t(s.m_wires.size()));
    // A file has the wires where the silhouette's transform puts them.
    const bool bMove = isModelerFileFiler(pFiler) && !s.m_transform.isEqualTo(WzGeMatrix3d::kIdentity);
    for (const WzDbModelerWire& w : s.m_wires) writeModelerWire(pFiler, w, bMove ? &s.m_transform : nullptr);
}

// Whether a record of this filer carries the materials and the GUID: a file
// record from the release that has them, every in-memory record.
bool filesMaterials(const WzDbDwgFiler* pFiler)
{
    return !isModelerFileFiler(pFiler) || since(pFiler->fileVersion(), WzDwgVersion::R2007);
}
bool filesChangeGuid(const WzDbDwgFiler* pFiler)
{
    return !isModelerFileFiler(pFiler) || since(pFiler->fileVersion(), WzDwgVersion::R2013);
}
// The DXF writing form of the coding: a tab or space is a space, every other
// byte below 0x7F but CR and LF mirrors about 159, the rest stays.
std::uint8_t satDxfCoded(std::uint8_t b) noexcept
{
    if (b == 0x09 || b == 0x20) return 0x20;
    if (b < 0x7F && b != 0x0D && b != 0x0A) return std::uint8_t(159 - b);
    return b;
}

void writeSatPiece(WzDbDxfFiler* pFiler, int code, const std::string& piece)
{
    std::u16string text;
    for (const char c : piece) text += char16_t(std::uint8_t(c));
    pFiler->writeString(code, WzString(text.c_str(), int(text.size())));
}

std::string satBytesOfText(const WzString& text)
{
    std::string out;
    const char16_t* p = text.chars();
    for (int i = 0; i < text.getLength(); ++i) out += char(std::uint8_t(p[i]));
    return out;
}

std::uint32_t guidHexValue(const char16_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
    {
        const char16_t c = p[i];
        std::uint32_t d = 0;
        if (c >= u'0' && c <= u'9')
            d = std::uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'f')
            d = std::uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'F')
            d = std::uint32_t(c - u'A' + 10);
        else
            return 0;
        v = v * 16 + d;
    }
    return v;
}
} // namespace

namespace wzmodeler
{
WzStreamBufPtr readSatDxf(WzDbDxfFiler* pFiler)
{
    const bool bDecode = pFiler->kind() == WzDbFiler::FileFiler;
    WzMemoryStreamPtr pModel = newMemoryStream(kSatChunk);
    std::string pending;
    bool continuing = false;
    bool any = false;
    auto put = [&](bool lineEnd) {
        if (bDecode)
            for (char& c : pending) c = char(satCoded(std::uint8_t(c)));
        if (!pending.empty()) pModel->writeBytes(pending.data(), std::uint32_t(pending.size()));
        if (lineEnd) pModel->writeByte('\n');
        pending.clear();
        any = true;
    };
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 70)
        {
            pFiler->readInt16();
            continue;
        }
        if (code != 1 && code != 3)
        {
            pFiler->pushBackGroup();
            break;
        }
        const WzString text = pFiler->readStringValue();
        // The in-memory forms put a cached model after the model's text,
        // behind a marker group that is no SAT line.
        if (code == 1 && !bDecode && text == WzString(u"EDGES CACHED DATA"))
        {
            pFiler->pushBackGroup();
            break;
        }
        const std::string value = satBytesOfText(text);
        // A line in many pieces grows where it ends: its text is not copied
        // again for every piece.
        if (!continuing) pending.clear();
        pending += value;
        continuing = false;
        if (code == 1)
            put(true);
        else if (pending.size() > 254)
            continuing = true;
        else
            put(!pending.empty() && pending.back() == ' ');
    }
    if (continuing) put(true);
    if (!any) return WzStreamBufPtr();
    return rewoundModel(pModel);
}

// The SAT text as groups: each line in pieces of at most 255 bytes.
void writeSatGroups(WzDbDxfFiler* pFiler, WzStreamBuf* pModel)
{
    const bool bCode = pFiler->kind() == WzDbFiler::FileFiler;
    const std::vector<std::uint8_t> bytes = modelBytesOf(pModel);
    std::string piece;
    bool lastWasEnd = false;
    for (const std::uint8_t b : bytes)
    {
        if (b == '\r' || b == '\n')
        {
            // Two line-end bytes in a row are one line end.
            if (lastWasEnd)
            {
                lastWasEnd = false;
                continue;
            }
            if (!piece.empty()) writeSatPiece(pFiler, 1, piece);
            piece.clear();
            lastWasEnd = true;
            continue;
        }
        lastWasEnd = false;
        if (piece.size() == 255)
        {
            writeSatPiece(pFiler, 3, piece);
            piece.clear();
        }
        piece += char(bCode ? satDxfCoded(b) : (b == 0x09 ? 0x20 : b));
    }
    if (!piece.empty()) writeSatPiece(pFiler, 1, piece);
}

namespace
{
// The SAT text of a body without lumps at version 400.
WzStreamBufPtr emptyBodySat()
{
    const std::string product = wz::modelerapi::kAcisProductId;
    const std::string text = "400 1 1 0\n" + std::to_string(product.size()) + " " + product +
                             " 12 ACIS 4.00 NT 24 Wed May 02 09:40:07 2007\n"
                             "25.399999999999999 9.9999999999999995e-007 1e-010\n"
                             "body $-1 $-1 $-1 $-1 #\n"
                             "End-of-ACIS-data";
    WzMemoryStreamPtr pText = newMemoryStream(std::uint32_t(text.size()));
    pText->writeBytes(text.data(), std::uint32_t(text.size()));
    pText->rewind();
    return pText;
}
} // namespace

void writeSatDxf(WzDbDxfFiler* pFiler, WzStreamBuf* pModel)
{
    pFiler->writeInt16(70, 1);
    if (!pModel || pModel->size() == 0)
    {
        // A file that takes empty models gets an empty body, which every
        // reader takes, rather than no text at all.
        if (pFiler->kind() == WzDbFiler::FileFiler) writeSatGroups(pFiler, emptyBodySat().get());
        return;
    }
    // SAT text alone goes to DXF: a file gets the modeler's SAT of a SAB
    // model (without the modeler it would lose the model); a bag leaves it
    // out (the entity keeps it, and a read of the bag without text leaves it
    // as it was).
    WzStreamBufPtr pSat;
    if (isSab(pModel))
    {
        if (pFiler->kind() != WzDbFiler::FileFiler) return;
        pSat = satCopyOfModel(pModel);
        if (!pSat) throw WzError(eNotImplementedYet);
        pModel = pSat.get();
    }
    writeSatGroups(pFiler, pModel);
}

void writeSatDxfLines(WzDbDxfFiler* pFiler, WzStreamBuf* pModel, const WzString& marker)
{
    if (!pModel || pModel->size() == 0) return;
    WzStreamBufPtr pSat;
    if (isSab(pModel))
    {
        pSat = satCopyOfModel(pModel);
        if (!pSat) return;
        pModel = pSat.get();
    }
    pFiler->writeString(1, marker);
    writeSatGroups(pFiler, pModel);
}

WzString guidText(const WzDbModelerGuid& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.m_data1),
                  unsigned(g.m_data2), unsigned(g.m_data3), g.m_data4[0], g.m_data4[1], g.m_data4[2], g.m_data4[3],
                  g.m_data4[4], g.m_data4[5], g.m_data4[6], g.m_data4[7]);
    std::u16string wide(text, text + std::strlen(text));
    return WzString(wide.c_str(), int(wide.size()));
}

bool takeGuidText(const WzString& text, WzDbModelerGuid& g)
{
    const char16_t* p = text.chars();
    if (text.getLength() != 38 || p[0] != u'{' || p[9] != u'-' || p[14] != u'-' || p[19] != u'-' || p[24] != u'-' ||
        p[37] != u'}')
        return false;
    g.m_data1 = guidHexValue(p + 1, 8);
    g.m_data2 = std::uint16_t(guidHexValue(p + 10, 4));
    g.m_data3 = std::uint16_t(guidHexValue(p + 15, 4));
    g.m_data4[0] = std::uint8_t(guidHexValue(p + 20, 2));
    g.m_data4[1] = std::uint8_t(guidHexValue(p + 22, 2));
    for (int i = 0; i < 6; ++i) g.m_data4[2 + i] = std::uint8_t(guidHexValue(p + 25 + 2 * i, 2));
    return true;
}

bool isSab(WzStreamBuf* pModel)
{
    if (!pModel || pModel->size() < 15) return false;
    char head[15];
    pModel->rewind();
    pModel->readBytes(head, 15);
    pModel->rewind();
    return std::memcmp(head, "ACIS BinaryFile", 15) == 0 || std::memcmp(head, "ASM BinaryFile4", 15) == 0;
}

bool fileRecordHoldsModel(int version) noexcept { return before(version, WzDwgVersion::R2013); }

WzStreamBufPtr readAcisData(WzDbDwgFiler* pFiler)
{
    if (pFiler->readBool()) return WzStreamBufPtr();
    pFiler->readBool(); // whether the format is 1: the format says it
    const std::int16_t format = pFiler->readInt16();
    const bool bFile = isModelerFileFiler(pFiler);
    WzMemoryStreamPtr pModel = newMemoryStream(kSatChunk);
    if (format == kFormatSat)
    {
        for (;;)
        {
            const std::int32_t n = pFiler->readInt32();
            if (n == 0) break;
            if (n < 0) throw WzError_DwgObjectImproperlyRead();
            appendModelBytes(pFiler, pModel.get(), std::uint64_t(n), bFile);
        }
        return rewoundModel(pModel);
    }
    if (format != kFormatSab) throw WzError_DwgObjectImproperlyRead();
    if (bFile)
        readSabToEnd(pFiler, pModel.get());
    else
        appendModelBytes(pFiler, pModel.get(), readModelerCount(pFiler), false);
    return rewoundModel(pModel);
}

void writeAcisData(WzDbDwgFiler* pFiler, WzStreamBuf* pModel)
{
    const bool bEmpty = !pModel || pModel->size() == 0;
    pFiler->writeBool(bEmpty);
    if (bEmpty) return;
    const bool bFile = isModelerFileFiler(pFiler);
    std::vector<std::uint8_t> bytes = modelBytesOf(pModel);
    // The model keeps its own form: SAB goes as format 2 where the release
    // has it, SAT as format 1, which every release reads.
    bool bSab = isSab(pModel);
    if (bSab && bFile && before(pFiler->fileVersion(), WzDwgVersion::R2004))
    {
        // Only the modeler can make SAT of it; a record without its model
        // would lose it.
        const WzStreamBufPtr pSat = satCopyOfModel(pModel);
        if (!pSat) throw WzError(eNotImplementedYet);
        bytes = modelBytesOf(pSat.get());
        bSab = false;
    }
    pFiler->writeBool(!bSab);
    pFiler->writeInt16(bSab ? kFormatSab : kFormatSat);
    if (bSab)
    {
        if (bFile)
        {
            // A file's reader ends the model at its first end marker: bytes
            // after it would be read as the record's next fields, and a model
            // cut short without one would take the whole record with it.
            if (const std::size_t end = sabFileEnd(bytes))
                bytes.resize(end);
            else
            {
                const bool asm_ = bytes[0] == 'A' && bytes[1] == 'S' && bytes[2] == 'M';
                const char* marker = asm_ ? "End-of-ASM-data" : "End-of-ACIS-data";
                bytes.push_back(13);
                bytes.push_back(std::uint8_t(std::strlen(marker)));
                bytes.insert(bytes.end(), marker, marker + std::strlen(marker));
            }
        }
        else
            pFiler->writeInt32(std::int32_t(bytes.size()));
        pFiler->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        return;
    }
    if (bFile)
        for (std::uint8_t& b : bytes) b = satCoded(b);
    for (std::size_t done = 0; done < bytes.size();)
    {
        const std::uint32_t n = std::uint32_t(std::min<std::size_t>(bytes.size() - done, kSatChunk));
        pFiler->writeInt32(std::int32_t(n));
        pFiler->writeBytes(bytes.data() + done, n);
        done += n;
    }
    pFiler->writeInt32(0);
}

void readRecordFields(WzDbDwgFiler* pFiler, WzDbModelerRecord& r)
{
    r.dropCachedGraphics();
    if (pFiler->readBool())
    {
        r.m_wireframePresent = true;
        r.m_pointPresent = pFiler->readBool();
        if (r.m_pointPresent) r.m_point = pFiler->readPoint3d();
        r.m_isolineCount = pFiler->readInt32();
        r.m_wiresPresent = pFiler->readBool();
        if (r.m_wiresPresent)
        {
            const std::uint32_t n = readModelerCount(pFiler);
            for (std::uint32_t i = 0; i < n; ++i) readModelerWire(pFiler, r.m_wires.emplace_back());
        }
        else if (isModelerFileFiler(pFiler))
            // A file without wires made none; an in-memory record gives the
            // count back as it was.
            r.m_isolineCount = -1;
        const std::uint32_t n = readModelerCount(pFiler);
        for (std::uint32_t i = 0; i < n; ++i) readSilhouette(pFiler, r.m_silhouettes.emplace_back());
        r.m_pEdgeModel = readAcisData(pFiler);
    }
    r.m_materials.clear();
    if (filesMaterials(pFiler))
    {
        const std::uint32_t n = readModelerCount(pFiler);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            WzDbModelerMaterial m;
            m.m_keyLow = pFiler->readInt32();
            m.m_keyHigh = pFiler->readInt32();
            m.m_materialId = pFiler->readSoftPointerId();
            r.m_materials.push_back(m);
        }
    }
    r.m_changeGuidFlag = false;
    r.m_changeGuid = WzDbModelerGuid();
    r.m_trailingValue = 0;
    if (!filesChangeGuid(pFiler)) return;
    r.m_changeGuidFlag = pFiler->readBool();
    r.m_changeGuid.m_data1 = std::uint32_t(pFiler->readInt32());
    r.m_changeGuid.m_data2 = std::uint16_t(pFiler->readInt16());
    r.m_changeGuid.m_data3 = std::uint16_t(pFiler->readInt16());
    for (std::uint8_t& b : r.m_changeGuid.m_data4) b = pFiler->readUInt8();
    r.m_trailingValue = pFiler->readInt32();
}

void writeRecordFields(WzDbDwgFiler* pFiler, const WzDbModelerRecord& r, const WzDbModelerSilhouetteCache* pSilhouettes)
{
    // An in-memory record keeps the edge model also without wires.
    const bool bWireframe = r.hasWireframe() || (!isModelerFileFiler(pFiler) && r.m_pEdgeModel);
    pFiler->writeBool(bWireframe);
    if (bWireframe)
    {
        pFiler->writeBool(r.m_pointPresent);
        if (r.m_pointPresent) pFiler->writePoint3d(r.m_point);
        pFiler->writeInt32(r.m_isolineCount);
        const bool bWires = r.m_wiresPresent || !r.m_wires.empty();
        pFiler->writeBool(bWires);
        if (bWires)
        {
            pFiler->writeInt32(std::int32_t(r.m_wires.size()));
            for (const WzDbModelerWire& w : r.m_wires) writeModelerWire(pFiler, w);
        }
        // A file takes the saveable silhouettes alone.
        const WzDbModelerSilhouetteCache& silhouettes = pSilhouettes ? *pSilhouettes : r.m_silhouettes;
        const bool bFile = isModelerFileFiler(pFiler);
        pFiler->writeInt32(std::int32_t(bFile ? silhouettes.countSaveable() : int(silhouettes.size())));
        for (const WzDbModelerSilhouette& s : silhouettes)
            if (!bFile || s.m_saveable) writeSilhouette(pFiler, s);
        writeAcisData(pFiler, r.m_pEdgeModel.get());
    }
    if (filesMaterials(pFiler))
    {
        pFiler->writeInt32(std::int32_t(r.m_materials.size()));
        for (const WzDbModelerMaterial& m : r.m_materials)
        {
            pFiler->writeInt32(m.m_keyLow);
            pFiler->writeInt32(m.m_keyHigh);
            pFiler->writeHardPointerId(m.m_materialId);
        }
    }
    if (!filesChangeGuid(pFiler)) return;
    pFiler->writeBool(r.m_changeGuidFlag);
    pFiler->writeInt32(std::int32_t(r.m_changeGuid.m_data1));
    pFiler->writeInt16(std::int16_t(r.m_changeGuid.m_data2));
    pFiler->writeInt16(std::int16_t(r.m_changeGuid.m_data3));
    for (std::uint8_t b : r.m_changeGuid.m_data4) pFiler->writeUInt8(b);
    pFiler->writeInt32(r.m_trailingValue);
}
void readHeldSilhouettes(WzDbDwgFiler* pFiler, WzDbModelerSilhouetteCache& silhouettes)
{
    silhouettes.m_unchanged = pFiler->readBool();
    silhouettes.m_indexesPending = pFiler->readBool();
    for (WzDbModelerSilhouette& s : silhouettes)
    {
        for (auto& row : s.m_transform.entry)
            for (double& v : row) v = pFiler->readDouble();
        s.m_viewportId = pFiler->readSoftPointerId();
        s.m_coloursChecked = pFiler->readBool();
        s.m_saveable = pFiler->readBool();
    }
}

void writeHeldSilhouettes(WzDbDwgFiler* pFiler, const WzDbModelerSilhouetteCache& silhouettes)
{
    pFiler->writeBool(silhouettes.m_unchanged);
    pFiler->writeBool(silhouettes.m_indexesPending);
    for (const WzDbModelerSilhouette& s : silhouettes)
    {
        for (const auto& row : s.m_transform.entry)
            for (const double v : row) pFiler->writeDouble(v);
        pFiler->writeSoftPointerId(s.m_viewportId);
        pFiler->writeBool(s.m_coloursChecked);
        pFiler->writeBool(s.m_saveable);
    }
}
} // namespace wzmodeler
