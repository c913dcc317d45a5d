// What a load leaves of the visual styles and the xrecords of every shared
// drawing that holds visual styles, against a record taken with the load
// that built a chain of each round-trip xrecord: every style's 58 values
// (doubles by their bits) and operations, whether a style keeps its
// round-trip xrecord, and every xrecord's status and items. The styles and
// the xrecords are hashed apart, so that a mismatch says which of them
// changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbVisualStyle.h"
#include "gi/WzGiVariant.h"
#include "gi/WzGiVisualStyle.h"
#include "runtime/values/WzResBuf.h"

namespace visual_style_load_record_test
{
std::string vslrText(const WzString& s)
{
    std::ostringstream out;
    for (int i = 0; i < s.getLength(); ++i)
    {
        const char16_t c = s.charAt(i);
        if (c >= 32 && c < 127 && c != '\\')
            out << char(c);
        else
            out << "\\u" << std::hex << unsigned(c) << std::dec << ';';
    }
    return out.str();
}

// Hex of the raw bits, so two doubles give the same text only when every bit agrees. 1.0 gives
// 3ff0000000000000, and 0.0 gives 0 where -0.0 gives 8000000000000000, a difference that == would
// hide. No rounding by a decimal format can cover up a small change.
std::string vslrBits(double d)
{
    // Copying the bytes is the defined way to see a double as an integer; reading it through a
    // cast pointer would break the aliasing rules.
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
}

// One item by its kind, every bit of the value.
std::string vslrItem(const WzResBuf& b)
{
    std::ostringstream out;
    // The group code is written first, so two items with equal values under different codes still
    // give different text.
    const int code = b.typeCode();
    out << code << '=';
    // The kind found for the group code picks the accessor, so each value is read through the
    // accessor for its kind. A kind without a case of its own ends in the default and is read as a
    // handle.
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2:
    case 11:
    case 12: out << vslrText(b.stringValue()); break;
    case 3: out << b.boolValue(); break;
    // Without the cast an 8-bit value could be streamed as a character instead of a number.
    case 4: out << int(b.int8Value()); break;
    case 5: out << b.int16Value(); break;
    case 6: out << b.int32Value(); break;
    case 18: out << b.int64Value(); break;
    case 7:
    case 8: out << vslrBits(b.doubleValue()); break;
    case 9:
    {
        // Filled by point3dValue through references; the three parts are joined by commas, which
        // can't occur in the hex.
        double x, y, z;
        b.point3dValue(x, y, z);
        out << vslrBits(x) << ',' << vslrBits(y) << ',' << vslrBits(z);
        break;
    }
    case 10:
    {
        // Each byte is written in hex with a dot after it, since the digits aren't padded: 1 and
        // 17 give "1.11." while 17 and 1 give "11.1.". Without the dots both would read 111. An
        // empty chunk leaves just the code and the equals sign.
        const WzArray<std::uint8_t>& bytes = b.binaryChunkValue();
        out << std::hex;
        for (std::uint32_t i = 0; i < bytes.length(); ++i) out << unsigned(bytes[i]) << '.';
        break;
    }
    default: out << std::hex << b.handleValue(); break;
    }
    return out.str();
}

// Writes the description, type and internal flag, then for each property its index, variant type,
// value and operation, as in " | 5:TYPE:VALUE/OP". The style's name and handle aren't part of this
// text; vslrRecord puts them in front. Any change to the layout changes every styles hash in the
// table.
std::string vslrStyle(const WzDbVisualStyle& style)
{
    std::ostringstream out;
    out << vslrText(style.description()) << " type " << style.type() << " internal " << style.isInternalUseOnly();
    for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
    {
        // Preset before the call, so an operation that propertyValue didn't fill in would show up
        // as -7 in the record.
        std::int32_t op = -7;
        const WzGiVariantPtr v = style.propertyValue(i, &op);
        // The variant type goes in beside the value because values of different types can print
        // alike: a true boolean and the integer 1 both give 1.
        out << " | " << i << ':' << int(v->type()) << ':';
        switch (v->type())
        {
        case WzGiVariant::kBoolean: out << v->asBool(); break;
        case WzGiVariant::kInt: out << v->asInt(); break;
        case WzGiVariant::kDouble: out << vslrBits(v->asDouble()); break;
        // The stream must go back to decimal here, or the operation and the indexes after it would
        // come out in hex, with 10 written as a.
        case WzGiVariant::kColor: out << std::hex << v->asColor().color() << std::dec; break;
        case WzGiVariant::kString: out << vslrText(v->asString()); break;
        // A type without a case is recorded by its number and a question mark, so a change of its
        // value alone wouldn't alter the hash.
        default: out << '?'; break;
        }
        out << '/' << op;
    }
    return out.str();
}

