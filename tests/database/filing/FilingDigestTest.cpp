// A digest of how every object of every shared drawing files through every
// filer kind, for comparing two trees when a class's filing moves from one
// form to another (the bytes must stay the same). Disabled: it runs only when
// asked for, and writes its lines to the file WZ_FILING_DIGEST names:
//
//   WZ_FILING_DIGEST=/tmp/a.txt build-test/tests/test_database
//       --gtest_also_run_disabled_tests --gtest_filter='FilingDigest*'
//
// Each line is a drawing, a handle, a class, a filer kind, the digest of what
// the object wrote, the result of reading that back into the object and the
// digest of what it wrote then. With WZ_FILING_DIGEST_HOSTILE set to class
// names (comma-separated) or "all", the objects of those classes also read
// hostile records: their DWG record cut at every byte length, and their DXF
// groups cut after every group, each group repeated, the groups reversed and
// each count changed; each line gives the result and the digest of the
// object afterwards, which is then put back.

#include "fileio/DwgLoadFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../CommonDataFixture.h"
#include "../curves/CurveFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/leaders/WzDbBreakData.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objects/WzDbColor.h"
#include "database/scene/WzDbMotionPath.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/viewobjects/WzIdVersion.h"
#include "runtime/versions/WzDwgVersion.h"

