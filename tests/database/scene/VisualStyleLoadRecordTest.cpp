// What a load leaves of the visual styles and the xrecords of every shared
// drawing that holds visual styles, against a record taken with the load
// that built a chain of each round-trip xrecord: every style's 58 values
// (doubles by their bits) and operations, whether a style keeps its
// round-trip xrecord, and every xrecord's status and items. A mismatch
// prints the drawing's record line and its text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/DwgLoadFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/scene/WzDbVisualStyle.h"
#include "graphics/gi/WzGiVariant.h"
#include "graphics/gi/WzGiVisualStyle.h"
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

std::string vslrBits(double d)
{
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
    const int code = b.typeCode();
    out << code << '=';
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2:
    case 11:
    case 12: out << vslrText(b.stringValue()); break;
    case 3: out << b.boolValue(); break;
    case 4: out << int(b.int8Value()); break;
    case 5: out << b.int16Value(); break;
    case 6: out << b.int32Value(); break;
    case 18: out << b.int64Value(); break;
    case 7:
    case 8: out << vslrBits(b.doubleValue()); break;
    case 9:
    {
        double x, y, z;
        b.point3dValue(x, y, z);
        out << vslrBits(x) << ',' << vslrBits(y) << ',' << vslrBits(z);
        break;
    }
    case 10:
    {
        const WzArray<std::uint8_t>& bytes = b.binaryChunkValue();
        out << std::hex;
        for (std::uint32_t i = 0; i < bytes.length(); ++i) out << unsigned(bytes[i]) << '.';
        break;
    }
    default: out << std::hex << b.handleValue(); break;
    }
    return out.str();
}

std::string vslrStyle(const WzDbVisualStyle& style)
{
    std::ostringstream out;
    out << vslrText(style.description()) << " type " << style.type() << " internal " << style.isInternalUseOnly();
    for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
    {
        std::int32_t op = -7;
        const WzGiVariantPtr v = style.propertyValue(i, &op);
        out << " | " << i << ':' << int(v->type()) << ':';
        switch (v->type())
        {
        case WzGiVariant::kBoolean: out << v->asBool(); break;
        case WzGiVariant::kInt: out << v->asInt(); break;
        case WzGiVariant::kDouble: out << vslrBits(v->asDouble()); break;
        case WzGiVariant::kColor: out << std::hex << v->asColor().color() << std::dec; break;
        case WzGiVariant::kString: out << vslrText(v->asString()); break;
        default: out << '?'; break;
        }
        out << '/' << op;
    }
    return out.str();
}

std::uint64_t vslrHash(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The drawing's record: its visual styles by dictionary order, then every
// xrecord by handle.
std::string vslrRecord(WzDbDatabase* pDb)
{
    std::ostringstream out;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->visualStyleDictionaryId(false).open().get());
    if (pDict)
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().open();
            out << "style " << vslrText(it->name()) << ' ' << std::hex << it->objectId().handleRef().value()
                << std::dec;
            const WzDbVisualStylePtr pStyle = tryCast<WzDbVisualStyle>(pObject.get());
            if (!pStyle)
            {
                out << " other\n";
                continue;
            }
            out << ' ' << vslrStyle(*pStyle);
            const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pStyle->extensionDictionary().open().get());
            out << " roundtrip " << (pExt && pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"))) << '\n';
        }
    const std::uint64_t last = pDb->handleSeed().value();
    for (std::uint64_t h = 1; h < last; ++h)
    {
        const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(h), false);
        if (id.isNull() || id.isErased()) continue;
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const auto* pXrec = dynamic_cast<const WzDbXrecord*>(pObject.get());
        if (!pXrec) continue;
        WzResult status = eOk;
        const WzResBufPtr pChain = pXrec->dataChain(&status);
        out << "xrecord " << std::hex << h << " owner " << pXrec->ownerId().handleRef().value() << std::dec
            << " style " << pXrec->mergeStyle() << " classic " << pXrec->isClassicForm() << " status " << status;
        EXPECT_EQ(pXrec->dataStatus(), status) << std::hex << h;
        for (const WzResBuf* p = pChain.get(); p; p = p->next().get()) out << ' ' << vslrItem(*p);
        out << '\n';
    }
    return out.str();
}

struct RecordedLoad
{
    const char* path;  // under the drawings folder
    std::uint64_t hash;
};

