#pragma once
// Units formatters: lengths, angles, points and colours as text and back.
// The base formatter uses fixed settings (decimal lengths with 4 places,
// whole degrees); the database's formatter follows the drawing's unit
// variables (LUNITS, LUPREC, AUNITS, AUPREC, UNITMODE, DIMZIN, ANGBASE,
// ANGDIR and the model-space UCS), read anew on every call. Colour text,
// the default text of a variable's value and the colour form converter of the
// variables live here too.

#include <cstdint>

#include "runtime/values/WzCmColor.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzGePoint3d;
class WzResBuf;

class WzDbBaseUnitsFormatter : public WzRxObject
{
public:
    // 3 "Not implemented yet" here.
    virtual WzString formatColor(const WzCmColorBase& color) const;
    virtual WzSharedPtr<WzCmColor> parseColor(const WzString& text) const;
    virtual WzString formatLinear(double value) const;
    virtual double parseLinear(const WzString& text) const;
    virtual WzString formatAngle(double radians) const;
    // Reduced into [0, 2 pi).
    virtual double parseAngle(const WzString& text) const;
};

class WzDbUnitsFormatter : public WzDbBaseUnitsFormatter
{
public:
    // Between a stored angle (counter-clockwise from the X axis) and the
    // user's (from ANGBASE, in the direction of ANGDIR); neither reduces.
    virtual double toUserAngle(double angle) const = 0;
    virtual double fromUserAngle(double angle) const = 0;
    // x, y and z by formatLinear, joined by "," without spaces.
    virtual WzString formatPoint(const WzGePoint3d& point) const = 0;
    // Up to three comma-separated lengths; missing ones stay 0.
    virtual WzGePoint3d parsePoint(const WzString& text) const = 0;
    // With the UCS of UCSORG, UCSXDIR, UCSYDIR (Z their cross product).
    virtual WzGePoint3d worldToUcs(const WzGePoint3d& point) const = 0;
    virtual WzGePoint3d ucsToWorld(const WzGePoint3d& point) const = 0;
};

class WzDbUnitsFormatterImpl : public WzDbUnitsFormatter
{
public:
    explicit WzDbUnitsFormatterImpl(WzDbDatabase* pDb = nullptr) noexcept : m_pDb(pDb) {}
    void bind(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
    WzDbDatabase* database() const noexcept { return m_pDb; }

    WzString formatColor(const WzCmColorBase& color) const override;
    WzSharedPtr<WzCmColor> parseColor(const WzString& text) const override;
    // Unbound: the base formatter's settings.
    WzString formatLinear(double value) const override;
    WzString formatAngle(double radians) const override;
    // These need a bound formatter (5 "Invalid input" otherwise).
    double toUserAngle(double angle) const override;
    double fromUserAngle(double angle) const override;
    WzString formatPoint(const WzGePoint3d& point) const override;
    WzGePoint3d parsePoint(const WzString& text) const override;
    WzGePoint3d worldToUcs(const WzGePoint3d& point) const override;
    WzGePoint3d ucsToWorld(const WzGePoint3d& point) const override;

private:
    WzDbDatabase* requireDatabase() const;
    WzDbDatabase* m_pDb;
};

// "BYLAYER", "BYBLOCK", "RGB:r,g,b", the colour index ("7" for the foreground
// colour), "NONE"; the empty text for the other methods.
WzString formatColorText(const WzCmColorBase& color);
// Quotes stripped at both ends, any letter case: "." none, "BYLAYER",
// "BYBLOCK", "RGB:r,g,b" or "r,g,b" (each 0 to 255), a colour name from "RED"
// to "WHITE", or an index 0 to 256 (0 by block, 256 by layer); 5 "Invalid
// input" for anything else.
WzCmColor parseColorText(const WzString& text);
// Fields of a comma-separated colour text: the well-formed separators
// counted from the start until the scan meets something else.
int colorTextSeparatorCount(const WzString& text);

// The default text of a variable's value by its type code.
WzString formatSysVarValue(WzString& text, WzDbDatabase* pDb, const WzResBuf* pValue);

// Form converter of colour variables: 5005 colour text -> 5011 colour
// (direction 1), 5011 colour -> 5005 text (any other direction).
void convertColorSysVar(WzDbDatabase* pDb, WzResBuf* pBuffer, std::int32_t direction);