// Takes in the bytes one by one, xor first and then multiply, with the product wrapping at 64
// bits. The result depends on byte order as well as content, and empty text gives the start value.
// The start value and the multiplier are tied to the table: changing either one makes every
// recorded hash wrong.
std::uint64_t vslrHash(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    // The unsigned type limits each xor to the low eight bits, whether or not plain char is signed
    // on the platform.
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The drawing's record: its visual styles by dictionary order, and every
// xrecord by handle.
struct VslrRecord
{
    // One line per dictionary entry, each beginning with "style "; empty when the drawing has no
    // such dictionary. The test searches for that word to decide whether the drawing counts.
    std::string styles;
    // One line per xrecord, in ascending handle order, with its owner, merge style, form, status
    // and items.
    std::string xrecords;
};

// Fills both texts through one stream, first from the visual style dictionary and then from a walk
// over the handles. It must be called within a running test, because it also checks that each
// xrecord's two ways of giving its status agree.
VslrRecord vslrRecord(WzDbDatabase* pDb)
{
    VslrRecord record;
    std::ostringstream out;
    // Without a dictionary the styles text stays empty, but the xrecords are still collected.
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
    if (pDict)
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().open();
            // The handle is part of the line, so a style that keeps all its values but is made
            // under another handle still changes the styles hash.
            out << "style " << vslrText(it->name()) << ' ' << std::hex << it->objectId().handleRef().value()
                << std::dec;
            const WzDbVisualStylePtr pStyle = tryCast<WzDbVisualStyle>(pObject.get());
            // An entry of another class leaves its name, its handle and "other", so an entry that
            // stops loading as a visual style changes the record instead of dropping out of it.
            if (!pStyle)
            {
                out << " other\n";
                continue;
            }
            out << ' ' << vslrStyle(*pStyle);
            const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pStyle->extensionDictionary().open().get());
            // Written as 1 or 0; a style without an extension dictionary gives 0.
            out << " roundtrip " << (pExt && pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"))) << '\n';
        }
    record.styles = out.str();
    // Empties the stream after its text was taken, otherwise the xrecords text would begin with
    // all the styles and a changed style would change both hashes.
    out.str(std::string());
    // Read once before the walk and used as an exclusive end: with a seed of 0x200 the last handle
    // tried is 0x1ff.
    const std::uint64_t last = pDb->handleSeed().value();
    // Counting through the handles gives the same order however the database stores its objects.
    // The count starts at 1 because 0 is the null handle. Gaps cost one lookup each, so the time
    // grows with the seed and not with the number of objects.
    for (std::uint64_t h = 1; h < last; ++h)
    {
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(h), false);
        // Handles in a gap and erased objects leave no line, so an xrecord that becomes erased
        // shows as a missing line.
        if (id.isNull() || id.isErased()) continue;
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        // A borrowed pointer into pObject, good only for this pass of the loop. Objects of other
        // classes, and a null pointer, give null and are passed over.
        const auto* pXrec = dynamic_cast<const WzDbXrecord*>(pObject.get());
        if (!pXrec) continue;
        // Starts as eOk, so the record shows another status only where dataChain sets one.
        WzResult status = eOk;
        const WzResBufPtr pChain = pXrec->dataChain(&status);
        out << "xrecord " << std::hex << h << " owner " << pXrec->ownerId().handleRef().value() << std::dec
            << " style " << pXrec->mergeStyle() << " classic " << pXrec->isClassicForm() << " status " << status;
        // Asks for the status without the chain and compares it with the one that came with the
        // chain. A mismatch fails the test but doesn't stop it, and the handle in the message
        // tells which xrecord it was.
        EXPECT_EQ(pXrec->dataStatus(), status) << std::hex << h;
        // pChain has to stay in scope during this walk, which goes by raw pointers. With an empty
        // chain the line ends after the status.
        for (const WzResBuf* p = pChain.get(); p; p = p->next().get()) out << ' ' << vslrItem(*p);
        out << '\n';
    }
    record.xrecords = out.str();
    return record;
}

