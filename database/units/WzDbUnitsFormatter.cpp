/*
 * Turns lengths, angles, points and colours into text and back, leaving the layout of numbers to
 * the length and angle text functions. The base formatter hands those functions constants, while
 * the database's formatter first gathers the drawing's variables into a UnitSettings. Points are
 * built from the linear methods, one coordinate at a time. Colour text is handled by free
 * functions, which the formatter methods share with the variable formatter and the colour form
 * converter. Stored angles need toUserAngle before formatAngle if the drawing's base and direction
 * are to count.
 */
#include "database/units/WzDbUnitsFormatter.h"

#include <cmath>
#include <string>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/text/WzUnitsText.h"

namespace
{
constexpr double kFormatterTwoPi = 6.283185307179586476925286766559;

// The unit settings of a database (the base formatter's without one).
struct UnitSettings
{
    // These defaults equal the constants WzDbBaseUnitsFormatter passes, so the two must change
    // together or an unbound formatter will print different text.
    int lengthUnits = 2;
    int lengthPrecision = 4;
    int angleUnits = 0;
    int anglePrecision = 0;
    int unitMode = 0;
    int zeroSuppression = 0;
};

UnitSettings unitSettingsOf(const WzDbDatabase* pDb)
{
    UnitSettings s;
    if (!pDb) return s;
    s.lengthUnits = pDb->getLUNITS();
    s.lengthPrecision = pDb->getLUPREC();
    s.angleUnits = pDb->getAUNITS();
    s.anglePrecision = pDb->getAUPREC();
    s.unitMode = pDb->getUNITMODE();
    // Keeps only the low byte, read as a signed number: 8 stays 8, while 200 would become -56.
    s.zeroSuppression = static_cast<std::int8_t>(pDb->dimzin());
    return s;
}

WzString textOfInt(long long value)
{
    // std::to_string yields only ASCII digits and a minus sign, so each char widens to one UTF-16
    // unit unchanged.
    const std::string digits = std::to_string(value);
    const std::u16string wide(digits.begin(), digits.end());
    return WzString(wide.c_str(), static_cast<int>(wide.size()));
}

// The text before the first ',' (all of it without one); the rest after it.
WzString takeColorField(WzString& rest)
{
    const int comma = rest.find(u',');
    if (comma < 0)
    {
        // Emptying the rest tells a looping caller such as parsePoint that no field follows.
        WzString field = rest;
        rest = WzString();
        return field;
    }
    WzString field = rest.left(comma);
    rest = rest.mid(comma + 1);
    return field;
}

WzCmColor rgbColorFromText(WzString text)
{
    // The prefix has to go before the count, because its "R" would end the separator scan at 0.
    if (text.getLength() >= 4 && text.left(4) == WzString(u"RGB:")) text = text.mid(4);
    if (colorTextSeparatorCount(text) != 2) throw WzError(eInvalidInput);
    // Each call shortens the text, so the three fields are taken in separate statements; as
    // arguments of one call their order would be unspecified.
    const std::int32_t red = parseBoundedInteger(takeColorField(text), 0, 255);
    const std::int32_t green = parseBoundedInteger(takeColorField(text), 0, 255);
    const std::int32_t blue = parseBoundedInteger(takeColorField(text), 0, 255);
    WzCmColor color;
    color.setRGB(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue));
    return color;
}

// Passes 0 for zero suppression, so DIMZIN affects formatLinear but not the coordinates in a
// variable's value.
WzString lengthPairText(const UnitSettings& s, double value)
{
    return formatLengthText(value, s.lengthUnits, s.lengthPrecision, 0, s.unitMode);
}
} // namespace

// --- base formatter ---------------------------------------------------------------------

WzString WzDbBaseUnitsFormatter::formatColor(const WzCmColorBase&) const
{
    throw WzError(eNotImplementedYet);
}