namespace filing_digest_test
{
using curve_test::CurveTest;

// Folds each byte into a 64-bit state by xor, then multiply, so the order of the bytes counts as
// well as their values. Unsigned overflow wraps by definition, which makes the result the same on
// each run. Empty input returns the starting constant, so a digest of nothing is not 0; a 0 in the
// output comes from a variable that was never assigned.
std::uint64_t digestOf(const void* p, std::size_t n)
{
    std::uint64_t h = 1469598103934665603ull;
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}
std::uint64_t digestOf(const WzUInt8Array& a) { return digestOf(a.asArrayPtr(), a.length()); }
std::uint64_t digestOf(const std::string& s) { return digestOf(s.data(), s.size()); }

// Runs f and turns its outcome into one word for an output line: the result code as a number, "E"
// and the code for a WzError, "S:" and the text for a standard exception, "X" for anything else
// thrown. An exception therefore becomes part of what is compared instead of ending the run. f
// must return something that converts to int, which is why lambdas with no result of their own
// return eOk.
template <class F> std::string attempt(F f)
{
    try
    {
        return std::to_string(int(f()));
    }
    catch (const WzError& e)
    {
        return "E" + std::to_string(int(e.code()));
    }
    catch (const std::exception& e)
    {
        return std::string("S:") + e.what();
    }
    catch (...)
    {
        return "X";
    }
}

// The filers of the kinds whose references are memory addresses file them
// here as handles, so that two processes give the same digests; what the
// classes file is the same.
class HandleDwgFiler : public common_data_test::KindDwgFiler
{
public:
    using KindDwgFiler::KindDwgFiler;
    // The four kinds of reference differ on write just by the code stored beside the handle, 3 to
    // 6. A class that changes the kind of a reference it files therefore changes the digest, even
    // when the target stays the same.
    void writeSoftOwnershipId(const WzDbObjectId& id) override { writeId(3, id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { writeId(4, id); }
    void writeSoftPointerId(const WzDbObjectId& id) override { writeId(5, id); }
    void writeHardPointerId(const WzDbObjectId& id) override { writeId(6, id); }
    // The four read overrides share readId, which takes the handle and does not check the code it
    // was written with.
    WzDbObjectId readSoftOwnershipId() override { return readId(); }
    WzDbObjectId readHardOwnershipId() override { return readId(); }
    WzDbObjectId readSoftPointerId() override { return readId(); }
    WzDbObjectId readHardPointerId() override { return readId(); }

private:
    void writeId(int code, const WzDbObjectId& id)
    {
        // A null id is filed as handle 0, and readId turns 0 back into a null id without asking
        // the database, so null references survive the round trip.
        writeHandleWithCode(std::uint8_t(code), id.isNull() ? 0 : id.handleRef().value());
    }
    WzDbObjectId readId()
    {
        const std::uint64_t h = readHandle();
        return h ? database()->objectIdForHandle(WzDbHandle(h), false) : WzDbObjectId();
    }
};

// Does for the copy filer what HandleDwgFiler does for the other kinds, but stores a bare handle
// with no code. All four kinds of reference give the same bytes here, so a change of kind does not
// show in a copy digest.
class HandleCopyFiler : public WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>
{
public:
    using WzDbDwgCopyFiler::WzDbDwgCopyFiler;
    void writeSoftOwnershipId(const WzDbObjectId& id) override { writeId(id); }
    void writeHardOwnershipId(const WzDbObjectId& id) override { writeId(id); }
    void writeSoftPointerId(const WzDbObjectId& id) override { writeId(id); }
    void writeHardPointerId(const WzDbObjectId& id) override { writeId(id); }
    WzDbObjectId readSoftOwnershipId() override { return readId(); }
    WzDbObjectId readHardOwnershipId() override { return readId(); }
    WzDbObjectId readSoftPointerId() override { return readId(); }
    WzDbObjectId readHardPointerId() override { return readId(); }

private:
    // A handle takes a fixed 8 bytes whatever its value. readId must read the same width, or all
    // that follows in the record would be read from the wrong place.
    void writeId(const WzDbObjectId& id) { writeRaw(id.isNull() ? 0 : id.handleRef().value(), 8); }
    WzDbObjectId readId()
    {
        const std::uint64_t h = readRaw(8);
        return h ? database()->objectIdForHandle(WzDbHandle(h), false) : WzDbObjectId();
    }
};

// One line label with the filer kind and version it stands for. The name goes into the output as
// it is, so changing it makes the lines differ from those of another tree.
struct DwgKind
{
    const char* name;
    WzDbFiler::Kind kind;
    int version;
};

// Files the object into a fresh array and returns it once the filer is closed. The object is const
// here; readDwgBytes is the half of the pair that changes it.
WzUInt8Array dwgBytes(const WzDbObject* p, const DwgKind& k, WzDbDatabase* pDb)
{
    WzUInt8Array bytes;
    HandleDwgFiler w(k.kind, k.version, pDb);
    w.openWrite(bytes);
    p->writeDwgFields(&w);
    w.closeWrite();
    return bytes;
}

// Reads the bytes into the same live object, so whatever a failed read has already set stays set.
// The kind and version must be those the bytes were written with, since they are handed to the
// filer that decodes them.
WzResult readDwgBytes(WzDbObject* p, const DwgKind& k, const WzUInt8Array& bytes, WzDbDatabase* pDb)
{
    HandleDwgFiler r(k.kind, k.version, pDb);
    r.openRead(bytes);
    return p->readDwgFields(&r);
}

WzUInt8Array copyBytes(const WzDbObject* p, WzDbDatabase* pDb)
{
    WzStaticRxObject<HandleCopyFiler> filer(nullptr, pDb);
    p->writeDwgFields(&filer);
    // Writing starts at the beginning of an empty filer, so the position afterwards is the number
    // of bytes filed. It has to be taken before the seek back to 0.
    const std::int64_t size = filer.tell();
    WzUInt8Array out;
    out.setLogicalLength(std::uint32_t(size));
    filer.seek(0, 0);
    if (size > 0) filer.readBytes(out.asArrayPtr(), std::uint32_t(size));
    return out;
}

// Copies the object through the copy filer and reads it back: what goes in
// and the result.
WzResult copyThrough(WzDbObject* p, WzDbDatabase* pDb, std::uint64_t& written)
{
    WzStaticRxObject<HandleCopyFiler> filer(nullptr, pDb);
    p->writeDwgFields(&filer);
    const std::int64_t size = filer.tell();
    std::string bytes(std::size_t(size), '\0');
    filer.seek(0, 0);
    if (size > 0) filer.readBytes(bytes.data(), std::uint32_t(size));
    // Set before the object is read back, so the caller still gets the digest of what was written
    // when the read throws. If the write itself throws, the caller's value stays as it was.
    written = digestOf(bytes);
    // Fetching the bytes for the digest moved the position to the end, so a second rewind is
    // needed before the object can read its own record.
    filer.seek(0, 0);
    return p->readDwgFields(&filer);
}

std::string binaryDxf(const WzDbObject* p, int version, WzDbDatabase* pDb)
{
    // The controller is declared before the filer that points to it, so it is destroyed after it.
    WzStaticRxObject<CurveTest::DxfController> controller;
    controller.setStream(CurveTest::streamOf("").get());
    controller.setVersion(version, 0);
    controller.setDatabase(pDb);
    WzStaticRxObject<WzDbBinaryDxfFilerImpl> filer;
    filer.setController(&controller);
    p->writeDxfFields(&filer);
    // The object writes just its own groups; this closes the stream with the group 0 EOF that ends
    // a DXF file.
    filer.writeString(0, WzString(u"EOF"));
    WzStreamBuf* s = controller.stream();
    std::string text(std::size_t(s->size()), '\0');
    // The stream stands at its end after the writing, so it is rewound before its whole size is
    // read into the string.
    s->rewind();
    if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
    return text;
}

// The groups of ASCII DXF text as pairs of lines.
std::vector<std::pair<std::string, std::string>> groupsOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::pair<std::string, std::string>> out;
    // Takes lines two at a time, code then value. A last line without a partner is dropped: five
    // lines give two groups. The i + 1 bound also covers empty text, where an i < size - 1 test
    // would wrap around.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) out.emplace_back(lines[i], lines[i + 1]);
    return out;
}
// The inverse of groupsOf. The codes keep their text as written, padding included, so groups that
// were not changed go back out as they came in.
std::string textOf(const std::vector<std::pair<std::string, std::string>>& groups)
{
    std::string out;
    for (const auto& [code, value] : groups) out += code + "\n" + value + "\n";
    return out;
}
// A group of a group filer as text: its code and its value.
std::string groupText(const WzResBuf& g)
{
    const int c = g.typeCode();
    auto in = [c](int from, int to) { return c >= from && c <= to; };
    std::string value;
    try
    {
        // The ranges follow the DXF rule that a group's code fixes the type of its value, so each
        // branch calls the getter for that type. Codes that match no range are taken as integers.
        if (in(0, 9) || c == 100 || c == 102 || in(300, 309) || in(410, 419) || in(430, 439) || in(470, 479) ||
            c == 999 || in(1000, 1004))
            value = wztest::narrow(g.stringValue());
        else if (in(310, 319) || c == 1004)
            value = std::to_string(g.binaryChunkValue().length());
        else if (in(320, 369) || in(390, 399) || in(480, 481) || c == 1005)
            value = std::to_string(g.handleValue());
        else if (in(10, 39) || in(110, 139) || in(210, 239) || in(1010, 1039))
        {
            double x = 0, y = 0, z = 0;
            g.point3dValue(x, y, z);
            char text[128];
            // Seventeen significant digits are enough to tell any two different doubles apart, so
            // a change in the last bit of a coordinate changes the digest.
            std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g", x, y, z);
            value = text;
        }
        else if (in(40, 59) || in(140, 149) || in(460, 469) || in(1040, 1042))
        {
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", g.doubleValue());
            value = text;
        }
        else
            value = std::to_string(g.int64Value());
    }
    catch (...)
    {
        // A getter that throws costs just this group its value. The code is still recorded and the
        // groups after it are still listed.
        value = "?";
    }
    return std::to_string(c) + "=" + value + ";";
}

// Chooses by range alone: these are integer codes, and whether a given group really holds a count
// is not known here. Flags and enumerations filed under them are therefore varied too.
bool isCountCode(int code)
{
    return (code >= 70 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 179) ||
           (code >= 270 && code <= 289);
}

// A UCS record of no special values, which the shared drawings lack.
void addSlantedUcs(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pTable = pDb->ucsTableId().open(WzDb::kForWrite);
    const WzSmartPtr<WzDbSymbolTable> pUcsTable = tryCast<WzDbSymbolTable>(pTable.get());
    if (!pUcsTable) return;
    const WzDbUCSTableRecordPtr p = checkedCast<WzDbUCSTableRecord>(wzDbCreate_AcDbUCSTableRecord().get());
    p->setName(WzString(u"SlantedDigest"));
    // The fields are set directly on the implementation object, so the values arrive exactly as
    // given here.
    auto* r = static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()));
    const double origin[3] = {12.5, -3.0e4, 0.0625};
    // The two axes are perpendicular unit vectors: 0.36 * 0.8 - 0.48 * 0.6 + 0.8 * 0 is 0, and
    // 0.1296 + 0.2304 + 0.64 is 1. No component of the x axis is zero, so a swapped or skipped one
    // shows.
    const double x[3] = {0.36, -0.48, 0.8};
    const double y[3] = {0.8, 0.6, 0.0};
    std::copy(std::begin(origin), std::end(origin), r->m_origin);
    std::copy(std::begin(x), std::end(x), r->m_xAxis);
    std::copy(std::begin(y), std::end(y), r->m_yAxis);
    r->m_elevation = -7.25;
    // The layer table stands in as a target that exists in the database. The digest needs a
    // reference that is not null, not one of the right class.
    r->m_baseUcsId = pDb->layerTableId();
    r->m_orthographicType = 3;
    for (const auto& [type, z] : {std::pair{1, 0.0}, std::pair{5, -2.5}})
    {
        WzDbUCSTableRecordImpl::OrthographicOrigin entry;
        entry.m_type = std::int16_t(type);
        // One third has no exact binary form, so its digits show any loss of precision on the way
        // through a text format.
        entry.m_origin[0] = 1.0 / 3.0;
        entry.m_origin[2] = z;
        r->m_orthographicOrigins.append(entry);
    }
    pUcsTable->add(p.get());
}