// One line of the table. The path has to be spelled just as drawingsWithStyles gives it, since the
// test looks it up as text: a drawing directly in the folder is "example_2000.dwg", without a
// leading "./".
struct RecordedLoad
{
    const char* path;  // under the drawings folder
    std::uint64_t styles;    // vslrHash of the record's styles
    std::uint64_t xrecords;  // and of its xrecords
};

// Taken with the chain-building load.
const RecordedLoad kRecordedLoads[] = {
    {"2000/Arc.dwg", 0x38e6a308c4d02fe7ull, 0xc2b8444308570078ull},
    {"2000/Cone.dwg", 0xa915361347946396ull, 0x0d610e3d96f77189ull},
    {"2000/Constraints.dwg", 0xa915361347946396ull, 0x3192dc61562caf4cull},
    {"2000/Constraints.dxf", 0x8f003a09227f105full, 0x8c240299ceb669d6ull},
    {"2000/ConstructionLine.dwg", 0xaa537aa965158a85ull, 0x4f54d39f04aeadfcull},
    {"2000/Donut.dwg", 0x38e6a308c4d02fe7ull, 0x7814aba5178befecull},
    {"2000/Ellipse.dwg", 0x38e6a308c4d02fe7ull, 0x2b7d66745b0adb5full},
    {"2000/Helix.dwg", 0x38e6a308c4d02fe7ull, 0xaed8d93f7aff5eb7ull},
    {"2000/Leader.dwg", 0xa915361347946396ull, 0x2e69cb7db9f640d0ull},
    {"2000/Leader.dxf", 0x8f003a09227f105full, 0x6669c0e6c184c64eull},
    {"2000/Line.dwg", 0x38e6a308c4d02fe7ull, 0xf033f9a711ddb9a5ull},
    {"2000/Multiline.dwg", 0x38e6a308c4d02fe7ull, 0x47fabae1f4c0e19eull},
    {"2000/Point.dwg", 0x38e6a308c4d02fe7ull, 0xb8c269457d3d1ba5ull},
    {"2000/PolyLine2D.dwg", 0xd29a20d1935c6122ull, 0x22a7784564559b24ull},
    {"2000/PolyLine2D.dxf", 0xd29a20d1935c6122ull, 0xddfd8f86d2050e01ull},
    {"2000/PolyLine3D.dwg", 0x38e6a308c4d02fe7ull, 0x76f74efd58facec7ull},
    {"2000/PolyLine3D.dxf", 0x38e6a308c4d02fe7ull, 0xa3265fd6f9ed24abull},
    {"2000/Polygon.dwg", 0x38e6a308c4d02fe7ull, 0xaed8d93f7aff5eb7ull},
    {"2000/Polyline.dwg", 0x38e6a308c4d02fe7ull, 0x2aceaa63156b109full},
    {"2000/RAY.dwg", 0x38e6a308c4d02fe7ull, 0x983f66dfd90896c0ull},
    {"2000/Spline.dwg", 0x38e6a308c4d02fe7ull, 0xaed8d93f7aff5eb7ull},
    {"2000/TS1.dwg", 0xb528f08245a4f677ull, 0xed6c95c0c3a6418cull},
    {"2000/TS1.dxf", 0xe0983ed0e2fcc1bcull, 0x0b629bdf0445f0a2ull},
    {"2000/Text.dwg", 0x38e6a308c4d02fe7ull, 0xfe11a943644d415aull},
    {"2000/circle.dwg", 0x38e6a308c4d02fe7ull, 0x47fabae1f4c0e19eull},
    {"2000/entities-2d.dwg", 0x23561ff964c8f17eull, 0x14650fb0739d0383ull},
    {"2000/entities-2d.dxf", 0x3e0d93937615633aull, 0x14650fb0739d0383ull},
    {"2000/entities-3d.dwg", 0x3e0d93937615633aull, 0x14650fb0739d0383ull},
    {"2000/entities-3d.dxf", 0x8ce6e3108307b046ull, 0x14650fb0739d0383ull},
    {"2004/Arc.dwg", 0x38e6a308c4d02fe7ull, 0x0e5655ee89dd2d73ull},
    {"2004/Constraints.dwg", 0x2ca0690f7dc2bdacull, 0x618ee65780a483d4ull},
    {"2004/Constraints.dxf", 0x4c2797a3bcee9ec9ull, 0xe28e9969c9060288ull},
    {"2004/ConstructionLine.dwg", 0xaa537aa965158a85ull, 0x5d053bb61ad028a0ull},
    {"2004/Donut.dwg", 0x38e6a308c4d02fe7ull, 0x56f397afe49854d8ull},
    {"2004/Ellipse.dwg", 0x38e6a308c4d02fe7ull, 0x76f74efd58facec7ull},
    {"2004/HatchG.dwg", 0x2ca0690f7dc2bdacull, 0x2da508f61c7cb2a0ull},
    {"2004/Helix.dwg", 0x38e6a308c4d02fe7ull, 0x2b7d66745b0adb5full},
    {"2004/Leader.dwg", 0x2ca0690f7dc2bdacull, 0xde8fbc5b633dae7dull},
    {"2004/Leader.dxf", 0x4c2797a3bcee9ec9ull, 0x8214923b4ade7969ull},
    {"2004/Line.dwg", 0x38e6a308c4d02fe7ull, 0xad0f10fc0d02741full},
    {"2004/Multiline.dwg", 0x38e6a308c4d02fe7ull, 0x03c9ad83730457d2ull},
    {"2004/Point.dwg", 0x38e6a308c4d02fe7ull, 0xa6b93deef4f697f3ull},
    {"2004/PolyLine3D.dwg", 0x38e6a308c4d02fe7ull, 0x90d881c118d2cb8bull},
    {"2004/Polygon.dwg", 0x38e6a308c4d02fe7ull, 0x2b7d66745b0adb5full},
    {"2004/Polyline.dwg", 0x38e6a308c4d02fe7ull, 0xab7226597f22ab37ull},
    {"2004/RAY.dwg", 0x38e6a308c4d02fe7ull, 0xc2b8444308570078ull},
    {"2004/Spline.dwg", 0x38e6a308c4d02fe7ull, 0x2b7d66745b0adb5full},
    {"2004/Surface.dwg", 0x356b5baee820fe2aull, 0x176acecf908bef77ull},
    {"2004/Surface.dxf", 0x356b5baee820fe2aull, 0x9c65b18a5b4da918ull},
    {"2004/Text.dwg", 0x38e6a308c4d02fe7ull, 0x47fabae1f4c0e19eull},
    {"2004/Underlay.dwg", 0x356b5baee820fe2aull, 0x6249500d8c3606f2ull},
    {"2004/Underlay.dxf", 0x356b5baee820fe2aull, 0x30b7415c894313ceull},
    {"2004/circle.dwg", 0x38e6a308c4d02fe7ull, 0x03c9ad83730457d2ull},
    {"2004/material.dwg", 0xcfffb32e1af19569ull, 0xaa01f001d363be48ull},
    {"2004/material.dxf", 0xc3ea8b520d09fe0dull, 0xb45f2c46edd8e626ull},
    {"2007/ATMOS-DC22S.dwg", 0x66a90daf651bbae2ull, 0x7b3f13709f1f63c3ull},
    {"2007/Arc.dwg", 0x38e6a308c4d02fe7ull, 0x5603a12c983fb820ull},
    {"2007/Arc.dxf", 0xa915361347946396ull, 0x6a871a89166b0b18ull},
    {"2007/Constraints.dwg", 0x2ca0690f7dc2bdacull, 0x25e847ef639578d0ull},
    {"2007/Constraints.dxf", 0x4c2797a3bcee9ec9ull, 0xa9882e47818be12cull},
    {"2007/ConstructionLine.dwg", 0xaa537aa965158a85ull, 0x45e7182884809e0full},
    {"2007/ConstructionLine.dxf", 0x1286eb344b0fa34cull, 0xead91cd41de5a611ull},
    {"2007/Donut.dwg", 0x38e6a308c4d02fe7ull, 0x987df05e6d1303f7ull},
    {"2007/Donut.dxf", 0xa915361347946396ull, 0x34d2fe5109541038ull},
    {"2007/Ellipse.dwg", 0x38e6a308c4d02fe7ull, 0x8ba7f25a8f9e5b28ull},
    {"2007/Ellipse.dxf", 0xa915361347946396ull, 0x0fe1bf8fcb2ba40cull},
    {"2007/Helix.dwg", 0x38e6a308c4d02fe7ull, 0xbd0a330a936e373cull},
    {"2007/Helix.dxf", 0xa915361347946396ull, 0x4a9112faf498d3b7ull},
    {"2007/Leader.dwg", 0x2ca0690f7dc2bdacull, 0x36ac67da7ebf5a99ull},
    {"2007/Leader.dxf", 0x4c2797a3bcee9ec9ull, 0x4cdf806782cde4e2ull},
    {"2007/Line.dwg", 0x38e6a308c4d02fe7ull, 0xc3d8be4a099483f8ull},
    {"2007/Line.dxf", 0xa915361347946396ull, 0x9c9bbb271f39e5f1ull},
    {"2007/Multiline.dwg", 0x38e6a308c4d02fe7ull, 0x28ec3c2315034e01ull},
    {"2007/Point.dwg", 0x38e6a308c4d02fe7ull, 0xef8b73e6478472f8ull},
    {"2007/PolyLine3D.dwg", 0x38e6a308c4d02fe7ull, 0x221718a4579476b4ull},
    {"2007/Polygon.dwg", 0x38e6a308c4d02fe7ull, 0xbd0a330a936e373cull},
    {"2007/Polygon.dxf", 0xa915361347946396ull, 0x4a9112faf498d3b7ull},
    {"2007/Polyline.dwg", 0x38e6a308c4d02fe7ull, 0x0c483f1dfd51c10cull},
    {"2007/Polyline.dxf", 0xa915361347946396ull, 0x7120305a30a34c79ull},
    {"2007/RAY.dwg", 0x38e6a308c4d02fe7ull, 0x4cc6985d4d55d8ebull},
    {"2007/RAY.dxf", 0xa915361347946396ull, 0x1fd446e917488efcull},
    {"2007/Spline.dwg", 0x38e6a308c4d02fe7ull, 0xbd0a330a936e373cull},
    {"2007/Text.dwg", 0x38e6a308c4d02fe7ull, 0xdd7d397505cffed5ull},
    {"2007/Text.dxf", 0xa915361347946396ull, 0x44b1d2dd6f42a6aeull},
    {"2007/circle.dwg", 0x38e6a308c4d02fe7ull, 0x28ec3c2315034e01ull},
    {"2007/circle.dxf", 0xa915361347946396ull, 0xb4c84e833f150518ull},
    {"2010/Arc.dwg", 0xaf7fc4d6a3116d65ull, 0x4f1578ad7021bd34ull},
    {"2010/Constraints.dwg", 0x1c7345884562cfcdull, 0x0566d7dc529bd2d1ull},
    {"2010/Constraints.dxf", 0x1c7345884562cfcdull, 0x55bdb9de4ab0cca9ull},
    {"2010/ConstructionLine.dwg", 0x3d0415d3e044fb1full, 0x15d2dfd59e48d04aull},
    {"2010/Donut.dwg", 0xaf7fc4d6a3116d65ull, 0xfb6aa8621fa42e5full},
    {"2010/Ellipse.dwg", 0xaf7fc4d6a3116d65ull, 0x744b8087b0280881ull},
    {"2010/Helix.dwg", 0xaf7fc4d6a3116d65ull, 0x221718a4579476b4ull},
    {"2010/Leader.dwg", 0x330550baf62e03c0ull, 0x2267b3bc531bccc3ull},
    {"2010/Leader.dxf", 0x1c7345884562cfcdull, 0xb89b976bcce6baebull},
    {"2010/Line.dwg", 0xaf7fc4d6a3116d65ull, 0x89c0fa0c5371b43cull},
    {"2010/Multiline.dwg", 0xaf7fc4d6a3116d65ull, 0x581f9b0c82407f55ull},
    {"2010/Point.dwg", 0xaf7fc4d6a3116d65ull, 0xc3d8be4a099483f8ull},
    {"2010/PolyLine3D.dwg", 0xaf7fc4d6a3116d65ull, 0x8e97874fff51a1adull},
    {"2010/Polygon.dwg", 0xaf7fc4d6a3116d65ull, 0x221718a4579476b4ull},
    {"2010/Polyline.dwg", 0xaf7fc4d6a3116d65ull, 0xc8d97193306a4530ull},
    {"2010/RAY.dwg", 0xaf7fc4d6a3116d65ull, 0xd36b9949fd00aefaull},
    {"2010/Spline.dwg", 0xaf7fc4d6a3116d65ull, 0x221718a4579476b4ull},
    {"2010/Text.dwg", 0xaf7fc4d6a3116d65ull, 0x28ec3c2315034e01ull},
    {"2010/circle.dwg", 0xaf7fc4d6a3116d65ull, 0x581f9b0c82407f55ull},
    // Reading its view style variables makes a default view style its
    // dictionary lacks, so the styles made after it take other handles.
    {"2010/gh209_1.dwg", 0xd244996284fb72f9ull, 0x48420bfc6b1434f9ull},
    {"2010/gh209_1.dxf", 0x92aaed32ad9f206aull, 0x673c13f53f93ad72ull},
    {"2013/Arc.dwg", 0xaf7fc4d6a3116d65ull, 0x82dd398d83d28242ull},
    {"2013/Constraints.dwg", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2013/Constraints.dxf", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2013/ConstructionLine.dwg", 0x3d0415d3e044fb1full, 0x548451362026f618ull},
    {"2013/Donut.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Ellipse.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Helix.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Leader.dwg", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2013/Leader.dxf", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2013/Line.dwg", 0xaf7fc4d6a3116d65ull, 0xd5c57fc97a5e3ce9ull},
    {"2013/Multiline.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Point.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/PolyLine3D.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Polygon.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Polyline.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/RAY.dwg", 0xaf7fc4d6a3116d65ull, 0x0d4e5291e5c83a9dull},
    {"2013/Spline.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/Text.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/circle.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2013/gh109_1.dwg", 0x7aedd16b0fb44a17ull, 0x125c9cf60501b9c8ull},
    {"2013/gh109_1.dxf", 0xb18feed6661fab72ull, 0xf75e7a6832a47185ull},
    {"2013/gh44-error.dwg", 0xc9a3b9725787efe1ull, 0xfffb548e2dc0824eull},
    {"2018/Arc.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Constraints.dwg", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2018/Constraints.dxf", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2018/ConstructionLine.dwg", 0x3d0415d3e044fb1full, 0x548451362026f618ull},
    {"2018/Donut.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Dynblocks.dwg", 0x642a27467c942beaull, 0xd79ce6890ca2fd4eull},
    {"2018/Ellipse.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Helix.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Leader.dwg", 0x1c7345884562cfcdull, 0x93c79ca49be92f8eull},
    {"2018/Leader.dxf", 0x1c7345884562cfcdull, 0x7cac00abfc7b3004ull},
    {"2018/Line.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/LiveSection1.dwg", 0xd5b30a72980e408bull, 0x073e0de641ed0a47ull},
    {"2018/LiveSection1.dxf", 0xd5b30a72980e408bull, 0x073e0de641ed0a47ull},
    {"2018/Multiline.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Point.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/PolyLine3D.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Polygon.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Polyline.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/RAY.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/Spline.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/TS1.dxf", 0xa915868d295d1a1dull, 0x387d7580ce970980ull},
    {"2018/Text.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"2018/circle.dwg", 0xaf7fc4d6a3116d65ull, 0x882c76a30bc111efull},
    {"example_2000.dwg", 0x0acc8fb7baf5a458ull, 0xb4f70e3706f9f211ull},
    {"example_2000.dxf", 0x0acc8fb7baf5a458ull, 0xe46ffb67ada77fe6ull},
    {"example_2000.dxfb", 0x08c63e850ff2bed4ull, 0xe19f8999e9534cb5ull},
    {"example_2004.dwg", 0xac00c2670987b3aeull, 0x0680266ebc16ff68ull},
    {"example_2004.dxf", 0xc32df45315f02b43ull, 0xd4079e2f1e79e06eull},
    {"example_2007.dwg", 0xac00c2670987b3aeull, 0x13885a2c51b3d4adull},
    {"example_2007.dxf", 0xc32df45315f02b43ull, 0xd191fa5f1333a266ull},
    {"example_2010.dwg", 0x08fd876e7daf90b3ull, 0x65fb26ba2291016bull},
    {"example_2010.dxf", 0x08fd876e7daf90b3ull, 0x42bca2278b668a58ull},
    {"example_2013.dwg", 0x08fd876e7daf90b3ull, 0x0966717ee35589cfull},
    {"example_2013.dxf", 0x08fd876e7daf90b3ull, 0xc3a7f77400f01c3eull},
    {"example_2018.dwg", 0x8b5d610ff95e7f1aull, 0x74363b508e3d7b91ull},
    {"example_2018.dxf", 0x08fd876e7daf90b3ull, 0x74363b508e3d7b91ull},
    {"example_2018.dxfb", 0x08fd876e7daf90b3ull, 0xa9bd252552eb3fc0ull},
    {"sample_2000.dwg", 0x0f8942151c875162ull, 0xfbc1426d509ecb0dull},
    {"sample_2000.dxf", 0x7eebd5bf3c203385ull, 0x30b069298df90295ull},
    {"sample_2004.dxf", 0xfd79189a247f750full, 0xa00d7bc3b0890828ull},
    {"sample_2007.dxf", 0xfd79189a247f750full, 0xb478f1afb0e1e087ull},
    {"sample_2010.dxf", 0xbf2edc17e5fd624bull, 0xccd60f4b415c4041ull},
    {"sample_2013.dxf", 0xbf2edc17e5fd624bull, 0xcc7b63901d8ec87aull},
    {"sample_2018.dwg", 0xbf2edc17e5fd624bull, 0x30b069298df90295ull},
    {"sample_2018.dxf", 0xbf2edc17e5fd624bull, 0x30b069298df90295ull},
};

class VisualStyleLoadRecordTest : public DwgLoadFixture
{
protected:
    // Every drawing of 2007 on, and the older saves that hold visual styles
    // all the same (a 2000 DXF keeps them with their round-trip data).
    static std::vector<std::string> drawingsWithStyles()
    {
        namespace fs = std::filesystem;
        std::vector<std::string> out;
        const fs::path root = fs::path(testdata()) / "drawings";
        // The "." stands for the drawings folder itself. The iterator doesn't go down into
        // subfolders, so the release folders aren't read twice. Each folder named here must exist,
        // because this form of directory_iterator throws when it can't open one.
        for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018", "."})
            for (const auto& e : fs::directory_iterator(root / dir))
            {
                const std::string ext = e.path().extension().string();
                // The comparison is exact, so an extension in capitals isn't taken. Subfolders met
                // under "." drop out here as well, having none of these extensions.
                if (ext != ".dwg" && ext != ".dxf" && ext != ".dxfb") continue;
                // Leaves out the R12, R13 and R14 examples by their file names, such as
                // example_r12.
                if (e.path().stem().string().find("_r1") != std::string::npos) continue;
                // Gives the key used in the table: root/./example_2000.dwg becomes
                // example_2000.dwg, and root/2000/Arc.dwg becomes 2000/Arc.dwg.
                out.push_back(fs::relative(e.path(), root).lexically_normal().string());
            }
        // The file system lists a folder in no fixed order. Sorting makes the runs repeatable,
        // including which failing drawing gets to show its text.
        std::sort(out.begin(), out.end());
        return out;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(VisualStyleLoadRecordTest);

// A drawing whose record differs has it written to a file of its own, in the
// folder WZ_VSLR_RECORDS names (else the test's temporary folder); with that
// variable set every drawing's record is written. To see what changed, run
// the test with the variable on the commit before the change and after it,
// and compare the two folders.
TEST_F(VisualStyleLoadRecordTest, StylesAndXrecordsAreWhatTheChainLoadLeft)
{
    namespace fs = std::filesystem;
    // Works as a checklist: an entry is taken out when its drawing is met, and whatever is left at
    // the end is reported.
    std::map<std::string, RecordedLoad> recorded;
    // If a path stood in the table twice, the later line would win without notice.
    for (const RecordedLoad& r : kRecordedLoads) recorded[r.path] = r;
    const char* const pRecords = std::getenv("WZ_VSLR_RECORDS");
    // An empty value falls back to the temporary folder, yet still has every record written, since
    // the write below looks only at whether the variable exists. Nothing here creates the folder,
    // so it must be there before the run.
    const fs::path records = pRecords && *pRecords ? fs::path(pRecords) : fs::path(::testing::TempDir());
    int styled = 0;
    bool shown = false;
    for (const std::string& name : drawingsWithStyles())
    {
        const WzDbDatabasePtr pDb = sharedRead((fs::path(testdata()) / "drawings" / name).string());
        // A drawing that can't be read ends the whole test here, so the drawings after it and the
        // leftover entries aren't checked in that run.
        ASSERT_TRUE(pDb) << name;
        const VslrRecord record = vslrRecord(pDb.get());
        // Skips a drawing without any style entry before its table line is crossed off. A recorded
        // drawing that loses all its entries is therefore reported by the loop at the end.
        if (record.styles.find("style ") == std::string::npos) continue;
        ++styled;
        const std::uint64_t styles = vslrHash(record.styles);
        const std::uint64_t xrecords = vslrHash(record.xrecords);
        const auto it = recorded.find(name);
        const bool known = it != recorded.end();
        // A drawing without a table line counts as differing in both parts. The test of known
        // comes first because the iterator may be read only when the entry was found.
        const bool stylesDiffer = !known || it->second.styles != styles;
        const bool xrecordsDiffer = !known || it->second.xrecords != xrecords;
        std::string file = name;
        // Makes one flat file name from the path: 2000/Arc.dwg gives vslr_2000_Arc_dwg.txt.
        // Replacing the dot but keeping the extension keeps the DWG and DXF records of one drawing
        // apart.
        std::replace_if(file.begin(), file.end(), [](char c) { return c == '/' || c == '\\' || c == '.'; }, '_');
        const fs::path path = records / ("vslr_" + file + ".txt");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the failure message names it.
        if (pRecords || stylesDiffer || xrecordsDiffer) std::ofstream(path) << record.styles << record.xrecords;
        // Must come after the two comparisons, which read through this iterator; erasing makes it
        // invalid. From here on only the flags are used.
        if (known) recorded.erase(it);
        if (!stylesDiffer && !xrecordsDiffer) continue;
        char line[512];
        // Written in the form of a table line, ready to paste. The hashes are padded to 16 digits,
        // as in 0x0d610e3d96f77189, and the casts match the format on platforms where the 64-bit
        // type is unsigned long.
        std::snprintf(line, sizeof line, "{\"%s\", 0x%016llxull, 0x%016llxull},", name.c_str(),
                      static_cast<unsigned long long>(styles), static_cast<unsigned long long>(xrecords));
        // The first drawing that differs shows the part that differs; the
        // others only say which part and where their record went.
        std::string text;
        // Only the parts that differ are added, and only once per run, because a record holds
        // every property of every style and would swamp the output if many drawings changed.
        if (!shown)
            text = '\n' + (stylesDiffer ? record.styles : std::string()) +
                   (xrecordsDiffer ? record.xrecords : std::string());
        shown = true;
        // The unknown case has to be asked first: both difference flags are set for it too, and it
        // would otherwise be called "styles and xrecords differ".
        const char* what = !known                          ? "not recorded"
                           : stylesDiffer && xrecordsDiffer ? "styles and xrecords differ"
                           : stylesDiffer                   ? "styles differ"
                                                            : "xrecords differ";
        // Doesn't stop the test, so one run lists every drawing that differs, each with its new
        // table line.
        ADD_FAILURE() << name << ": " << what << "\nits line for the table, if the change is meant: " << line
                      << "\nthe whole record: " << path.string() << text;
    }
    // What remains had no drawing with style entries under its name: the file is gone or renamed,
    // or its load left no entries.
    for (const auto& [name, r] : recorded) ADD_FAILURE() << "recorded but not loaded: " << name;
    // Counts the drawings with style entries whether or not they matched, so that a run which
    // found hardly any drawings can't pass.
    EXPECT_GE(styled, 40);
}
} // namespace visual_style_load_record_test
