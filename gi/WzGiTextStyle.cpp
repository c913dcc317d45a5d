#include "gi/WzGiTextStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiTextPlacement.h"

#include "runtime/objects/WzCachedCast.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr double kMaxOblique = 1.4835298641951802;     // 85 degrees
constexpr double kMinBackOblique = 4.799655442984406;  // 275 degrees
}  // namespace

namespace
{
// Where the font services were found last: the slot of the service
// dictionary in the system registry and their slot in it. Every text asks,
// and two lookups by name (compared without regard to case) cost more than
// its glyphs; a slot still holding the same object answers the same.
// The system registry's key of the service dictionary.
constexpr const char16_t* kServiceDictionaryKey = u"ServiceDictionary";

struct FontServicesSlots
{
    const WzRxObject* pRegistry = nullptr;
    std::uint32_t servicesSlot = WzRxDictionary::kNoIndex;
    const WzRxObject* pServices = nullptr;
    std::uint32_t fontsSlot = WzRxDictionary::kNoIndex;
    const WzRxObject* pFonts = nullptr;
};

WzFontServices* fontServicesByName(FontServicesSlots& slots)
{
    slots = FontServicesSlots();
    WzRxDictionaryPtr pServices = rxServiceDictionary();
    if (!pServices || rxFontServicesKey().isEmpty()) return nullptr;
    WzRxObjectPtr pObject = pServices->getAt(rxFontServicesKey());
    if (!pObject) return nullptr;
    auto* pFonts = dynamic_cast<WzFontServices*>(pObject.get());
    if (!pFonts) throw WzError(eNotThatKindOfClass);
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    const std::uint32_t servicesSlot =
        pRegistry ? pRegistry->indexOf(WzString(kServiceDictionaryKey)) : WzRxDictionary::kNoIndex;
    const std::uint32_t fontsSlot = pServices->indexOf(rxFontServicesKey());
    if (servicesSlot != WzRxDictionary::kNoIndex && fontsSlot != WzRxDictionary::kNoIndex)
    {
        const WzRxObjectPtr pEntry = pRegistry->getAtIndex(servicesSlot);
        // Only a registry entry that is the dictionary itself is remembered.
        if (pEntry.get() == static_cast<WzRxObject*>(pServices.get()))
            slots = FontServicesSlots{pRegistry.get(), servicesSlot, pEntry.get(), fontsSlot, pObject.get()};
    }
    return pFonts;  // the dictionary keeps it alive
}
} // namespace

WzFontServices* registeredTextFontServices()
{
    static thread_local FontServicesSlots slots;
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    if (pRegistry && pRegistry.get() == slots.pRegistry)
    {
        const WzRxObjectPtr pEntry = pRegistry->getAtIndex(slots.servicesSlot);
        // Objects are cast anew (the casts remember their answers): an
        // address may have been freed and taken by another object since.
        // The keys are compared exactly: a key renamed in its slot is looked
        // up again.
        auto* pServices = pEntry && pEntry.get() == slots.pServices &&
                                  pRegistry->keyAt(slots.servicesSlot) == kServiceDictionaryKey
                              ? wzCachedDynamicCast<WzRxDictionary>(pEntry.get())
                              : nullptr;
        const WzRxObjectPtr pObject = pServices ? pServices->getAtIndex(slots.fontsSlot) : WzRxObjectPtr();
        if (pObject && pObject.get() == slots.pFonts && pServices->keyAt(slots.fontsSlot) == rxFontServicesKey())
            if (auto* pFonts = wzCachedDynamicCast<WzFontServices>(pObject.get())) return pFonts;
    }
    return fontServicesByName(slots);
}

namespace
{
bool styleSameUnits(const WzString& a, const WzString& b) noexcept
{
    const int n = a.getLength();
    return n == b.getLength() && std::equal(a.chars(), a.chars() + n, b.chars());
}

bool styleSameBits(double a, double b) noexcept { return std::memcmp(&a, &b, sizeof a) == 0; }
} // namespace

bool WzGiTextStyle::isSameAs(const WzGiTextStyle& o) const noexcept
{
    return m_fontDescriptor == o.m_fontDescriptor && m_flags == o.m_flags && m_codePage == o.m_codePage &&
           m_font.get() == o.m_font.get() && m_bigFont.get() == o.m_bigFont.get() &&
           styleSameBits(m_charSpacing, o.m_charSpacing) && styleSameBits(m_textSize, o.m_textSize) &&
           styleSameBits(m_xScale, o.m_xScale) && styleSameBits(m_obliqueAngle, o.m_obliqueAngle) &&
           styleSameBits(m_trackingPercent, o.m_trackingPercent) && styleSameUnits(m_fileName, o.m_fileName) &&
           styleSameUnits(m_typeface, o.m_typeface) && styleSameUnits(m_fontFilePath, o.m_fontFilePath) &&
           styleSameUnits(m_cachedPath2, o.m_cachedPath2) && styleSameUnits(m_bigFontFilePath, o.m_bigFontFilePath) &&
           styleSameUnits(m_bigFontFileName, o.m_bigFontFileName) && styleSameUnits(m_styleName, o.m_styleName);
}

WzGiTextStyle::WzGiTextStyle()
{
    // The font stays null without font services; a stranger is refused.
    if (WzFontServices* pFonts = registeredTextFontServices()) m_font = pFonts->defaultFont();
}