// Viewport records of odd values: one without height, one whose aspect
// overflows, both with a UCS of their own, every reference set and the icon's
// third bit.
void addOddViewports(WzDbDatabase* pDb)
{
    const WzDbObjectPtr pTable = pDb->viewportTableId().open(WzDb::kForWrite);
    const WzSmartPtr<WzDbSymbolTable> pViewports = tryCast<WzDbSymbolTable>(pTable.get());
    if (!pViewports) return;
    // With the width of 1e10 below, a height of 1e-300 gives a ratio of 1e310, above the largest
    // double of about 1.8e308, so the division yields infinity. A height of 0 covers the case with
    // nothing to divide by.
    for (const double height : {0.0, 1e-300})
    {
        const WzDbViewportTableRecordPtr p =
            checkedCast<WzDbViewportTableRecord>(wzDbCreate_AcDbViewportTableRecord().get());
        p->setName(WzString(u"Digest"));
        auto* r = static_cast<WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()));
        r->m_height = height;
        r->m_width = 1e10;
        r->m_orthographicUcsType = 4;
        // The references alternate between two tables, so neighbours that trade places change the
        // digest.
        r->m_baseUcsId = pDb->layerTableId();
        r->m_namedUcsId = pDb->ucsTableId();
        r->m_backgroundId = pDb->layerTableId();
        r->m_visualStyleId = pDb->ucsTableId();
        r->m_sunId = pDb->layerTableId();
        r->m_ucsIconThirdFlag = true;
        r->m_viewMode = 0x1F;
        r->m_gridMajor = 65535;
        r->m_ambientLightColor.setRGB(1, 2, 3);
        pViewports->add(p.get());
    }
}