// Taken with the chain-building load.
const RecordedLoad kRecordedLoads[] = {
    {"2000/Arc.dwg", 0xf59e29392ece1294ull},
    {"2000/Cone.dwg", 0x996452240dc2ee20ull},
    {"2000/Constraints.dwg", 0x9b868ebd4bd7296eull},
    {"2000/Constraints.dxf", 0x39b051c52dc2c331ull},
    {"2000/ConstructionLine.dwg", 0xf977ec8ae5996932ull},
    {"2000/Donut.dwg", 0x84b5955a4a1f7128ull},
    {"2000/Ellipse.dwg", 0x276d3b0c71e90603ull},
    {"2000/Helix.dwg", 0x503457c1b1ff1f23ull},
    {"2000/Leader.dwg", 0xb11846db502ef59aull},
    {"2000/Leader.dxf", 0x6217dddf338c7dcdull},
    {"2000/Line.dwg", 0x19a3fe9965fccfc1ull},
    {"2000/Multiline.dwg", 0x91e6554cd19ea002ull},
    {"2000/Point.dwg", 0xf8706e91f4fcf259ull},
    {"2000/PolyLine2D.dwg", 0x6603e6a125fc3f6full},
    {"2000/PolyLine2D.dxf", 0xbbdb15759020c9e2ull},
    {"2000/PolyLine3D.dwg", 0xd89937143cd963bbull},
    {"2000/PolyLine3D.dxf", 0x82509195a2192f29ull},
    {"2000/Polygon.dwg", 0x503457c1b1ff1f23ull},
    {"2000/Polyline.dwg", 0x721350e932cd8ecbull},
    {"2000/RAY.dwg", 0x35ec61cfef2fc6ecull},
    {"2000/Spline.dwg", 0x503457c1b1ff1f23ull},
    {"2000/TS1.dwg", 0xaf5cc6d930d2f288ull},
    {"2000/TS1.dxf", 0x5ad4bf39d53ed1abull},
    {"2000/Text.dwg", 0xcf901f850ce2ed16ull},
    {"2000/circle.dwg", 0x91e6554cd19ea002ull},
    {"2000/entities-2d.dwg", 0x23561ff964c8f17eull},
    {"2000/entities-2d.dxf", 0x3e0d93937615633aull},
    {"2000/entities-3d.dwg", 0x3e0d93937615633aull},
    {"2000/entities-3d.dxf", 0x8ce6e3108307b046ull},
    {"2004/Arc.dwg", 0x0cf041502c87ea87ull},
    {"2004/Constraints.dwg", 0xa76bba7da8d3dd80ull},
    {"2004/Constraints.dxf", 0xd5d5a0d49258aa13ull},
    {"2004/ConstructionLine.dwg", 0xdc05a7816291eb32ull},
    {"2004/Donut.dwg", 0xf1cf78acbeb3bb6cull},
    {"2004/Ellipse.dwg", 0xd89937143cd963bbull},
    {"2004/HatchG.dwg", 0x95e0f0916822ac3cull},
    {"2004/Helix.dwg", 0x276d3b0c71e90603ull},
    {"2004/Leader.dwg", 0x05bf604575b59065ull},
    {"2004/Leader.dxf", 0x1201ca0cfd389db6ull},
    {"2004/Line.dwg", 0xeee0a821d09ed71bull},
    {"2004/Multiline.dwg", 0xab0d1a597225fc4eull},
    {"2004/Point.dwg", 0xfbbfecec1107db57ull},
    {"2004/PolyLine3D.dwg", 0x352f9899127ecbffull},
    {"2004/Polygon.dwg", 0x276d3b0c71e90603ull},
    {"2004/Polyline.dwg", 0x987f65dd78ab65cbull},
    {"2004/RAY.dwg", 0xf59e29392ece1294ull},
    {"2004/Spline.dwg", 0x276d3b0c71e90603ull},
    {"2004/Surface.dwg", 0xe0723c139586e168ull},
    {"2004/Surface.dxf", 0x8826cae44fe1a425ull},
    {"2004/Text.dwg", 0x91e6554cd19ea002ull},
    {"2004/Underlay.dwg", 0xa96d8d4e3c37134dull},
    {"2004/Underlay.dxf", 0x5b7e715e4f98a7a5ull},
    {"2004/circle.dwg", 0xab0d1a597225fc4eull},
    {"2004/material.dwg", 0xb4e4891b164f4b8cull},
    {"2004/material.dxf", 0x66758822ab6e40b8ull},
    {"2007/ATMOS-DC22S.dwg", 0xde860c689dcd7022ull},
    {"2007/Arc.dwg", 0x8872f38bad6b04b4ull},
    {"2007/Arc.dxf", 0x9ef22f2aafc77045ull},
    {"2007/Constraints.dwg", 0x7f32de26e9cea832ull},
    {"2007/Constraints.dxf", 0xdd0fc2196b30df89ull},
    {"2007/ConstructionLine.dwg", 0xea33d6160b406919ull},
    {"2007/ConstructionLine.dxf", 0xca68efccdc76c5a6ull},
    {"2007/Donut.dwg", 0x3da3c8e91177cdabull},
    {"2007/Donut.dxf", 0x7dcbde72c5fe3cacull},
    {"2007/Ellipse.dwg", 0x24bc672814e585bcull},
    {"2007/Ellipse.dxf", 0xa1f35eee7187a995ull},
    {"2007/Helix.dwg", 0xf0a348d178dc3af0ull},
    {"2007/Helix.dxf", 0x75b63c0b99b0775aull},
    {"2007/Leader.dwg", 0x532bb7330f4d0af7ull},
    {"2007/Leader.dxf", 0x81ba90cdad49cb0bull},
    {"2007/Line.dwg", 0x061c8ec120bb4184ull},
    {"2007/Line.dxf", 0xdadfaefcfd587bd4ull},
    {"2007/Multiline.dwg", 0x0b5531a875f1a72dull},
    {"2007/Point.dwg", 0x7fd6e22d4acab62cull},
    {"2007/PolyLine3D.dwg", 0x355cce601f7c88a8ull},
    {"2007/Polygon.dwg", 0xf0a348d178dc3af0ull},
    {"2007/Polygon.dxf", 0x75b63c0b99b0775aull},
    {"2007/Polyline.dwg", 0x2d89bd4d301cbdc0ull},
    {"2007/Polyline.dxf", 0x963035798fa710daull},
    {"2007/RAY.dwg", 0xf527ddb5ede62f97ull},
    {"2007/RAY.dxf", 0xfb12b8bdff69bd2dull},
    {"2007/Spline.dwg", 0xf0a348d178dc3af0ull},
    {"2007/Text.dwg", 0x683b5033986a2889ull},
    {"2007/Text.dxf", 0xe0a904f4e2f50461ull},
    {"2007/circle.dwg", 0x0b5531a875f1a72dull},
    {"2007/circle.dxf", 0xa68327c3e89e268dull},
    {"2010/Arc.dwg", 0xba5e983db6253beaull},
    {"2010/Constraints.dwg", 0x3425e25af28be4fcull},
    {"2010/Constraints.dxf", 0x10c7aa9a7cf61dbcull},
    {"2010/ConstructionLine.dwg", 0x2b1906a493c9f926ull},
    {"2010/Donut.dwg", 0xf3aeb87bf12a6e65ull},
    {"2010/Ellipse.dwg", 0x784478df7b7b26b7ull},
    {"2010/Helix.dwg", 0xa212e0d221d1b742ull},
    {"2010/Leader.dwg", 0x3c48934d5f6bebfcull},
    {"2010/Leader.dxf", 0x94fab34a5a9850e5ull},
    {"2010/Line.dwg", 0x361bcb5a97b69146ull},
    {"2010/Multiline.dwg", 0x9e4d8d2af7828e87ull},
    {"2010/Point.dwg", 0x33f3b9c7804627a6ull},
    {"2010/PolyLine3D.dwg", 0xb6a71b6a5f918cd7ull},
    {"2010/Polygon.dwg", 0xa212e0d221d1b742ull},
    {"2010/Polyline.dwg", 0x8a70242619769b46ull},
    {"2010/RAY.dwg", 0x32cf60a95c5f2600ull},
    {"2010/Spline.dwg", 0xa212e0d221d1b742ull},
    {"2010/Text.dwg", 0x7d75a3782ba3ee0bull},
    {"2010/circle.dwg", 0x9e4d8d2af7828e87ull},
    {"2010/gh209_1.dwg", 0xaba30edd60d74c37ull},
    {"2010/gh209_1.dxf", 0x601f34399b1400d7ull},
    {"2013/Arc.dwg", 0x0e4bc345b2fab26cull},
    {"2013/Constraints.dwg", 0x6a9e84e6b0ec86d5ull},
    {"2013/Constraints.dxf", 0x50c02b7a3537b173ull},
    {"2013/ConstructionLine.dwg", 0x0c94cc0cbd80b0c4ull},
    {"2013/Donut.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Ellipse.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Helix.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Leader.dwg", 0x06889d4e51cd6aa9ull},
    {"2013/Leader.dxf", 0x84b44579655aa4ceull},
    {"2013/Line.dwg", 0x7cb52986e0e62d47ull},
    {"2013/Multiline.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Point.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/PolyLine3D.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Polygon.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Polyline.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/RAY.dwg", 0x4e16a0748bbceaafull},
    {"2013/Spline.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/Text.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/circle.dwg", 0x7587b1e1bf6271f5ull},
    {"2013/gh109_1.dwg", 0xe5406bdb46d56312ull},
    {"2013/gh109_1.dxf", 0x18a485264decb8aaull},
    {"2013/gh44-error.dwg", 0x6fdc6320df0a7475ull},
    {"2018/Arc.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Constraints.dwg", 0x748900f3c9ff364cull},
    {"2018/Constraints.dxf", 0x748900f3c9ff364cull},
    {"2018/ConstructionLine.dwg", 0x0c94cc0cbd80b0c4ull},
    {"2018/Donut.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Dynblocks.dwg", 0x12d94200fd326cedull},
    {"2018/Ellipse.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Helix.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Leader.dwg", 0x748900f3c9ff364cull},
    {"2018/Leader.dxf", 0xdcdfa32b5eb9a9f2ull},
    {"2018/Line.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/LiveSection1.dwg", 0x812f044b40cd6c1full},
    {"2018/LiveSection1.dxf", 0x812f044b40cd6c1full},
    {"2018/Multiline.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Point.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/PolyLine3D.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Polygon.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Polyline.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/RAY.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/Spline.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/TS1.dxf", 0xc9fe7552f27d6f72ull},
    {"2018/Text.dwg", 0x7587b1e1bf6271f5ull},
    {"2018/circle.dwg", 0x7587b1e1bf6271f5ull},
    {"example_2000.dwg", 0x922b36de8193f4c3ull},
    {"example_2000.dxf", 0x1baab3055d281da5ull},
    {"example_2000.dxfb", 0x28b1390779aef3f2ull},
    {"example_2004.dwg", 0x534e3d1939805fceull},
    {"example_2004.dxf", 0x4ec2001f6b5816b0ull},
    {"example_2007.dwg", 0x92c57812841e93d4ull},
    {"example_2007.dxf", 0x6a8f47634c64368aull},
    {"example_2010.dwg", 0x005b39914491e2cdull},
    {"example_2010.dxf", 0x28ee6fbd8101c8daull},
    {"example_2013.dwg", 0xda29a40c7a2b73ddull},
    {"example_2013.dxf", 0xb0b2510ad22137c2ull},
    {"example_2018.dwg", 0x37a7d9d8b9f3cd84ull},
    {"example_2018.dxf", 0x374f3f21681e53f3ull},
    {"example_2018.dxfb", 0xbec4232fcc1f8110ull},
    {"sample_2000.dwg", 0x802d6c0f3c38beacull},
    {"sample_2000.dxf", 0xf6b754daeb025aabull},
    {"sample_2004.dxf", 0x0af0e690ccda0090ull},
    {"sample_2007.dxf", 0x44401a03fa8a8652ull},
    {"sample_2010.dxf", 0x69a17b9068789a31ull},
    {"sample_2013.dxf", 0x860cfddbf4fb649aull},
    {"sample_2018.dwg", 0x9a8142a8c335d93dull},
    {"sample_2018.dxf", 0x9a8142a8c335d93dull},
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
        for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018", "."})
            for (const auto& e : fs::directory_iterator(root / dir))
            {
                const std::string ext = e.path().extension().string();
                if (ext != ".dwg" && ext != ".dxf" && ext != ".dxfb") continue;
                if (e.path().stem().string().find("_r1") != std::string::npos) continue;
                out.push_back(fs::relative(e.path(), root).lexically_normal().string());
            }
        std::sort(out.begin(), out.end());
        return out;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(VisualStyleLoadRecordTest);

TEST_F(VisualStyleLoadRecordTest, StylesAndXrecordsAreWhatTheChainLoadLeft)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::uint64_t> recorded;
    for (const RecordedLoad& r : kRecordedLoads) recorded[r.path] = r.hash;
    int styled = 0;
    for (const std::string& name : drawingsWithStyles())
    {
        const WzDbDatabasePtr pDb = sharedRead((fs::path(testdata()) / "drawings" / name).string());
        ASSERT_TRUE(pDb) << name;
        const std::string record = vslrRecord(pDb.get());
        if (record.find("style ") == std::string::npos) continue;
        ++styled;
        const std::uint64_t hash = vslrHash(record);
        const auto it = recorded.find(name);
        char line[96];
        std::snprintf(line, sizeof line, "{\"%s\", 0x%016llxull},", name.c_str(), static_cast<unsigned long long>(hash));
        if (it == recorded.end() || it->second != hash)
            ADD_FAILURE() << line << '\n' << record;
        recorded.erase(name);
    }
    for (const auto& [name, hash] : recorded) ADD_FAILURE() << "recorded but not loaded: " << name;
    EXPECT_GE(styled, 40);
}
} // namespace visual_style_load_record_test
