#include "render/text/truetype/WzTrueTypeFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "platform/WzFileSystem.h"
#include "platform/WzFontCatalogue.h"
#include "platform/WzPlatformText.h"
#include "platform/WzSfntNames.h"
#include "render/text/truetype/WzTrueTypeGlyph.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/text/WzTypefaceDescriptor.h"

WZ_RX_DEFINE_MEMBERS(WzTrueTypeFontBase, WzFont)
WZ_RX_DEFINE_MEMBERS(WzTrueTypeFont, WzTrueTypeFontBase)
WZ_RX_DEFINE_MEMBERS_CONS(WzTrueTypeFontFt, WzTrueTypeFont, rxCreateCounted<WzTrueTypeFontFt>)
WZ_RX_DEFINE_MEMBERS_CONS(WzTrueTypeEngineFt, WzTrueTypeEngine, rxCreateCounted<WzTrueTypeEngineFt>)

namespace wz_truetype
{
// One opened face with the factor that takes its units to the font's.
struct FtFace
{
    FT_Face face = nullptr;
    double scale = 1.0;
    bool symbolMap = false;
    std::u16string family;
    // The glyph locations of a face with glyph data, read on the first empty
    // outline: the loader takes a location past the data for an empty glyph,
    // which here is damage. Empty when the face has none to check.
    mutable bool locationsRead = false;
    mutable std::vector<std::uint32_t> locations;
    mutable std::uint32_t glyphDataLength = 0;
};
}  // namespace wz_truetype

using wz_truetype::FtFace;

namespace
{
constexpr double kItalicSlant = 0.21255656167002213;  // tan 12 degrees

std::u16string wideOfString(const WzString& s)
{
    return std::u16string(s.chars(), std::size_t(s.getLength()));
}

WzString stringOfWide(const std::u16string& s)
{
    return WzString(s.c_str(), int(s.size()));
}

std::string nativeOf(const WzString& path)
{
    return wz::platform::utf16ToUtf8(wideOfString(path));
}


FT_UInt charIndexOf(const FtFace& f, char16_t c)
{
    if (!f.face) return 0;
    if (f.symbolMap)
    {
        // A symbol-only map holds its codes 0x20-0xFF at 0xF020-0xF0FF.
        if (c >= 0x20 && c <= 0xFF) return FT_Get_Char_Index(f.face, FT_ULong(0xF000 + c));
    }
    return FT_Get_Char_Index(f.face, FT_ULong(c));
}

// Unicode map when there is one, else a symbol map.
void selectCharmap(FtFace& f)
{
    if (FT_Select_Charmap(f.face, FT_ENCODING_UNICODE) == 0) return;
    if (FT_Select_Charmap(f.face, FT_ENCODING_MS_SYMBOL) == 0) f.symbolMap = true;
}

struct OutlineSink
{
    WzGlyphOutlineBuilder* pBuilder;
    double scale;
    WzGePoint3d at(const FT_Vector* v) const { return WzGePoint3d(double(v->x) * scale, double(v->y) * scale, 0.0); }
};

int ftMoveTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->pBuilder->moveTo(s->at(to));
    return s->pBuilder->ok() ? 0 : 1;
}

int ftLineTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->pBuilder->lineTo(s->at(to));
    return s->pBuilder->ok() ? 0 : 1;
}

int ftConicTo(const FT_Vector* c, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->pBuilder->quadTo(s->at(c), s->at(to));
    return s->pBuilder->ok() ? 0 : 1;
}

int ftCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->pBuilder->cubicTo(s->at(c1), s->at(c2), s->at(to));
    return s->pBuilder->ok() ? 0 : 1;
}

// A candidate face of the catalogue or of the file a style names.
struct Candidate
{
    std::string path;
    std::int32_t index;
    bool bold;
    bool italic;
    std::uint32_t codePages;
    std::u16string family;
};

void addCandidates(std::vector<Candidate>& out, const std::u16string& family)
{
    // A family no installed face has is told without reading the catalogue
    // where its bound can.
    if (!wz::platform::hasInstalledFamily(family)) return;
    const wz::platform::WzFontCatalogue& cat = wz::platform::fontCatalogue();
    for (std::size_t i : cat.facesOfFamily(family))
    {
        const wz::platform::WzFontCatalogueFace& f = cat.faces()[i];
        out.push_back(Candidate{f.path, f.index, f.bold, f.italic, f.codePages, f.families.front()});
    }
}

// The faces of one file whose families hold `family` (any family when empty).
void addFileCandidates(std::vector<Candidate>& out, const std::string& path, const std::u16string& family)
{
    const std::unique_ptr<wz::platform::WzByteSource> pSource = wz::platform::openFontFile(path);
    if (!pSource) return;
    std::vector<wz::platform::WzSfntFaceNames> faces;
    if (!wz::platform::readSfntFile(*pSource, faces)) return;
    const std::u16string key = wz::platform::familyKey(family);
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        bool fits = family.empty() && !faces[i].families.empty();
        for (const std::u16string& f : faces[i].families)
            if (wz::platform::familyKey(f) == key) fits = true;
        if (fits)
            out.push_back(Candidate{path, std::int32_t(i), faces[i].hasOs2Style ? faces[i].os2Bold : faces[i].bold,
                                    faces[i].hasOs2Style ? faces[i].os2Italic : faces[i].italic,
                                    faces[i].codePages, faces[i].families.front()});
    }
}

