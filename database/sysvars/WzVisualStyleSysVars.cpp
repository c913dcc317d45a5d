// The visual-style variables: a property of the active viewport's visual
// style each, read as a 16-bit value or a colour text, written into the
// viewport's private copy of its style.

#include "database/sysvars/WzVisualStyleSysVars.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/header/WzSysVarErrors.h"
#include "database/headerfiling/WzDbVisualStyleUse.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/sysvars/WzActiveViewport.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "gi/WzGiVariant.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/text/WzString.h"

namespace
{
// Property numbers of the style's property set.
enum VsProp : std::int32_t
{
    // These numbers go unchanged to propertyValue and setPropertyValue, so each must stay the key
    // the style itself uses; renumbering one would read or write a different property. The gaps
    // are numbers that no variable here needs.
    kFaceLightingModel = 0,
    kFaceLightingQuality = 1,
    kFaceColorMode = 2,
    // Switch bits for the face values: 1 for opacity, 2 for specular. A clear bit makes the
    // variable read as negative.
    kFaceModifiers = 3,
    // Held as a fraction, while the variable is a percentage: 60 is stored as 0.6.
    kFaceOpacity = 4,
    kFaceSpecular = 5,
    kFaceMonoColor = 6,
    kEdgeModel = 7,
    // Bits used here: 2 silhouette edges, 4 obscured edges, 8 intersection edges. They share one
    // integer, so a change goes through vsSetBit to keep the others.
    kEdgeStyles = 8,
    kIntersectionColor = 9,
    kObscuredColor = 10,
    kObscuredLinetype = 11,
    kIntersectionLinetype = 12,
    kCreaseAngle = 13,
    // Switch bits for the edge values: 1 overhang, 2 jitter, 8 edge colour, 16 halo gap, 64
    // VSISOONTOP.
    kEdgeModifiers = 14,
    kEdgeColor = 15,
    kEdgeOverhang = 18,
    kEdgeJitter = 19,
    kSilhouetteWidth = 21,
    kHaloGap = 22,
    // Bits used here: 1 backgrounds, 4 materials, 8 textures.
    kDisplayStyles = 25,
    kShadowType = 27,
};

// Passed with each property write made by the setters below.
constexpr std::int32_t kVsWriteOperation = 1;
// Type given to a viewport's private copy in openVisualStyleForChange.
constexpr std::int32_t kPrivateStyleType = 10;
// A copy whose source has this type also gets the settings of adjustCopyOfTwoDWireframe.
constexpr std::int32_t kTwoDWireframeType = 4;

// Name of a variable, used in the variable errors. The enumerator is the index, so Edges, which is
// 5, gives the sixth entry, VSEDGES.
const char16_t* vsVarName(WzVsVar var)
{
    static const char16_t* const kNames[] = {
        u"VSBACKGROUNDS",      u"VSEDGECOLOR",       u"VSEDGEJITTER",       u"VSEDGELEX",
        u"VSEDGEOVERHANG",     u"VSEDGES",           u"VSEDGESMOOTH",       u"VSFACECOLORMODE",
        u"VSFACEHIGHLIGHT",    u"VSFACEOPACITY",     u"VSFACESTYLE",        u"VSHALOGAP",
        u"VSINTERSECTIONCOLOR", u"VSINTERSECTIONEDGES", u"VSINTERSECTIONLTYPE", u"VSISOONTOP",
        u"VSLIGHTINGQUALITY",  u"VSMATERIALMODE",    u"VSMONOCOLOR",        u"VSOBSCUREDCOLOR",
        u"VSOBSCUREDEDGES",    u"VSOBSCUREDLTYPE",   u"VSOCCLUDEDCOLOR",    u"VSOCCLUDEDEDGES",
        u"VSOCCLUDEDLTYPE",    u"VSSHADOWS",         u"VSSILHEDGES",        u"VSSILHWIDTH"};
    // Checks the count only, and relies on SilhWidth being the last enumerator. The order of the
    // names must be kept in step with WzVsVar by hand.
    static_assert(std::size(kNames) == std::size_t(WzVsVar::SilhWidth) + 1);
    return kNames[std::size_t(var)];
}

std::int32_t vsInt(const WzDbVisualStyle* pStyle, std::int32_t property)
{
    return pStyle->propertyValue(property)->asInt();
}

double vsReal(const WzDbVisualStyle* pStyle, std::int32_t property)
{
    return pStyle->propertyValue(property)->asDouble();
}

std::uint32_t vsColor(const WzDbVisualStyle* pStyle, std::int32_t property)
{
    return pStyle->propertyValue(property)->asColor().color();
}

bool vsBit(const WzDbVisualStyle* pStyle, std::int32_t property, std::uint32_t mask)
{
    return (std::uint32_t(vsInt(pStyle, property)) & mask) != 0;
}

void vsSetInt(WzDbVisualStyle* pStyle, std::int32_t property, std::int32_t value)
{
    pStyle->setPropertyValue(property, value, kVsWriteOperation);
}

void vsSetReal(WzDbVisualStyle* pStyle, std::int32_t property, double value)
{
    pStyle->setPropertyValue(property, value, kVsWriteOperation);
}

void vsSetColor(WzDbVisualStyle* pStyle, std::int32_t property, const WzCmColor& color)
{
    pStyle->setPropertyValue(property, &color, kVsWriteOperation);
}

// Read, change and write back, so that the other bits of the property survive. The work is done
// unsigned and cast back for the integer property.
void vsSetBit(WzDbVisualStyle* pStyle, std::int32_t property, std::uint32_t mask, bool on)
{
    const std::uint32_t bits = std::uint32_t(vsInt(pStyle, property));
    vsSetInt(pStyle, property, std::int32_t(on ? bits | mask : bits & ~mask));
}

// floor(x), plus 1 from a fraction of one half on.
std::int32_t vsRound(double x)
{
    // A NaN would pass both range tests below and reach the integer cast, which is undefined for
    // it.
    if (!std::isfinite(x)) return 0;
    const double f = std::floor(x);
    // Halves go up, also below zero: 2.5 gives 3, but -2.5 has floor -3 and fraction 0.5 and so
    // gives -2.
    const double r = x - f >= 0.5 ? f + 1.0 : f;
    // Clamped while still a double, so that the cast is in range and the result fits the 16-bit
    // buffer of vsShortBuffer.
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return std::int32_t(r);
}

// No colour has two forms, the method kNone and the index 257; both must count, or the switch bit
// of the edge colour would be set for a colour that is none.
bool isNoColor(const WzCmColor& color)
{
    return color.colorMethod() == WzCmEntityColor::kNone || color.colorIndex() == 257;
}

bool isNoColor(std::uint32_t packed)
{
    WzCmColor color;
    color.setColor(packed);
    return isNoColor(color);
}

// The readers work in 32 bits and the buffer holds 16, so the value is narrowed here. Results of
// vsRound already fit.
WzSmartPtr<WzResBuf> vsShortBuffer(std::int32_t value)
{
    return WzResBuf::newInt16Buffer(5003, static_cast<std::int16_t>(value));
}

// Bit read as 0/1, stored value negated while its switch bit is clear.
std::int32_t vsSigned(std::int32_t value, bool on)
{
    // One number carries both the size and the switch: a jitter of 3 with its bit clear reads -3,
    // and writing -3 back clears the bit and stores 3 again. Zero reads as 0 either way.
    return on ? value : -value;
}

std::int16_t vsShortIn(const WzResBuf* pValue)
{
    return pValue->int16Value();
}

// Null for a null id, a failed open or an object of another class, so that openViewportVisualStyle
// can go on to its fallback instead of failing.
WzSmartPtr<WzDbVisualStyle> vsOpenStyle(const WzDbObjectId& id)
{
    if (id.isNull()) return nullptr;
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead, false) != eOk) return nullptr;
    return WzSmartPtr<WzDbVisualStyle>(dynamic_cast<WzDbVisualStyle*>(pObject.get()));
}