void WzGiTextStyle::set(const WzString& fontName, const WzString& bigFontName, double textSize, double xScale,
                        double obliqueAngle, double trackingPercent, bool backward, bool upsideDown, bool vertical,
                        bool overlined, bool underlined)
{
    m_fileName = fontName;
    m_bigFontFileName = bigFontName;
    setTextSize(textSize);
    setXScale(xScale);
    setObliquingAngle(obliqueAngle);
    setTrackingPercent(trackingPercent);
    setBackward(backward);
    setUpsideDown(upsideDown);
    setVertical(vertical);
    setOverlined(overlined);
    setUnderlined(underlined);
    m_typeface = WzString();
    m_fontDescriptor = 0;
    setFlag(kShxFont, true);
    setFlag(kFontsLoaded, false);
}

void WzGiTextStyle::setFileName(const WzString& fontName)
{
    m_fileName = fontName;
    m_typeface = WzString();
    m_fontDescriptor = 0;
    setFlag(kShxFont, true);
    setFlag(kFontsLoaded, false);
}

void WzGiTextStyle::setBigFontFileName(const WzString& bigFontName)
{
    m_bigFontFileName = bigFontName;
    setFlag(kShxFont, true);
    setFlag(kFontsLoaded, false);
}

void WzGiTextStyle::setFont(const WzString& typeface, bool bold, bool italic, int charset, int pitchAndFamily)
{
    m_typeface = typeface;
    setFlag(kShxFont, false);
    m_fileName = WzString();
    m_bigFontFileName = WzString();
    m_fontDescriptor = (std::uint32_t(pitchAndFamily) & kPitchAndFamilyMask) |
                       ((std::uint32_t(charset) << 8) & kCharsetMask) | (italic ? kItalicBit : 0u) |
                       (bold ? kBoldBit : 0u);
    setFlag(kFontsLoaded, false);
}

void WzGiTextStyle::font(WzString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const
{
    typeface = m_typeface;
    bold = (m_fontDescriptor & kBoldBit) != 0;
    italic = (m_fontDescriptor & kItalicBit) != 0;
    charset = int((m_fontDescriptor & kCharsetMask) >> 8);
    pitchAndFamily = int(m_fontDescriptor & kPitchAndFamilyMask);
}

double WzGiTextStyle::setObliquingAngle(double angle) noexcept
{
    // A non-finite angle has no slant to keep.
    double a = std::isfinite(angle) ? std::fmod(angle, kTwoPi) : 0.0;
    if (a < 0.0) a += kTwoPi;
    if (a >= kTwoPi) a = 0.0;  // -tiny + 2 pi rounds up to 2 pi
    m_obliqueAngle = (a <= kMaxOblique || a >= kMinBackOblique) ? a : 0.0;
    return a;
}

void WzGiTextStyle::setTrackingPercent(double percent) noexcept
{
    // NaN fails both comparisons: it becomes the lower bound.
    if (!(percent >= 0.75)) percent = 0.75;
    if (percent > 4.0) percent = 4.0;
    m_trackingPercent = percent;
}

void WzGiTextStyle::loadFonts(WzDbDatabase* pDb)
{
    if (fontsLoaded()) return;
    // Without font services nothing is loaded and the style stays unloaded,
    // so a later call with services registered loads. The services' font
    // loading operation joins them with the fonts subsystem.
    WzFontServices* pFonts = registeredTextFontServices();
    if (!pFonts) return;
    if (pFonts->loadTextStyleFonts(*this, pDb)) return;
    setFlag(kShxFont, m_typeface.isEmpty() && !m_fileName.isEmpty());
    setFlag(kFontsLoaded, true);
}

WzString WzGiTextStyle::fontFilePath(WzDbDatabase* pDb)
{
    if (fontsLoaded()) return m_fontFilePath;
    WzFontServices* pFonts = registeredTextFontServices();
    if (!pFonts) return WzString();
    if (!pFonts->findTextStyleFontFile(*this, pDb, m_fontFilePath)) m_fontFilePath = m_fileName;
    return m_fontFilePath;
}

// --- placement ------------------------------------------------------------------------------

void wzGiTextVectors(const WzGeVector3d& n, const WzGeVector3d& d, double h, double w, double a, bool backward,
                     bool upsideDown, WzGeVector3d& u, WzGeVector3d& v)
{
    if (!(std::fabs(h) > kWzGiTextTolerance))
    {
        h = 1.1e-10;
        w = 1.0;
    }
    else if (!(std::fabs(w) > kWzGiTextTolerance))
        w = 1.0;
    const double dl = d.length();
    u = dl > 0.0 && std::isfinite(dl) ? d * (h * w / dl) : WzGeVector3d(h * w, 0.0, 0.0);
    v = n.crossProduct(d);
    const double vl = v.length();
    if (vl > 0.0 && std::isfinite(vl)) v *= h / vl;
    if (backward) u.negate();
    if (upsideDown) v.negate();
    if (std::fabs(a) > kWzGiTextTolerance && (a <= kMaxOblique || kTwoPi - a <= kMaxOblique))
        v += u * (std::tan(a) / w);
}

void wzGiPlainTextStyle(WzGiTextStyle& style)
{
    style.setBackward(false);
    style.setObliquingAngle(0.0);
    style.setTextSize(1.0);
    style.setUpsideDown(false);
    style.setXScale(1.0);
}

const WzGeVector3d* wzGiThicknessExtrusion(const WzGeVector3d& normal, double thickness, WzGeVector3d& out)
{
    if (!(std::fabs(thickness) > kWzGiTextTolerance)) return nullptr;
    const double len = normal.length();
    if (!(len > 0.0) || !std::isfinite(len)) return nullptr;
    out = normal * (thickness / len);
    return &out;
}