// Metrics of a face in its own units: OS/2 when it has the table, else hhea.
struct FaceMetrics
{
    double ascent = 0.0;
    double descent = 0.0;
    double averageWidth = 0.0;
    double capHeight = 0.0;
};

FaceMetrics metricsOf(FT_Face face)
{
    FaceMetrics m;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent))
    {
        m.ascent = os2->usWinAscent;
        m.descent = os2->usWinDescent;
        m.averageWidth = os2->xAvgCharWidth;
        if (os2->version >= 2) m.capHeight = os2->sCapHeight;
    }
    else
    {
        m.ascent = face->ascender;
        m.descent = -double(face->descender);
        m.averageWidth = face->max_advance_width * 0.5;
    }
    return m;
}
}  // namespace

struct WzTrueTypeFontFt::Data
{
    FT_Library library = nullptr;
    FtFace main;
    // Faces that lend the characters the main face lacks, opened on first use.
    std::vector<FtFace> linked;
    bool linkedOpened = false;

    std::string file;
    std::int32_t index = 0;
    bool boldSynth = false;
    bool italicSynth = false;
    bool faceBold = false;
    bool faceItalic = false;
    std::uint8_t charset = 0;
    WzString faceName;
    WzString filePath;
    std::int32_t selector = 0;
    double emboldenUnits = 0.0;
    // The bytes of a face opened from memory (FreeType reads them while the
    // face is open); released after the faces.
    std::shared_ptr<const std::vector<std::uint8_t>> memoryBytes;
    bool fromMemory = false;

    double above = 1000.0;
    double below = 0.0;
    double averageWidth = 0.0;
    double ascent = 0.0;
    double height = 0.0;
    double internalLeading = 0.0;

    std::map<std::uint16_t, std::unique_ptr<WzTrueTypeGlyph>> glyphs;
    // Codes whose outline was read into the glyph.
    std::map<std::uint16_t, bool> outlineRead;
    mutable std::recursive_mutex lock;

    ~Data()
    {
        glyphs.clear();
        for (FtFace& f : linked)
            if (f.face) FT_Done_Face(f.face);
        if (main.face) FT_Done_Face(main.face);
        if (library) FT_Done_FreeType(library);
    }