// Unlike vsOpenStyle this throws, because a change cannot go on without the dictionary that will
// hold the private copy.
WzSmartPtr<WzDbDictionary> vsOpenDictionary(const WzDbObjectId& id, int mode)
{
    const WzDbObjectPtr pObject = id.openOrThrow(mode, false);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get());
    if (!pDict) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbDictionary::desc());
    return WzSmartPtr<WzDbDictionary>(pDict);
}

// Settings a copy of the plain 2D wireframe takes so that it still shows
// what the viewport showed once it is no preset.
void adjustCopyOfTwoDWireframe(WzDbVisualStyle* pCopy)
{
    vsSetInt(pCopy, kFaceLightingModel, 2);
    // Bit 8 makes the edge colour count; while it is clear, VSEDGECOLOR reads BYENTITY whatever is
    // stored. An edge colour of none is therefore replaced by the foreground below.
    vsSetBit(pCopy, kEdgeModifiers, 8, true);
    if (isNoColor(vsColor(pCopy, kEdgeColor)))
    {
        WzCmColor foreground;
        foreground.setColorMethod(WzCmEntityColor::kForeground);
        vsSetColor(pCopy, kEdgeColor, foreground);
    }
    vsSetInt(pCopy, kSilhouetteWidth, 5);
}

// Turns stored properties into the variable's number; writeVar is the reverse and the two must be
// changed together. Colour variables have no case here, since getVisualStyleVar answers them
// earlier, and would end in the throw.
std::int32_t readVar(const WzDbVisualStyle* s, WzVsVar var)
{
    switch (var)
    {
    case WzVsVar::Backgrounds: return vsBit(s, kDisplayStyles, 1);
    case WzVsVar::EdgeJitter: return vsSigned(vsInt(s, kEdgeJitter), vsBit(s, kEdgeModifiers, 2));
    case WzVsVar::EdgeLex:
    case WzVsVar::EdgeOverhang: return vsSigned(vsInt(s, kEdgeOverhang), vsBit(s, kEdgeModifiers, 1));
    case WzVsVar::Edges: return vsInt(s, kEdgeModel);
    case WzVsVar::EdgeSmooth: return vsRound(vsReal(s, kCreaseAngle));
    case WzVsVar::FaceColorMode:
    {
        const std::int32_t mode = vsInt(s, kFaceColorMode);
        // Stored modes 3, 4 and 5 read as 1, 2 and 3. Anything else reads 0, including the 2 that
        // adjustForObscuredEdges may store.
        return mode >= 3 && mode <= 5 ? mode - 2 : 0;
    }
    case WzVsVar::FaceHighlight:
        return vsSigned(vsRound(vsReal(s, kFaceSpecular)), vsBit(s, kFaceModifiers, 2));
    case WzVsVar::FaceOpacity:
        // Rounded after scaling, as a fraction times 100 need not come out whole. A stored 0.6
        // reads 60, or -60 while bit 1 is clear.
        return vsSigned(vsRound(vsReal(s, kFaceOpacity) * 100.0), vsBit(s, kFaceModifiers, 1));
    case WzVsVar::FaceStyle:
    {
        const std::int32_t model = vsInt(s, kFaceLightingModel);
        // Stored models 2 and 3 read as 1 and 2. Model 1, which adjustForObscuredEdges swaps with
        // 0, reads 0 just as 0 does.
        return model == 2 ? 1 : model == 3 ? 2 : 0;
    }
    // A gap that is switched off reads 0, not negative as jitter and overhang do.
    case WzVsVar::HaloGap: return vsBit(s, kEdgeModifiers, 16) ? vsInt(s, kHaloGap) : 0;
    case WzVsVar::IntersectionEdges: return vsBit(s, kEdgeStyles, 8);
    case WzVsVar::IntersectionLtype: return vsInt(s, kIntersectionLinetype);
    case WzVsVar::IsoOnTop: return vsBit(s, kEdgeModifiers, 64);
    case WzVsVar::LightingQuality:
    {
        const std::int32_t quality = vsInt(s, kFaceLightingQuality);
        return quality == 2 ? 1 : quality == 3 ? 2 : 0;
    }
    case WzVsVar::MaterialMode:
    {
        const bool materials = vsBit(s, kDisplayStyles, 4);
        const bool textures = vsBit(s, kDisplayStyles, 8);
        // Textures count only with materials on: bit 8 without bit 4 still reads 0.
        return materials ? (textures ? 2 : 1) : 0;
    }
    case WzVsVar::ObscuredEdges:
    case WzVsVar::OccludedEdges: return vsBit(s, kEdgeStyles, 4);
    case WzVsVar::ObscuredLtype:
    case WzVsVar::OccludedLtype: return vsInt(s, kObscuredLinetype);
    // Larger stored types read as 2.
    case WzVsVar::Shadows: return std::min(vsInt(s, kShadowType), 2);
    case WzVsVar::SilhEdges: return vsBit(s, kEdgeStyles, 2);
    case WzVsVar::SilhWidth: return vsInt(s, kSilhouetteWidth);
    default: break;
    }
    throw WzError(eNotApplicable);
}