WzSharedPtr<WzCmColor> WzDbBaseUnitsFormatter::parseColor(const WzString&) const
{
    throw WzError(eNotImplementedYet);
}

WzString WzDbBaseUnitsFormatter::formatLinear(double value) const
{
    return formatLengthText(value, 2, 4, 0, 0);
}

double WzDbBaseUnitsFormatter::parseLinear(const WzString& text) const
{
    return parseLengthText(text);
}

WzString WzDbBaseUnitsFormatter::formatAngle(double radians) const
{
    return formatAngleText(radians, 0, 0, 0, 0);
}

double WzDbBaseUnitsFormatter::parseAngle(const WzString& text) const
{
    const double a = parseAngleText(text);
    // The remainder is taken in turns and keeps the sign of the input: 450 degrees is 1.25 turns
    // and gives 90, while -90 is -0.25 turns and becomes 270 by the added turn below.
    double turns = std::fmod(a / kFormatterTwoPi, 1.0) * kFormatterTwoPi;
    if (turns < 0.0) turns += kFormatterTwoPi;
    // A tiny negative angle rounds up to a whole turn.
    return turns >= kFormatterTwoPi ? 0.0 : turns;
}

// --- the database's formatter -------------------------------------------------------------

WzDbDatabase* WzDbUnitsFormatterImpl::requireDatabase() const
{
    if (!m_pDb) throw WzError(eInvalidInput);
    return m_pDb;
}

WzString WzDbUnitsFormatterImpl::formatColor(const WzCmColorBase& color) const
{
    return formatColorText(color);
}

WzSharedPtr<WzCmColor> WzDbUnitsFormatterImpl::parseColor(const WzString& text) const
{
    return WzSharedPtr<WzCmColor>(new WzCmColor(parseColorText(text)));
}

WzString WzDbUnitsFormatterImpl::formatLinear(double value) const
{
    const UnitSettings s = unitSettingsOf(m_pDb);
    return formatLengthText(value, s.lengthUnits, s.lengthPrecision, s.zeroSuppression, s.unitMode);
}

// Formats the angle as given: ANGBASE and ANGDIR are not applied here, so a caller showing a
// stored direction converts it first.
WzString WzDbUnitsFormatterImpl::formatAngle(double radians) const
{
    const UnitSettings s = unitSettingsOf(m_pDb);
    return formatAngleText(radians, s.angleUnits, s.anglePrecision, s.zeroSuppression, s.unitMode);
}

double WzDbUnitsFormatterImpl::toUserAngle(double angle) const
{
    const WzDbDatabase* pDb = requireDatabase();
    // With ANGBASE at 90 degrees and a clockwise ANGDIR, a stored 60 gives a difference of -30 and
    // a user angle of 30. Only the low byte of ANGDIR decides the direction.
    const double d = angle - pDb->getANGBASE();
    return (pDb->getANGDIR() & 0xFF) != 0 ? -d : d;
}

double WzDbUnitsFormatterImpl::fromUserAngle(double angle) const
{
    const WzDbDatabase* pDb = requireDatabase();
    // Undoes toUserAngle: with the same base of 90 and clockwise direction, a user angle of 30
    // gives 90 - 30 = 60.
    return pDb->getANGBASE() + ((pDb->getANGDIR() & 0xFF) != 0 ? -angle : angle);
}

WzString WzDbUnitsFormatterImpl::formatPoint(const WzGePoint3d& point) const
{
    return formatLinear(point.x) + u"," + formatLinear(point.y) + u"," + formatLinear(point.z);
}

WzGePoint3d WzDbUnitsFormatterImpl::parsePoint(const WzString& text) const
{
    double xyz[3] = {0.0, 0.0, 0.0};
    WzString rest = text;
    // "1,2" fills x and y and then stops on the empty rest. An empty field between commas still
    // goes to parseLinear, and text after a third comma is not read.
    for (int i = 0; i < 3 && !rest.isEmpty(); ++i) xyz[i] = parseLinear(takeColorField(rest));
    return WzGePoint3d(xyz[0], xyz[1], xyz[2]);
}