// Objects the shared drawings lack: a colour object, break data with two
// references, a version object and a motion path whose references, counts
// and flag all differ, owned by the named-objects dictionary.
void addOddObjects(WzDbDatabase* pDb)
{
    const WzDbObjectId owner = pDb->namedObjectsDictionaryId();
    const WzSmartPtr<WzDbColor> pColor = WzDbColor::createObject();
    WzCmColor color;
    color.setRGB(200, 100, 7);
    pColor->setCmColor(color);
    pDb->addObject(pColor.get(), owner);
    const WzSmartPtr<WzDbBreakData> pBreaks = WzDbBreakData::createObject();
    pBreaks->setDimensionId(pDb->layerTableId());
    WzArray<WzDbBreakPointRefPtr> refs;
    // The two references differ in each field that depends on i: the first has type 1 and piece 0,
    // the second type 2 and piece 3. Swapping them, or filing one twice, changes the bytes.
    for (int i = 0; i < 2; ++i)
    {
        const WzDbBreakPointRefPtr pRef = WzDbBreakPointRef::createObject();
        pRef->setBreakType(std::int16_t(i + 1));
        pRef->setPieceIndex(3 * i);
        pRef->setPoint1(WzGePoint3d(1.0 / 3.0, -2.5 * i, 7.0));
        pRef->setPoint2(WzGePoint3d(-1e5, 0.125, i));
        refs.append(pRef);
    }
    pBreaks->setBreakPointRefs(refs);
    pDb->addObject(pBreaks.get(), owner);
    pDb->addObject(WzIdVersion::createObject().get(), owner);
    const WzSmartPtr<WzDbMotionPath> pMotion = WzDbMotionPath::createObject();
    auto* m = static_cast<WzDbMotionPathImpl*>(WzDbObjectImpl::getImpl(pMotion.get()));
    // Entries 0 and 2 get different targets and entry 1 is left as created, so a change in the
    // order of the references shows.
    m->m_refs[0] = pDb->layerTableId();
    m->m_refs[2] = pDb->ucsTableId();
    m->m_counts[0] = -7;
    m->m_counts[1] = 123456;
    m->m_bFlag = true;
    pDb->addObject(pMotion.get(), owner);
}