// The colour property of a colour variable; -1 for the others.
std::int32_t colorPropertyOf(WzVsVar var)
{
    switch (var)
    {
    case WzVsVar::EdgeColor: return kEdgeColor;
    case WzVsVar::IntersectionColor: return kIntersectionColor;
    case WzVsVar::MonoColor: return kFaceMonoColor;
    case WzVsVar::ObscuredColor:
    case WzVsVar::OccludedColor: return kObscuredColor;
    default: return -1;
    }
}

// Stores a number into a style that is already open for write. Variables with two names, such as
// VSOBSCUREDEDGES and VSOCCLUDEDEDGES, share a case and so always agree.
void writeVar(WzDbVisualStyle* s, WzVsVar var, std::int16_t v)
{
    switch (var)
    {
    case WzVsVar::Backgrounds: vsSetBit(s, kDisplayStyles, 1, v != 0); return;
    case WzVsVar::EdgeJitter:
        // The sign goes to the switch bit and the size to the value: -3 clears bit 2 and stores 3.
        // Zero clears the bit too.
        vsSetBit(s, kEdgeModifiers, 2, v >= 1);
        vsSetInt(s, kEdgeJitter, std::abs(v));
        return;
    case WzVsVar::EdgeLex:
    case WzVsVar::EdgeOverhang:
        vsSetBit(s, kEdgeModifiers, 1, v >= 1);
        vsSetInt(s, kEdgeOverhang, std::abs(v));
        return;
    case WzVsVar::Edges: vsSetInt(s, kEdgeModel, v); return;
    case WzVsVar::EdgeSmooth: vsSetReal(s, kCreaseAngle, double(v)); return;
    case WzVsVar::FaceColorMode:
    {
        // Reverse of the table in readVar: 0 is stored as 1, and 1 to 3 as 3 to 5. The range test
        // below also keeps the array index valid.
        static constexpr std::int32_t kModes[] = {1, 3, 4, 5};
        if (v < 0 || v > 3) throw WzError_InvalidSysvarValue(WzString(vsVarName(var)), 0, 3);
        vsSetInt(s, kFaceColorMode, kModes[v]);
        return;
    }
    case WzVsVar::FaceHighlight:
        vsSetBit(s, kFaceModifiers, 2, v >= 1);
        vsSetReal(s, kFaceSpecular, double(std::abs(v)));
        return;
    case WzVsVar::FaceOpacity:
        vsSetBit(s, kFaceModifiers, 1, v >= 1);
        vsSetReal(s, kFaceOpacity, double(std::abs(v)) / 100.0);
        return;
    case WzVsVar::FaceStyle:
    {
        // Here 0, 1 and 2 become models 0, 2 and 3, so model 1 is never stored through this
        // variable.
        static constexpr std::int32_t kModels[] = {0, 2, 3};
        if (v < 0 || v > 2) throw WzError_InvalidSysvarValue(WzString(vsVarName(var)), 0, 2);
        vsSetInt(s, kFaceLightingModel, kModels[v]);
        return;
    }
    case WzVsVar::HaloGap:
        vsSetBit(s, kEdgeModifiers, 16, v >= 1);
        vsSetInt(s, kHaloGap, v);
        return;
    case WzVsVar::IntersectionEdges: vsSetBit(s, kEdgeStyles, 8, v != 0); return;
    case WzVsVar::IntersectionLtype: vsSetInt(s, kIntersectionLinetype, v); return;
    case WzVsVar::IsoOnTop: vsSetBit(s, kEdgeModifiers, 64, v != 0); return;
    // Stored one higher than the variable: 0, 1, 2 become 1, 2, 3, which readVar maps back.
    case WzVsVar::LightingQuality: vsSetInt(s, kFaceLightingQuality, v + 1); return;
    case WzVsVar::MaterialMode:
        // Two bits hold three levels: 0 clears both, 1 sets materials only, 2 sets both.
        vsSetBit(s, kDisplayStyles, 4, v >= 1);
        vsSetBit(s, kDisplayStyles, 8, v >= 2);
        return;
    case WzVsVar::ObscuredEdges:
    case WzVsVar::OccludedEdges:
        // The bit is written first because adjustForObscuredEdges reads it when its flag is false.
        vsSetBit(s, kEdgeStyles, 4, v != 0);
        adjustForObscuredEdges(s, v == 0);
        return;
    case WzVsVar::ObscuredLtype:
    case WzVsVar::OccludedLtype:
        vsSetInt(s, kObscuredLinetype, v);
        adjustForObscuredEdges(s, v != 1);
        return;
    case WzVsVar::Shadows: vsSetInt(s, kShadowType, v); return;
    case WzVsVar::SilhEdges: vsSetBit(s, kEdgeStyles, 2, v != 0); return;
    case WzVsVar::SilhWidth: vsSetInt(s, kSilhouetteWidth, v); return;
    default: break;
    }
    throw WzError(eNotApplicable);
}
} // namespace