namespace
{
// Builds the matrix from UCS to world coordinates. Nothing is normalised, so Z has unit length
// only if the two stored axes are perpendicular unit vectors.
WzGeMatrix3d ucsMatrixOf(const WzDbDatabase* pDb)
{
    const WzGeVector3d xAxis = pDb->getUCSXDIR();
    const WzGeVector3d yAxis = pDb->getUCSYDIR();
    WzGeMatrix3d m;
    m.setCoordSystem(pDb->getUCSORG(), xAxis, yAxis, xAxis.crossProduct(yAxis));
    return m;
}
} // namespace

WzGePoint3d WzDbUnitsFormatterImpl::worldToUcs(const WzGePoint3d& point) const
{
    WzGePoint3d p = point;
    // The inverse leads from world to UCS: with the UCS origin at 10,0,0 and unturned axes, the
    // world point 11,2,0 becomes 1,2,0.
    return p.transformBy(ucsMatrixOf(requireDatabase()).inverse());
}

WzGePoint3d WzDbUnitsFormatterImpl::ucsToWorld(const WzGePoint3d& point) const
{
    WzGePoint3d p = point;
    return p.transformBy(ucsMatrixOf(requireDatabase()));
}

WzDbUnitsFormatter* WzDbDatabase::unitsFormatter() const noexcept
{
    // The database keeps ownership; callers must neither delete the pointer nor use it after the
    // database is gone.
    return impl()->m_pUnitsFormatter.get();
}

// --- colour text --------------------------------------------------------------------------

WzString formatColorText(const WzCmColorBase& color)
{
    // The packed value as it is: a colour read from a drawing may hold a
    // method that the colour's own setters refuse.
    const std::uint32_t packed = color.color();
    // The top byte holds the method and the lower bits its data: for a true colour, 0xFF8000 in
    // the low 24 bits gives "RGB:255,128,0".
    switch (packed >> 24)
    {
    case WzCmEntityColor::kByLayer: return WzString(u"BYLAYER");
    case WzCmEntityColor::kByBlock: return WzString(u"BYBLOCK");
    case WzCmEntityColor::kByColor:
    {
        WzString text;
        text.format(u"RGB:%d,%d,%d", int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF));
        return text;
    }
    case WzCmEntityColor::kByACI: return textOfInt(packed & 0xFFFF);
    case WzCmEntityColor::kForeground: return textOfInt(7);
    case WzCmEntityColor::kNone: return WzString(u"NONE");
    default: return WzString();
    }
}

int colorTextSeparatorCount(const WzString& text)
{
    // Digits and signs are counted per field and reset at each accepted comma. "10,20,30" gives 2,
    // but "10,,30" gives 1, as the second comma has no digit before it.
    int digits = 0, signs = 0, separators = 0;
    const int n = text.getLength();
    for (int i = 0; i < n; ++i)
    {
        const char16_t c = text.charAt(i);
        if (c >= u'0' && c <= u'9')
        {
            ++digits;
        }
        else if (c == u'+' || c == u'-')
        {
            // A sign is accepted only ahead of a field's digits, so "5-3,1" ends the scan with 0
            // separators.
            if (digits > 0) break;
            ++signs;
        }
        else
        {
            if (c != u',' || digits < 1 || signs > 1) break;
            ++separators;
            digits = signs = 0;
        }
    }
    return separators;
}

