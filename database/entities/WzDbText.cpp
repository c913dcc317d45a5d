/*
 * Gives checked access to the single-line text's record. Getters reach the record through a helper
 * that demands an object open for read, setters through one that demands it open for write.
 * Setters that check their argument do so first, so a refused value throws before the text is
 * touched.
 */
#include "database/entities/WzDbText.h"

#include <cmath>

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbText, WzDbEntity, AcDbText)

namespace
{
constexpr double kTextTwoPi = 6.28318530717958647692;
constexpr double kTextPi = 3.14159265358979323846;
// 85 degrees.
constexpr double kMaxOblique = 1.4835298641951802;
constexpr std::int16_t kMirroredInX = 2;
constexpr std::int16_t kMirroredInY = 4;

WzDbTextImpl* textImpl(const WzDbText* p)
{
    return static_cast<WzDbTextImpl*>(WzDbObject::requireReadOpen(p));
}

WzDbTextImpl* writableText(const WzDbText* p)
{
    // The check must precede the fetch: it throws or prepares the object for a change, and only
    // then may the record be written to.
    p->requireWriteOpen(true, true);
    return static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

WzDbText::WzDbText(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

void WzDbText::setNormal(const WzGeVector3d& normal)
{
    const double length = normal.length();
    // The comparison is negated so that a NaN length fails it too. An infinite length needs its
    // own test, as dividing by it gives no direction.
    if (!(length > WzGeSettings::defaultTolerance.vectorValue) || !std::isfinite(length)) throw WzError(eInvalidInput);
    writableText(this)->m_normal = normal / length;
}

WzGeVector3d WzDbText::normal() const
{
    return textImpl(this)->m_normal;
}

double WzDbText::thickness() const
{
    return textImpl(this)->m_thickness;
}

void WzDbText::setOblique(double angle)
{
    if (!std::isfinite(angle)) throw WzError(eInvalidInput);
    // Whole turns go first, also for negative angles, because floor rounds down: -10 degrees
    // becomes 350. The next line brings 350 back to -10, which passes the limit, while 190 becomes
    // -170 and is refused.
    double reduced = angle - std::floor(angle / kTextTwoPi) * kTextTwoPi;
    if (reduced >= kTextPi) reduced -= kTextTwoPi;
    if (std::fabs(reduced) > kMaxOblique) throw WzError(eInvalidInput);
    writableText(this)->m_oblique = reduced;
}

double WzDbText::oblique() const
{
    return textImpl(this)->m_oblique;
}

void WzDbText::setWidthFactorRaw(double factor)
{
    writableText(this)->m_widthFactor = factor;
}

double WzDbText::widthFactor() const
{
    return textImpl(this)->m_widthFactor;
}

bool WzDbText::isMirroredInX() const
{
    return (textImpl(this)->m_generationFlags & kMirroredInX) != 0;
}

void WzDbText::setMirroredInX(bool on)
{
    WzDbTextImpl* pImpl = writableText(this);
    // The bit operators work in int, hence the cast. The other flags survive: 6 with this one
    // switched off leaves 4.
    pImpl->m_generationFlags = std::int16_t(on ? pImpl->m_generationFlags | kMirroredInX
                                               : pImpl->m_generationFlags & ~kMirroredInX);
}

bool WzDbText::isMirroredInY() const
{
    return (textImpl(this)->m_generationFlags & kMirroredInY) != 0;
}

void WzDbText::setMirroredInY(bool on)
{
    WzDbTextImpl* pImpl = writableText(this);
    pImpl->m_generationFlags = std::int16_t(on ? pImpl->m_generationFlags | kMirroredInY
                                               : pImpl->m_generationFlags & ~kMirroredInY);
}

WzString WzDbText::textString() const
{
    return textImpl(this)->m_textString;
}

void WzDbText::setTextString(const WzString& text)
{
    writableText(this)->m_textString = text;
}

void WzDbText::setTextStyle(const WzDbObjectId& styleId)
{
    WzDbTextImpl* pImpl = writableText(this);
    pImpl->m_textStyleId = styleId;
    // Only a text without a database adopts one, and a null id has none to give.
    if (!pImpl->m_pDatabase && !styleId.isNull()) pImpl->m_pDatabase = styleId.database();
}

WzDbObjectId WzDbText::textStyle() const
{
    return textImpl(this)->m_textStyleId;
}

std::uint8_t WzDbText::verticalMode() const
{
    return textImpl(this)->m_verticalMode;
}

void WzDbText::setVerticalMode(std::uint8_t mode)
{
    writableText(this)->m_verticalMode = mode;
}