WzString colorToSysVarText(std::uint32_t packed)
{
    WzCmColor color;
    color.setColor(packed);
    if (color.colorMethod() == WzCmEntityColor::kNone) return WzString(u"BYENTITY");
    return formatColorText(color);
}

WzCmColor colorFromSysVarText(const WzString& text, const WzString& name)
{
    // The trimmed upper-case copy only serves the comparisons below, so "bylayer" in quotes
    // matches BYLAYER. The parser further down gets the text as it came.
    WzString word = text;
    word.trimLeft(u'"');
    word.trimRight(u'"');
    word.makeUpper();
    WzCmColor color;
    if (word == WzString(u"BYENTITY") || word == WzString(u"257"))
    {
        color.setColorMethod(WzCmEntityColor::kNone);
        return color;
    }
    if (word == WzString(u"BYLAYER") || word == WzString(u"256"))
    {
        color.setColorMethod(WzCmEntityColor::kByLayer);
        return color;
    }
    try
    {
        color = parseColorText(text);
    }
    catch (const WzError&)
    {
        // A parser error is replaced by the variable error, so the caller sees one kind of failure
        // that carries the variable's name.
        throw WzError_InvalidSysvarValue(name);
    }
    // By layer is only reached through its own words above.
    if (color.colorMethod() == WzCmEntityColor::kByLayer || color.colorIndex() == 256)
        throw WzError_InvalidSysvarValue(name);
    return color;
}