WzCmColor parseColorText(const WzString& source)
{
    WzString text = source;
    text.trimLeft(u'"');
    text.trimRight(u'"');
    text.makeUpper();
    WzCmColor color;
    if (text == u".")
    {
        color.setColorMethod(WzCmEntityColor::kNone);
        return color;
    }
    // Relies on a newly made WzCmColor being by layer, so no method is set.
    if (text == u"BYLAYER") return color;
    if (text == u"BYBLOCK")
    {
        color.setColorMethod(WzCmEntityColor::kByBlock);
        return color;
    }
    const bool rgbPrefix = text.getLength() >= 4 && text.left(4) == WzString(u"RGB:");
    // Either sign of an RGB triple commits to that form: "RGB:5" and "1,2" both throw for their
    // separator count instead of being tried as an index.
    if (rgbPrefix || colorTextSeparatorCount(text) > 0) return rgbColorFromText(text);

    static const char16_t* const kNames[] = {u"RED", u"YELLOW", u"GREEN", u"CYAN", u"BLUE", u"MAGENTA", u"WHITE"};
    for (int i = 0; i < 7; ++i)
    {
        if (text == kNames[i])
        {
            // The names stand in index order, so RED at position 0 becomes index 1 and WHITE at
            // position 6 becomes 7.
            color.setColorIndex(static_cast<std::uint16_t>(i + 1));
            return color;
        }
    }
    WzString rest = text;
    color.setColorIndex(static_cast<std::uint16_t>(parseBoundedInteger(takeColorField(rest), 0, 256)));
    return color;
}

// --- default text of a variable's value ----------------------------------------------------

WzString formatSysVarValue(WzString& text, WzDbDatabase* pDb, const WzResBuf* pValue)
{
    // Cleared first, so a null value or an unlisted type code leaves empty text in the caller's
    // string as well as in the result.
    text = WzString();
    if (!pValue) return text;
    const UnitSettings s = unitSettingsOf(pDb);
    switch (pValue->typeCode())
    {
    case 160: text = textOfInt(pValue->int64Value()); break;
    case 280: text = textOfInt(pValue->int8Value()); break;
    case 290: text = pValue->boolValue() ? u"ON" : u"OFF"; break;
    // Plain reals use fixed settings, whatever LUNITS and LUPREC say.
    case 5001: text = formatLengthText(pValue->doubleValue(), 2, 4, 0, 0); break;
    case 5002:
    {
        double x, y, z;
        // All three coordinates are read, but this type prints only x and y; type 5009 prints z
        // too.
        pValue->point3dValue(x, y, z);
        text = lengthPairText(s, x) + u"," + lengthPairText(s, y);
        break;
    }
    case 5003: text = textOfInt(pValue->int16Value()); break;
    case 5004:
    {
        // This type is measured from the drawing's base angle, so it is converted first; type 5008
        // below is printed as stored.
        const double user = pDb ? pDb->unitsFormatter()->toUserAngle(pValue->doubleValue()) : pValue->doubleValue();
        text = formatAngleText(user, s.angleUnits, s.anglePrecision, 1, s.unitMode);
        break;
    }
    case 5005: text = pValue->stringValue(); break;
    case 5008: text = formatAngleText(pValue->doubleValue(), s.angleUnits, s.anglePrecision, 1, s.unitMode); break;
    case 5009:
    {
        double x, y, z;
        pValue->point3dValue(x, y, z);
        text = lengthPairText(s, x) + u"," + lengthPairText(s, y) + u"," + lengthPairText(s, z);
        break;
    }
    case 5010: text = textOfInt(pValue->int32Value()); break;
    case 5011: text = formatColorText(pValue->colorValue()); break;
    default: break;
    }
    return text;
}

void convertColorSysVar(WzDbDatabase*, WzResBuf* pBuffer, std::int32_t direction)
{
    if (direction == 1)
    {
        // Parsing comes before any change to the buffer, so text that throws leaves its type and
        // string as they were.
        const WzCmColor color = parseColorText(pBuffer->stringValue());
        pBuffer->setTypeCode(WzResBuf::kRtColor);
        pBuffer->setColorValue(color);
        return;
    }
    const WzString text = formatColorText(pBuffer->colorValue());
    pBuffer->setTypeCode(5005);
    pBuffer->setStringValue(text);
}