    bool openFile(const std::string& path, std::int32_t faceIndex, FtFace& out)
    {
        // Only regular files of bounded size reach FreeType.
        if (!wz::platform::openFontFile(path)) return false;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), FT_Long(faceIndex), &face) != 0 || !face) return false;
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        {
            FT_Done_Face(face);
            return false;
        }
        out.face = face;
        selectCharmap(out);
        return true;
    }

    void openLinked()
    {
        if (linkedOpened) return;
        linkedOpened = true;
        const wz::platform::WzFontCatalogue& cat = wz::platform::fontCatalogue();
        for (const std::u16string& family : wz::platform::linkedFallbackFamilies())
        {
            for (std::size_t i : cat.facesOfFamily(family))
            {
                const wz::platform::WzFontCatalogueFace& f = cat.faces()[i];
                if (f.bold || f.italic) continue;
                if (f.path == file && f.index == index) break;
                FtFace face;
                if (!openFile(f.path, f.index, face)) continue;
                // Scaled so that its cell is as high as the font's.
                const FaceMetrics m = metricsOf(face.face);
                const double cell = m.ascent + m.descent;
                face.scale = cell > 0.0 ? height / cell : main.scale;
                face.family = family;
                linked.push_back(face);
                break;
            }
        }
    }

    // The face that draws the code and its glyph index (the main face's
    // missing glyph when no face holds it).
    const FtFace* faceFor(char16_t c, FT_UInt& glyphIndex)
    {
        glyphIndex = charIndexOf(main, c);
        if (glyphIndex) return &main;
        if (c >= 0x20)
        {
            openLinked();
            for (const FtFace& f : linked)
                if ((glyphIndex = charIndexOf(f, c)) != 0) return &f;
        }
        glyphIndex = 0;
        return &main;
    }

    static void readLocations(const FtFace& f)
    {
        f.locationsRead = true;
        FT_Face face = f.face;
        if (!FT_IS_SFNT(face)) return;
        const FT_ULong kHead = FT_MAKE_TAG('h', 'e', 'a', 'd'), kLoca = FT_MAKE_TAG('l', 'o', 'c', 'a'),
                       kGlyf = FT_MAKE_TAG('g', 'l', 'y', 'f');
        FT_Byte head[54];
        FT_ULong headLength = sizeof head, locaLength = 0, glyfLength = 0;
        if (FT_Load_Sfnt_Table(face, kHead, 0, head, &headLength) != 0 || headLength < sizeof head) return;
        if (FT_Load_Sfnt_Table(face, kLoca, 0, nullptr, &locaLength) != 0) return;
        if (FT_Load_Sfnt_Table(face, kGlyf, 0, nullptr, &glyfLength) != 0 || glyfLength > 0xFFFFFFFFu) return;
        const bool longOffsets = ((head[50] << 8) | head[51]) != 0;
        const std::size_t size = longOffsets ? 4 : 2;
        // At most one location per glyph index and one past the last.
        if (locaLength > size * 65537 || locaLength < 2 * size) return;
        std::vector<FT_Byte> bytes(locaLength);
        if (FT_Load_Sfnt_Table(face, kLoca, 0, bytes.data(), &locaLength) != 0) return;
        f.locations.resize(locaLength / size);
        for (std::size_t k = 0; k < f.locations.size(); ++k)
        {
            const FT_Byte* b = &bytes[k * size];
            f.locations[k] = longOffsets ? (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                               (std::uint32_t(b[2]) << 8) | b[3]
                                         : ((std::uint32_t(b[0]) << 8) | b[1]) * 2;
        }
        f.glyphDataLength = std::uint32_t(glyfLength);
    }

    // Whether the glyph's location runs past the glyph data or backwards.
    static bool locationDamaged(const FtFace& f, FT_UInt gi)
    {
        if (!f.locationsRead) readLocations(f);
        if (std::size_t(gi) + 1 >= f.locations.size()) return false;
        const std::uint32_t start = f.locations[gi], end = f.locations[gi + 1];
        return start > f.glyphDataLength || end > f.glyphDataLength || end < start;
    }

    // Reads the exact outline of the code into the glyph; false when the
    // face cannot give it or it passes the caps.
    bool readOutline(char16_t c, WzTrueTypeGlyph& g)
    {
        g.outline.clear();
        g.advance = WzGeVector2d(0.0, 0.0);
        FT_UInt gi = 0;
        const FtFace* pFace = faceFor(c, gi);
        FT_Face face = pFace->face;
        if (FT_Load_Glyph(face, gi, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours == 0 && locationDamaged(*pFace, gi))
            return false;
        double advance = double(slot->advance.x);
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE)
        {
            FT_Outline& o = slot->outline;
            if (std::size_t(o.n_contours) > kMaxGlyphContours || std::size_t(o.n_points) > kMaxGlyphOutlinePoints)
                return false;
            if (boldSynth && o.n_points > 0)
            {
                const FT_Pos strength = FT_Pos(std::lround(double(face->units_per_EM) / 24.0));
                FT_Outline_Embolden(&o, strength);
                advance += double(strength);
            }
            if (italicSynth && o.n_points > 0)
            {
                FT_Matrix shear{0x10000, FT_Fixed(std::lround(kItalicSlant * 65536.0)), 0, 0x10000};
                FT_Outline_Transform(&o, &shear);
            }
            WzGlyphOutlineBuilder builder(g.outline);
            OutlineSink sink{&builder, pFace->scale};
            const FT_Outline_Funcs funcs{ftMoveTo, ftLineTo, ftConicTo, ftCubicTo, 0, 0};
            const FT_Error e = FT_Outline_Decompose(&o, &funcs, &sink);
            builder.close();
            if (e != 0 || !builder.ok())
            {
                g.outline.clear();
                return false;
            }
        }
        g.advance = WzGeVector2d(advance * pFace->scale, 0.0);
        return std::isfinite(g.advance.x);
    }

    void setExtents(WzTrueTypeGlyph& g)
    {
        if (!g.hasContours())
        {
            g.extentsMin = WzGePoint3d(0.0, 0.0, 0.0);
            g.extentsMax = WzGePoint3d(g.advance.x, g.advance.y, 0.0);
            return;
        }
        WzGePoint3d lo(1e50, 1e50, 0.0), hi(-1e50, -1e50, 0.0);
        for (const WzGePoint3d& p : g.polygons.points)
        {
            lo.x = std::min(lo.x, p.x);
            lo.y = std::min(lo.y, p.y);
            hi.x = std::max(hi.x, p.x);
            hi.y = std::max(hi.y, p.y);
        }
        g.extentsMin = lo;
        g.extentsMax = hi;
    }

    static double deviationFor(std::uint16_t quality, bool pathMode)
    {
        if (quality <= 50 || pathMode) return 2.0;
        if (quality < 100) return 4.0 - 0.04 * quality;
        return 0.02;
    }

    // Builds or reuses the code's glyph; called under the lock.
    WzResult prepare(char16_t c, const WzGlyphDrawOptions& props, WzTrueTypeGlyph*& pGlyph)
    {
        pGlyph = nullptr;
        auto it = glyphs.find(std::uint16_t(c));
        if (it == glyphs.end())
        {
            FT_UInt gi = 0;
            if (c >= 128 && c <= 159 && charIndexOf(main, c) == 0) return eCharacterNotFound;
            (void)gi;
            it = glyphs.emplace(std::uint16_t(c), std::make_unique<WzTrueTypeGlyph>()).first;
        }
        WzTrueTypeGlyph& g = *it->second;
        pGlyph = &g;
        const bool pathMode = (props.flags & WzGlyphDrawOptions::kTrueTypeSwitch2) != 0;
        const double d = deviationFor(props.textQuality, pathMode);
        const bool built = outlineRead[std::uint16_t(c)];
        if (built && !g.failed && 0.1 * d <= g.deviation && g.deviation <= d && pathMode == !g.pointTypes.empty())
            return eOk;
        if (!built)
        {
            g.failed = !readOutline(c, g);
            outlineRead[std::uint16_t(c)] = true;
        }
        if (g.failed)
        {
            // Read again on the next request.
            outlineRead[std::uint16_t(c)] = false;
            g.polygons.clear();
            g.faceList.clear();
            g.vertexCount = 0;
            g.pointTypes.clear();
            setExtents(g);
            return eCharacterNotFound;
        }
        if (pathMode)
            pathPolygons(g);
        else if (d >= 2.0)
            coarsePolygons(g);
        else if (!tessellateCurves(g, d))
        {
            g.failed = true;
            outlineRead[std::uint16_t(c)] = false;
            setExtents(g);
            return eCharacterNotFound;
        }
        setExtents(g);
        nestContours(g);
        return eOk;
    }

    // The main face's scale and metrics: the reference capital's top
    // becomes 1000 units.
    WzResult scaleMainFace(const std::u16string& family)
    {
        FT_Face f = main.face;
        const FaceMetrics m = metricsOf(f);
        double e = 0.0;
        const FT_UInt ref = charIndexOf(main, selector == 1 ? u'M' : u'A');
        if (ref && FT_Load_Glyph(f, ref, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            f->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        {
            FT_BBox box;
            FT_Outline_Get_CBox(&f->glyph->outline, &box);
            e = double(box.yMax);
        }
        if (e < double(f->units_per_EM) / 64.0) e = m.capHeight;
        if (e < double(f->units_per_EM) / 64.0) e = m.ascent;
        if (!(e >= double(f->units_per_EM) / 64.0))
        {
            FT_Done_Face(main.face);
            main = FtFace();
            return eFreetypeError;
        }
        main.scale = 1000.0 / e;
        main.family = family;
        const double s = main.scale;
        ascent = m.ascent * s;
        below = -m.descent * s;
        height = (m.ascent + m.descent) * s;
        averageWidth = m.averageWidth * s;
        internalLeading = std::max(0.0, (m.ascent + m.descent - double(f->units_per_EM)) * s);

        // The reference capital as drawn (bold and slant included).
        above = 1000.0;
        WzGlyphDrawOptions props;
        WzTrueTypeGlyph* pRef = nullptr;
        const char16_t refChar = selector == 1 ? u'M' : u'A';
        if (charIndexOf(main, refChar) && prepare(refChar, props, pRef) == eOk && pRef && pRef->hasContours() &&
            pRef->extentsMax.y > 0.0)
            above = std::fabs(pRef->extentsMax.y);
        return eOk;
    }

    void decorations(WzGiConveyorGeometry& geometry, double advanceX, const WzGlyphDrawOptions& props) const
    {
        auto line = [&](double y) {
            const WzGePoint3d pts[2] = {WzGePoint3d(0.0, y, 0.0), WzGePoint3d(advanceX, y, 0.0)};
            geometry.polylineProc(2, pts, nullptr, nullptr, -1);
        };
        if (props.flags & WzGlyphDrawOptions::kUnderline) line(below);
        if (props.flags & WzGlyphDrawOptions::kOverline) line(ascent);
        if (props.flags & WzGlyphDrawOptions::kStrikethrough) line(above * 0.5);
    }

    void decorations(WzGiCommonDraw& draw, double advanceX, const WzTrueTypeGlyph* pGlyph,
                     const WzGlyphDrawOptions& props) const
    {
        WzGiGeometry* pGeometry = draw.rawGeometry();
        if (!pGeometry) return;
        auto line = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
            const WzGePoint3d pts[2] = {a, b};
            pGeometry->polyline(2, pts, nullptr, -1);
        };
        const bool under = (props.flags & WzGlyphDrawOptions::kUnderline) != 0;
        const bool over = (props.flags & WzGlyphDrawOptions::kOverline) != 0;
        if (draw.regenType() == kWzGiForExtents && (under || over) && pGlyph)
        {
            const WzGePoint3d& lo = pGlyph->extentsMin;
            line(lo, WzGePoint3d(lo.x, over ? above * 1.2 : below, pGlyph->extentsMax.z));
            if (under && over) line(lo, WzGePoint3d(lo.x, below, pGlyph->extentsMax.z));
            line(WzGePoint3d(0.0, below, 0.0), WzGePoint3d(advanceX, below, 0.0));
            return;
        }
        if (under) line(WzGePoint3d(0.0, below, 0.0), WzGePoint3d(advanceX, below, 0.0));
        if (over) line(WzGePoint3d(0.0, ascent, 0.0), WzGePoint3d(advanceX, ascent, 0.0));
        if (props.flags & WzGlyphDrawOptions::kStrikethrough)
            line(WzGePoint3d(0.0, above * 0.5, 0.0), WzGePoint3d(advanceX, above * 0.5, 0.0));
    }
};

WzTrueTypeFontFt::WzTrueTypeFontFt() : m_p(std::make_unique<Data>())
{
    setKindFlags(kFontTrueType);
}

WzTrueTypeFontFt::~WzTrueTypeFontFt() = default;

WzResult WzTrueTypeFontFt::openFace(const WzString& path, const WzTypefaceDescriptor& descriptor)
{
    setKindFlags(kFontTrueType);
    Data& d = *m_p;
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    if (d.main.face) return eFreetypeError;
    if (!d.library && FT_Init_FreeType(&d.library) != 0)
    {
        d.library = nullptr;
        return eFreetypeError;
    }
    d.selector = descriptor.selector;
    // A face held in memory under the typeface (an embedded font) comes
    // before any file.
    if (const std::shared_ptr<WzTrueTypeMemoryFace> pMemory = WzTrueTypeMemoryFace::find(descriptor.typeface))
        return openMemoryFace(pMemory, descriptor);
    std::uint32_t flags = descriptor.flags;
    const std::string file = path.isEmpty() ? std::string() : nativeOf(path);

    // The typeface, else the family names and style of the file.
    std::u16string faceName = wideOfString(descriptor.typeface);
    if (faceName.empty() && !file.empty())
    {
        if (const auto pSource = wz::platform::openFontFile(file))
        {
            bool bold = false, italic = false;
            if (wz::platform::readSfntJoinedNames(*pSource, faceName, bold, italic))
                flags = (bold ? WzTypefaceDescriptor::kBold : 0u) | (italic ? WzTypefaceDescriptor::kItalic : 0u);
        }
    }
    if (faceName.empty()) return eFreetypeError;
    const std::size_t cut = faceName.find(u" &");
    std::u16string family = cut == std::u16string::npos ? faceName : faceName.substr(0, cut);

    std::vector<Candidate> candidates;
    if (!file.empty()) addFileCandidates(candidates, file, family);
    addCandidates(candidates, family);
    if (candidates.empty())
    {
        // A missing face: its substitute, with the style of a known file name.
        wz::platform::WzFontSubstitute sub;
        if (wz::platform::fontSubstituteFor(family, sub))
        {
            family = sub.family;
            if (sub.styled)
                flags = (flags & ~(WzTypefaceDescriptor::kBold | WzTypefaceDescriptor::kItalic)) |
                        (sub.bold ? WzTypefaceDescriptor::kBold : 0u) |
                        (sub.italic ? WzTypefaceDescriptor::kItalic : 0u);
            addCandidates(candidates, family);
        }
    }
    // The file's own face when the style's typeface names another one.
    if (candidates.empty() && !file.empty()) addFileCandidates(candidates, file, std::u16string());
    if (candidates.empty()) return eFreetypeError;

    const bool wantBold = (flags & WzTypefaceDescriptor::kBold) != 0;
    const bool wantItalic = (flags & WzTypefaceDescriptor::kItalic) != 0;
    const std::uint8_t wantSet = std::uint8_t((flags >> 8) & 0xFF);
    auto pick = [&](bool bold, bool italic, std::uint8_t set) -> const Candidate* {
        for (const Candidate& c : candidates)
            if (c.bold == bold && c.italic == italic && wz::platform::charsetHeld(c.codePages, set)) return &c;
        return nullptr;
    };
    auto pickAnySet = [&](bool bold, bool italic, std::uint8_t& set) -> const Candidate* {
        if (const Candidate* c = pick(bold, italic, set)) return c;
        // The character set no variant has: tried with ANSI, then with any.
        for (std::uint8_t other : {std::uint8_t(0), std::uint8_t(1)})
            if (set != other)
                if (const Candidate* c = pick(bold, italic, other))
                {
                    set = other;
                    return c;
                }
        return nullptr;
    };
    std::uint8_t set = wantSet;
    bool synthBold = false, synthItalic = false;
    const Candidate* pChosen = pickAnySet(wantBold, wantItalic, set);
    if (!pChosen && (wantBold || wantItalic))
    {
        // The style the face lacks is made up from a plainer one.
        set = wantSet;
        for (const auto& [b, i] : {std::pair<bool, bool>{wantBold, false}, {false, wantItalic}, {false, false}})
        {
            if ((pChosen = pickAnySet(b, i, set)) != nullptr)
            {
                synthBold = wantBold && !b;
                synthItalic = wantItalic && !i;
                break;
            }
            set = wantSet;
        }
    }
    if (!pChosen) pChosen = &candidates.front();

    FtFace face;
    if (!d.openFile(pChosen->path, pChosen->index, face)) return eFreetypeError;
    d.main = face;
    d.file = pChosen->path;
    d.index = pChosen->index;
    d.boldSynth = synthBold;
    d.italicSynth = synthItalic;
    d.faceBold = pChosen->bold || synthBold;
    d.faceItalic = pChosen->italic || synthItalic;
    d.charset = set == 1 ? wantSet : set;
    d.faceName = stringOfWide(pChosen->family);
    return d.scaleMainFace(pChosen->family);
}

WzResult WzTrueTypeFontFt::openMemoryFace(const std::shared_ptr<WzTrueTypeMemoryFace>& pMemory,
                                          const WzTypefaceDescriptor& descriptor)
{
    Data& d = *m_p;
    const std::vector<std::uint8_t>& bytes = *pMemory->bytes();
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(d.library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0 || !face)
        return eFreetypeError;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
    {
        FT_Done_Face(face);
        return eFreetypeError;
    }
    // FreeType reads the bytes while the face is open: the font shares them.
    d.memoryBytes = pMemory->bytes();
    d.main.face = face;
    selectCharmap(d.main);
    const bool wantBold = (descriptor.flags & WzTypefaceDescriptor::kBold) != 0;
    const bool wantItalic = (descriptor.flags & WzTypefaceDescriptor::kItalic) != 0;
    d.file.clear();
    d.index = 0;
    d.boldSynth = wantBold && !pMemory->bold();
    d.italicSynth = wantItalic && !pMemory->italic();
    d.faceBold = pMemory->bold() || d.boldSynth;
    d.faceItalic = pMemory->italic() || d.italicSynth;
    d.charset = std::uint8_t((descriptor.flags >> 8) & 0xFF);
    d.faceName = pMemory->typeface();
    d.fromMemory = true;
    return d.scaleMainFace(pMemory->family());
}

WzResult WzTrueTypeFontFt::emitGlyph(char16_t ch, WzGeVector2d& advance, WzGiConveyorGeometry* pSink,
                                     const WzGlyphDrawOptions& props)
{
    if (ch < 32) return eOk;
    Data& d = *m_p;
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    advance = WzGeVector2d(0.0, 0.0);
    if (!d.main.face) return eOk;
    WzTrueTypeGlyph* pGlyph = nullptr;
    // A glyph whose outline the face cannot give (damaged glyph data) draws
    // nothing and is answered as not found, so that the text is known to
    // have lost it; a C1 control code with no glyph is no character.
    const bool unbuilt = d.prepare(ch, props, pGlyph) == eCharacterNotFound && pGlyph;
    if (pGlyph)
    {
        advance = pGlyph->advance;
        if (pSink)
        {
            const WzTrueTypeGlyph* pPrevious = nullptr;
            if (ch >= 0x0E00 && ch <= 0x0E7F && props.previousChar)
            {
                auto it = d.glyphs.find(props.previousChar);
                if (it != d.glyphs.end()) pPrevious = it->second.get();
            }
            renderGlyph(*pGlyph, *pSink, props.flags, pPrevious, d.internalLeading);
        }
    }
    advance.x = (props.tracking - 1.0) * d.averageWidth + advance.x;
    if (pSink && (pGlyph || (props.flags & WzGlyphDrawOptions::kStrikethrough)))
        d.decorations(*pSink, advance.x, props);
    return unbuilt ? eCharacterNotFound : eOk;
}

WzResult WzTrueTypeFontFt::emitGlyphInContext(char16_t ch, WzGeVector2d& advance, WzGiCommonDraw* pDraw,
                                              const WzGlyphDrawOptions& props)
{
    if (ch < 32) return eOk;
    Data& d = *m_p;
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    advance = WzGeVector2d(0.0, 0.0);
    if (!d.main.face) return eOk;
    WzTrueTypeGlyph* pGlyph = nullptr;
    const WzResult result = d.prepare(ch, props, pGlyph);
    if (pGlyph && pDraw)
    {
        if (pDraw->regenType() == kWzGiForExtents)
        {
            if (WzGiGeometry* pGeometry = pDraw->rawGeometry())
            {
                WzGePoint3d pts[2];
                if (pGlyph->hasContours())
                {
                    pts[0] = pGlyph->extentsMin;
                    pts[1] = pGlyph->extentsMax;
                    pGeometry->polyline(2, pts, nullptr, -1);
                }
                else if (pGlyph->advance.x != 0.0 || pGlyph->advance.y != 0.0)
                {
                    pts[0] = WzGePoint3d(0.0, 0.0, 0.0);
                    pts[1] = WzGePoint3d(pGlyph->advance.x, pGlyph->advance.y, 0.0);
                    pGeometry->polyline(2, pts, nullptr, -1);
                }
            }
            d.decorations(*pDraw, pGlyph->advance.x, pGlyph, props);
        }
        else
        {
            drawGlyphShell(*pGlyph, *pDraw);
            d.decorations(*pDraw, pGlyph->advance.x, pGlyph, props);
        }
    }
    if (pGlyph) advance = pGlyph->advance;
    advance.x = (props.tracking - 1.0) * d.averageWidth + advance.x;
    return result;
}

double WzTrueTypeFontFt::heightAbove() const { return m_p->above; }
double WzTrueTypeFontFt::depthBelow() const { return m_p->below; }
double WzTrueTypeFontFt::fullHeight() const { return m_p->height; }
double WzTrueTypeFontFt::leadingWithin() const { return m_p->internalLeading; }
double WzTrueTypeFontFt::meanAdvance() const { return m_p->averageWidth; }

double WzTrueTypeFontFt::underlineLevel(double height) const
{
    const double a = std::fabs(m_p->above) <= 1e-10 ? 1.0 : m_p->above;
    return height * m_p->below / a;
}

double WzTrueTypeFontFt::overlineLevel(double height) const
{
    const double a = std::fabs(m_p->above) <= 1e-10 ? 1.0 : m_p->above;
    return height * m_p->ascent / a;
}

std::int32_t WzTrueTypeFontFt::listGlyphCodes(std::vector<std::uint16_t>& codes) const
{
    std::lock_guard<std::recursive_mutex> guard(m_p->lock);
    codes.clear();
    FT_Face f = m_p->main.face;
    if (!f) return 0;
    FT_UInt gi = 0;
    for (FT_ULong c = FT_Get_First_Char(f, &gi); gi != 0 && c <= 0xFFFF; c = FT_Get_Next_Char(f, c, &gi))
    {
        if (m_p->main.symbolMap && c >= 0xF020 && c <= 0xF0FF)
            codes.push_back(std::uint16_t(c - 0xF000));
        else
            codes.push_back(std::uint16_t(c));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return std::int32_t(codes.size());
}

bool WzTrueTypeFontFt::holdsGlyph(char16_t ch) const
{
    std::lock_guard<std::recursive_mutex> guard(m_p->lock);
    return charIndexOf(m_p->main, ch) != 0;
}

double WzTrueTypeFontFt::advanceOf(char16_t ch, WzGeVector2d& advance, WzGePoint3d* pOverline,
                                   WzGePoint3d* pUnderline, const WzGlyphDrawOptions& props)
{
    Data& d = *m_p;
    std::lock_guard<std::recursive_mutex> guard(d.lock);
    WzTrueTypeGlyph* pGlyph = nullptr;
    if (d.main.face && ch >= 32) d.prepare(ch, props, pGlyph);
    if (!pGlyph) return 0.0;
    advance = WzGeVector2d(pGlyph->advance.x + (props.tracking - 1.0) * d.averageWidth, pGlyph->advance.y);
    if (pUnderline)
    {
        pUnderline[0].x = 0.0;
        pUnderline[0].y = d.below;
        pUnderline[1].x = advance.x;
        pUnderline[1].y = d.below;
    }
    if (pOverline)
    {
        pOverline[0].x = 0.0;
        pOverline[0].y = d.ascent;
        pOverline[1].x = advance.x;
        pOverline[1].y = d.ascent;
    }
    return advance.x;
}

std::int32_t WzTrueTypeFontFt::fontTableBytes(std::uint32_t tag, std::uint32_t offset, void* pBuffer,
                                              std::uint32_t size) const
{
    std::lock_guard<std::recursive_mutex> guard(m_p->lock);
    FT_Face f = m_p->main.face;
    if (!f) return -1;
    FT_ULong length = pBuffer ? size : 0;
    if (FT_Load_Sfnt_Table(f, tag, FT_Long(offset), static_cast<FT_Byte*>(pBuffer), &length) != 0) return -1;
    return length > 0x7FFFFFFF ? -1 : std::int32_t(length);
}

WzString WzTrueTypeFontFt::fontFilePath() const
{
    return m_p->filePath;
}

void WzTrueTypeFontFt::setFontFilePath(const WzString& path)
{
    m_p->filePath = path;
}

void WzTrueTypeFontFt::fillTypeface(WzTypefaceDescriptor& descriptor) const
{
    descriptor.typeface = m_p->faceName;
    descriptor.flags &= ~(WzTypefaceDescriptor::kBold | WzTypefaceDescriptor::kItalic | 0xFF00u);
    if (m_p->faceBold) descriptor.flags |= WzTypefaceDescriptor::kBold;
    if (m_p->faceItalic) descriptor.flags |= WzTypefaceDescriptor::kItalic;
    descriptor.flags |= std::uint32_t(m_p->charset) << 8;
}

bool WzTrueTypeFontFt::needsPlacement() const
{
    constexpr std::uint8_t kHebrewCharset = 177, kArabicCharset = 178;
    return m_p->main.face && (m_p->charset == kHebrewCharset || m_p->charset == kArabicCharset);
}

void WzTrueTypeFontFt::placeGlyphs(const std::vector<char16_t>& chars, std::vector<std::uint32_t>& glyphs,
                                   std::vector<WzGeVector2d>& advances)
{
    glyphs.clear();
    advances.clear();
    std::u16string laid;
    // Texts reach here cut to an int32 length; a failed layout draws the
    // characters as they stand.
    if (chars.size() > std::size_t(std::numeric_limits<int>::max()) ||
        !wz::platform::layoutForDisplay(chars.data(), int(chars.size()), laid))
        laid.assign(chars.begin(), chars.end());
    glyphs.assign(laid.begin(), laid.end());
}

std::int32_t WzTrueTypeFontFt::systemFontRecord(void*) const
{
    // There is no system font record to copy; the size is what callers expect.
    return 92;
}

std::string WzTrueTypeFontFt::faceFile() const { return m_p->file; }
bool WzTrueTypeFontFt::fromMemory() const { return m_p->fromMemory; }
std::int32_t WzTrueTypeFontFt::faceIndex() const { return m_p->index; }
bool WzTrueTypeFontFt::synthesisedBold() const { return m_p->boldSynth; }
bool WzTrueTypeFontFt::synthesisedItalic() const { return m_p->italicSynth; }

WzString WzTrueTypeFontFt::faceFamilyFor(char16_t ch) const
{
    std::lock_guard<std::recursive_mutex> guard(m_p->lock);
    if (!m_p->main.face) return WzString();
    FT_UInt gi = 0;
    const FtFace* pFace = m_p->faceFor(ch, gi);
    return gi ? stringOfWide(pFace->family) : WzString();
}

bool WzTrueTypeFontFt::glyphShell(char16_t ch, std::uint16_t quality, std::vector<WzGePoint3d>& points,
                                  std::vector<std::int32_t>& faceList) const
{
    std::lock_guard<std::recursive_mutex> guard(m_p->lock);
    if (!m_p->main.face) return false;
    WzGlyphDrawOptions props;
    props.textQuality = quality;
    WzTrueTypeGlyph* pGlyph = nullptr;
    if (m_p->prepare(ch, props, pGlyph) != eOk || !pGlyph) return false;
    points.assign(pGlyph->polygons.points.begin(), pGlyph->polygons.points.begin() + pGlyph->vertexCount);
    faceList = pGlyph->faceList;
    return true;
}

WzString trueTypeFontForCharacter(WzRxObject* pFontObject, char32_t character, WzRxObject* pDatabase)
{
    auto* pFont = dynamic_cast<WzFont*>(pFontObject);
    // Fonts hold 16-bit codes only.
    if (!pFont || character > 0xFFFF) return WzString();
    const char16_t c = char16_t(character);
    WzGiTextStyle style;
    style.setFont(WzString(u"Arial"), false, false, 0, 34);
    style.loadFonts(dynamic_cast<WzDbDatabase*>(pDatabase));
    WzFont* pArial = dynamic_cast<WzFont*>(style.loadedFont().get());
    if (pArial && pArial->holdsGlyph(c))
    {
        WzTypefaceDescriptor d;
        pArial->fillTypeface(d);
        if (!d.typeface.isEmpty()) return d.typeface;
    }
    // The face the TrueType font links to; a shape font asks Arial's.
    auto* pLinking = dynamic_cast<WzTrueTypeFontFt*>(pFont->isShapeFont() ? pArial : pFont);
    return pLinking ? pLinking->faceFamilyFor(c) : WzString();
}

// ---- engine ----

WzFontPtr WzTrueTypeEngineFt::createFont(const WzString& path, const WzTypefaceDescriptor& descriptor)
{
    WzSmartPtr<WzTrueTypeFontFt> pFont = tryCast<WzTrueTypeFontFt>(rxCreateCounted<WzTrueTypeFontFt>().get());
    if (!pFont) return WzFontPtr();
    if (pFont->openFace(path, descriptor) != eOk) return WzFontPtr();
    return WzFontPtr(pFont.get());
}

namespace
{
WzStaticRxObject<WzTrueTypeEngineFt>& staticEngine()
{
    static WzStaticRxObject<WzTrueTypeEngineFt> engine;
    return engine;
}
}  // namespace

void registerTrueTypeClasses()
{
    WzTrueTypeFontBase::rxInit();
    WzTrueTypeFont::rxInit();
    WzTrueTypeFontFt::rxInit();
    WzTrueTypeEngineFt::rxInit();
    if (WzRxDictionaryPtr pRegistry = rxSystemRegistry())
        pRegistry->putAt(WzString(u"TT_FONT_ENGINE"), &staticEngine());
}

void unregisterTrueTypeClasses()
{
    if (WzRxDictionaryPtr pRegistry = rxSystemRegistry())
    {
        const WzRxObjectPtr pEntry = pRegistry->getAt(WzString(u"TT_FONT_ENGINE"));
        if (pEntry.get() == &staticEngine()) pRegistry->remove(WzString(u"TT_FONT_ENGINE"));
    }
    WzTrueTypeEngineFt::rxUninit();
    WzTrueTypeFontFt::rxUninit();
    WzTrueTypeFont::rxUninit();
    WzTrueTypeFontBase::rxUninit();
}