void adjustForObscuredEdges(WzDbVisualStyle* pStyle, bool flag)
{
    if (flag)
    {
        // Only zeros are raised here, lighting 0 to 1 and colour mode 0 to 2; values chosen
        // otherwise are left alone.
        if (vsInt(pStyle, kFaceLightingModel) == 0) vsSetInt(pStyle, kFaceLightingModel, 1);
        if (vsInt(pStyle, kFaceColorMode) == 0) vsSetInt(pStyle, kFaceColorMode, 2);
        return;
    }
    // Bit 4 is read from the style, so callers that change it must do so before the call. While it
    // is clear nothing is altered.
    if (!vsBit(pStyle, kEdgeStyles, 4)) return;
    // Lighting 1 goes back to 0 only while the edge model is not 0, so this step does not leave
    // both the edges and the face style at 0.
    if (vsInt(pStyle, kFaceLightingModel) == 1 && vsInt(pStyle, kEdgeModel) != 0)
        vsSetInt(pStyle, kFaceLightingModel, 0);
    if (vsInt(pStyle, kFaceColorMode) == 2) vsSetInt(pStyle, kFaceColorMode, 1);
}

WzSmartPtr<WzDbVisualStyle> openViewportVisualStyle(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    const WzDbObjectPtr pViewport = openActiveViewport(pDb, WzDb::kForRead);
    // The viewport's own style wins; a null or unusable one falls through to the dictionary entry
    // instead of failing.
    if (WzSmartPtr<WzDbVisualStyle> pStyle = vsOpenStyle(viewportDataOf(pViewport.get()).visualStyle(pViewport.get())))
        return pStyle;
    const WzDbObjectId dictionaryId = pDb->visualStyleDictionaryId(true);
    if (!dictionaryId.isNull())
    {
        WzDbObjectPtr pObject;
        if (dictionaryId.openObject(pObject, WzDb::kForRead, false) == eOk)
            if (auto* pStyles = dynamic_cast<WzDbDictionary*>(pObject.get()))
                if (WzSmartPtr<WzDbVisualStyle> pStyle = vsOpenStyle(pStyles->getAt(WzString(u"2dWireframe"))))
                    return pStyle;
    }
    throw WzError(eNullObjectPointer);
}