class FilingDigest : public DwgLoadFixture
{
};

// Each object is opened once and taken through all the kinds in a fixed order, without being put
// back in between. A kind therefore starts from what the read before it left, and reordering,
// adding or removing a kind can change the digests of those after it. The two trees must run the
// same sequence for their files to compare.
TEST_F(FilingDigest, DISABLED_EveryObjectThroughEveryFilerKind)
{
    const char* pOut = std::getenv("WZ_FILING_DIGEST");
    if (!pOut) GTEST_SKIP() << "WZ_FILING_DIGEST names no file";
    const char* pHostile = std::getenv("WZ_FILING_DIGEST_HOSTILE");
    // The commas at both ends let a class be found as ",Name,", so a name that is part of a longer
    // one does not match. "A,B" becomes ",A,B," and "all" becomes ",all,".
    const std::string hostile = pHostile ? "," + std::string(pHostile) + "," : "";
    std::ofstream out(pOut);
    namespace fs = std::filesystem;
    std::vector<std::string> drawings;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(testdata()) / "drawings"))
    {
        const std::string ext = e.path().extension().string();
        if (ext == ".dwg" || ext == ".dxf" || ext == ".dxfb") drawings.push_back(e.path().string());
    }
    // A directory iterator gives no fixed order, so the paths are sorted to make the lines of two
    // runs fall in the same places.
    std::sort(drawings.begin(), drawings.end());
    // The cut records further down take their kind from index 2 of this array, so a new entry in
    // front of it would change which format is cut.
    const DwgKind dwgKinds[] = {
        {"dwg2000", WzDbFiler::FileFiler, int(WzDwgVersion::R2000)},
        {"dwg2007", WzDbFiler::FileFiler, int(WzDwgVersion::R2007)},
        {"dwg2018", WzDbFiler::FileFiler, int(WzDwgVersion::R2018)},
        {"undo", WzDbFiler::UndoFiler, int(WzDwgVersion::Current)},
        {"copystream", WzDbFiler::CopyFiler, int(WzDwgVersion::Current)},
    };
    const int dxfVersions[] = {int(WzDwgVersion::R2018), int(WzDwgVersion::AC1014), int(WzDwgVersion::AC1009),
                               int(WzDwgVersion::AC1004)};
    for (const std::string& path : drawings)
    {
        WzDbDatabasePtr pDb;
        try
        {
            // A drawing that throws while loading leaves pDb null and gets an "unread" line, so a
            // drawing that loads in one tree and not in the other shows as a difference.
            pDb = read(path);
        }
        catch (...)
        {
        }
        const std::string name = fs::relative(path, fs::path(testdata())).string();
        if (!pDb)
        {
            out << name << " unread\n";
            continue;
        }
        WzDbDatabase* db = pDb.get();
        // The additions share one attempt: if one throws, those after it are skipped and the
        // drawing is still digested with what it has.
        attempt([&] {
            addSlantedUcs(db);
            addOddViewports(db);
            addOddObjects(db);
            return eOk;
        });
        // Read after the objects above are added, so that the handles they were given lie below it
        // and the loop reaches them.
        const std::uint64_t seed = std::uint64_t(db->handleSeed());
        // Starts at 1 because handle 0 stands for a null reference. Going up by handle fixes the
        // order of the lines, and the upper limit bounds the loop for a drawing with a very large
        // seed.
        for (std::uint64_t h = 1; h < seed && h < 2000000; ++h)
        {
            const WzDbObjectId id = db->getObjectId(false, WzDbHandle(h));
            if (id.isNull()) continue;
            WzDbObjectPtr p;
            if (id.openObject(p, WzDb::kForWrite, true) != eOk) continue;
            const std::string cls = wztest::narrow(p->dynamicClass()->className());
            const std::string head = name + " " + std::to_string(h) + " " + cls + " ";
            // Taken before any kind reads into the object, since restore puts back exactly these
            // bytes.
            const WzUInt8Array original = copyBytes(p.get(), db);
            // Loads the saved bytes into a new copy filer, rewinds it and lets the object read
            // them. This resets what the class files through the copy filer; a member it does not
            // file keeps its value. The result is dropped, so a failed restore shows just through
            // the digests that follow.
            auto restore = [&] {
                WzStaticRxObject<HandleCopyFiler> filer(nullptr, db);
                filer.writeBytes(original.asArrayPtr(), original.length());
                filer.seek(0, 0);
                attempt([&] { return p->readDwgFields(&filer); });
            };
            // What the object files now (a write that fails says how).
            auto state = [&]() -> std::string {
                try
                {
                    return std::to_string(digestOf(copyBytes(p.get(), db)));
                }
                catch (const WzError& e)
                {
                    return "E" + std::to_string(int(e.code()));
                }
                catch (const std::exception& e)
                {
                    return std::string("S:") + e.what();
                }
                catch (const char* pText)
                {
                    return std::string("T:") + pText;
                }
                catch (...)
                {
                    return "X";
                }
            };
            for (const DwgKind& k : dwgKinds)
            {
                std::uint64_t first = 0, second = 0;
                WzUInt8Array bytes;
                const std::string r = attempt([&] {
                    bytes = dwgBytes(p.get(), k, db);
                    // Kept outside the lambda and set before the read, so the line still has the
                    // first digest when reading back fails. When writing fails it stays 0 and r
                    // says why.
                    first = digestOf(bytes);
                    return readDwgBytes(p.get(), k, bytes, db);
                });
                const std::string w = attempt([&] {
                    second = digestOf(dwgBytes(p.get(), k, db));
                    return eOk;
                });
                out << head << k.name << " " << first << " " << r << " " << second << " " << w << "\n";
            }
            {
                std::uint64_t first = 0, second = 0;
                const std::string r = attempt([&] { return copyThrough(p.get(), db, first); });
                // The second pass is there for its digest, which covers what the object files
                // after the first read. Its own result is dropped.
                attempt([&] { return copyThrough(p.get(), db, second); });
                out << head << "copy " << first << " " << r << " " << second << "\n";
            }
            for (const int version : dxfVersions)
            {
                std::uint64_t first = 0, second = 0;
                const std::string r = attempt([&] {
                    const std::string text = CurveTest::writtenDxfText(p.get(), version, true, db);
                    first = digestOf(text);
                    return CurveTest::readDxfText(p.get(), text, version, db);
                });
                attempt([&] {
                    second = digestOf(CurveTest::writtenDxfText(p.get(), version, true, db));
                    return eOk;
                });
                // Ends with the state as well as the second DXF digest: the copy filer can show a
                // member that DXF reading changed but DXF writing leaves out.
                out << head << "dxf" << version << " " << first << " " << r << " " << second << " " << state()
                    << "\n";
            }
            // The group and bag filers, with and without default values, at
            // 2018, R14 and R12.
            for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::BagFiler})
                for (const bool defaults : {false, true})
                    for (const int version :
                         {int(WzDwgVersion::R2018), int(WzDwgVersion::AC1014), int(WzDwgVersion::AC1009)})
                    {
                        std::string text;
                        const std::string r = attempt([&] {
                            WzDxfGroupFiler f;
                            f.setDatabase(db);
                            f.setKind(kind);
                            f.setFileVersion(version);
                            f.setWantsDefaultValues(defaults);
                            if (version <= 16)
                                p->writeDxfFieldsR12(&f);
                            else
                                p->writeDxfFields(&f);
                            // Runs after the whole write has succeeded, so a write that throws
                            // leaves the text empty and the error in r.
                            for (const WzResBufPtr& g : f.groups()) text += groupText(*g);
                            return eOk;
                        });
                        out << head << "groups" << int(kind) << defaults << version << " " << digestOf(text) << " "
                            << r << "\n";
                    }
            {
                std::uint64_t first = 0, second = 0;
                const int version = int(WzDwgVersion::R2018);
                const std::string r = attempt([&] {
                    const std::string text = binaryDxf(p.get(), version, db);
                    first = digestOf(text);
                    return CurveTest::readDxfText<WzDbBinaryDxfFilerImpl>(p.get(), text, version, db);
                });
                attempt([&] {
                    second = digestOf(binaryDxf(p.get(), version, db));
                    return eOk;
                });
                out << head << "dxfb " << first << " " << r << " " << second << "\n";
            }
            // The round trips above may have changed the object. The altered records must start
            // from its first state, or their lines would depend on all the kinds before them.
            restore();
            if (hostile.empty() || (hostile != ",all," && hostile.find("," + cls + ",") == std::string::npos))
                continue;
            // DWG records cut at every byte length.
            const DwgKind& file = dwgKinds[2];
            const WzUInt8Array full = dwgBytes(p.get(), file, db);
            // n is the number of bytes kept, from none to one short of the whole: a 3-byte record
            // is read with 0, 1 and 2 bytes.
            for (std::uint32_t n = 0; n < full.length(); ++n)
            {
                WzUInt8Array cut;
                for (std::uint32_t i = 0; i < n; ++i) cut.append(full[i]);
                const std::string r = attempt([&] { return readDwgBytes(p.get(), file, cut, db); });
                // The state has to be taken before restore, because it shows what the failed read
                // left behind. Restoring after each cut keeps one case from affecting the next.
                out << head << "cut" << n << " " << r << " " << state() << "\n";
                restore();
            }
            // DXF groups cut, repeated, reversed and counts changed, at 2018
            // and R12.
            for (const int version : {int(WzDwgVersion::R2018), int(WzDwgVersion::AC1009)})
            {
                const auto groups = groupsOf(CurveTest::writtenDxfText(p.get(), version, true, db));
                // The cases are all built from one writing of the restored object before any is
                // read, so each differs from the same text. For 10 groups of which 2 have count
                // codes there are 10 cuts, 10 repeats, 10 changed counts and 1 reversal, 31 in all
                // for a version.
                std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> cases;
                for (std::size_t n = 0; n < groups.size(); ++n)
                    cases.emplace_back("dxfcut" + std::to_string(n),
                                       decltype(groups)(groups.begin(), groups.begin() + std::ptrdiff_t(n)));
                for (std::size_t i = 0; i < groups.size(); ++i)
                {
                    auto twice = groups;
                    // The copy goes in front of the original, so the two stand next to each other
                    // and the groups around them keep their order.
                    twice.insert(twice.begin() + std::ptrdiff_t(i), groups[i]);
                    cases.emplace_back("dxftwice" + std::to_string(i), twice);
                    // atoi skips leading blanks, so a padded code such as " 70" still gives 70.
                    const int code = std::atoi(groups[i].first.c_str());
                    if (!isCountCode(code)) continue;
                    // Zero, a negative, two small values and one far above what most records hold.
                    // One group is changed at a time, so the count disagrees with the items that
                    // follow while the rest of the record stays as written.
                    for (const char* value : {"0", "-1", "1", "2", "100000"})
                    {
                        auto changed = groups;
                        changed[i].second = value;
                        cases.emplace_back("dxfcount" + std::to_string(i) + "=" + value, changed);
                    }
                }
                // Whole groups are reversed and each code keeps its value, so the reader meets
                // valid groups in an order it did not write.
                cases.emplace_back("dxfreversed", decltype(groups)(groups.rbegin(), groups.rend()));
                for (const auto& hostileCase : cases)
                {
                    const std::string r = attempt(
                        [&] { return CurveTest::readDxfText(p.get(), textOf(hostileCase.second), version, db); });
                    out << head << hostileCase.first << "@" << version << " " << r << " " << state() << "\n";
                    restore();
                }
            }
        }
    }
}
} // namespace filing_digest_test