WzSmartPtr<WzDbVisualStyle> openVisualStyleForChange(WzDbDatabase* pDb)
{
    WzSmartPtr<WzDbVisualStyle> pStyle = openViewportVisualStyle(pDb);
    // A style that is already private to the viewport is edited in place. Without this test each
    // change would add another copy to the dictionary.
    if (isPerViewportVisualStyleName(pStyle.get()))
    {
        const WzResult upgraded = pStyle->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        return pStyle;
    }
    const WzDbObjectPtr pViewport = openActiveViewport(pDb, WzDb::kForRead);
    const WzDbAbstractViewportData& data = viewportDataOf(pViewport.get());
    const WzRxObjectPtr pCloned = pStyle->cloneObject();
    auto* pCopyRaw = dynamic_cast<WzDbVisualStyle*>(pCloned.get());
    // Checked before the dictionary or the viewport is touched, so a failed copy changes neither.
    if (!pCopyRaw)
        throw WzError_NotThatKindOfClass(pCloned ? pCloned->dynamicClass() : nullptr, WzDbVisualStyle::desc());
    const WzSmartPtr<WzDbVisualStyle> pCopy(pCopyRaw);
    const WzSmartPtr<WzDbDictionary> pStyles = vsOpenDictionary(pDb->visualStyleDictionaryId(true), WzDb::kForWrite);
    // The viewport is made writable before the copy enters the dictionary; a refusal here leaves
    // no entry behind that no viewport uses.
    const WzResult upgraded = pViewport->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    const WzDbObjectId copyId = pStyles->setAt(WzString(u"*"), pCopy.get());
    data.setVisualStyle(pViewport.get(), copyId);
    pCopy->setDescription(WzString(u"*"));
    // Read before setType overwrites it, since the wireframe test below needs the type the source
    // had.
    const std::int32_t type = pCopy->type();
    pCopy->setType(kPrivateStyleType);
    if (type == kTwoDWireframeType) adjustCopyOfTwoDWireframe(pCopy.get());
    return pCopy;
}

WzSmartPtr<WzResBuf> getVisualStyleVar(WzDbDatabase* pDb, WzVsVar var)
{
    if (!pDb) return nullptr;
    const WzSmartPtr<WzDbVisualStyle> pStyle = openViewportVisualStyle(pDb);
    // The switch bit decides first: a colour may be stored, but while bit 8 is clear it is not in
    // effect.
    if (var == WzVsVar::EdgeColor && !vsBit(pStyle.get(), kEdgeModifiers, 8))
        return WzResBuf::newStringBuffer(5005, WzString(u"BYENTITY"));
    if (const std::int32_t property = colorPropertyOf(var); property >= 0)
        return WzResBuf::newStringBuffer(5005, colorToSysVarText(vsColor(pStyle.get(), property)));
    return vsShortBuffer(readVar(pStyle.get(), var));
}

void checkVisualStyleVar(WzDbDatabase* pDb, WzVsVar var, const WzResBuf* pValue)
{
    const WzString name(vsVarName(var));
    if (colorPropertyOf(var) >= 0)
    {
        // The colour is thrown away; the call is made for the error it throws on unusable text.
        colorFromSysVarText(pValue->stringValue(), name);
        return;
    }
    // VSEDGES and VSFACESTYLE cannot both be 0: while one is, the other
    // stays as it is.
    const WzVsVar other = var == WzVsVar::Edges ? WzVsVar::FaceStyle : var == WzVsVar::FaceStyle ? WzVsVar::Edges : var;
    // For other variables `other` equals `var` and no style is opened. While VSFACESTYLE reads 0,
    // every new value for VSEDGES is refused, also one that is not 0, and the same holds the other
    // way round.
    if (other != var && getVisualStyleVar(pDb, other)->int16Value() == 0) throw WzError_InvalidSysvarValue(name);
}

void applyVisualStyleVar(WzDbDatabase* pDb, WzVsVar var, const WzResBuf* pValue)
{
    const WzString name(vsVarName(var));
    if (const std::int32_t property = colorPropertyOf(var); property >= 0)
    {
        // Parsed before the style is opened, so that bad text throws before a private copy is
        // made.
        const WzCmColor color = colorFromSysVarText(pValue->stringValue(), name);
        const WzSmartPtr<WzDbVisualStyle> pStyle = openVisualStyleForChange(pDb);
        // The bit has to follow the colour, as getVisualStyleVar answers BYENTITY while it is
        // clear.
        if (var == WzVsVar::EdgeColor) vsSetBit(pStyle.get(), kEdgeModifiers, 8, !isNoColor(color));
        vsSetColor(pStyle.get(), property, color);
        if (var == WzVsVar::ObscuredColor || var == WzVsVar::OccludedColor)
            adjustForObscuredEdges(pStyle.get(), !isNoColor(color));
        return;
    }
    const std::int16_t value = vsShortIn(pValue);
    writeVar(openVisualStyleForChange(pDb).get(), var, value);
}
