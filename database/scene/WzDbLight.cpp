/*
 * Holds the light entity: its properties, its filing to DWG and DXF, its colour and intensity
 * arithmetic, and the handing over of all this to the renderer's light traits. Position and target
 * are the primary data; the stored direction is derived from them and updated by each setter and
 * transform that moves either. The photometric data takes two ways: memory records carry it
 * directly, while saved files carry it in an xrecord in the light's extension dictionary, written
 * by decomposeForSave and taken back by restoreAfterLoad. A DXF block after group 295 is read as
 * well. For drawing, subSetAttributes turns the stored values into candela and a lamp colour.
 */
#include "database/scene/WzDbLight.h"

#include <algorithm>
#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiRenderTraits.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_MEMBERS(WzDbLight, WzDbEntity, AcDbLight)
WZ_DB_DEFINE_CREATOR(AcDbLight, [] { return WzRxObjectPtr(WzDbLight::createObject()); })

namespace
{
// One degree in radians; the cone angles of the light are held in radians.
constexpr double kLightOneDegree = 0.017453292519943295;
const char16_t kPhotometricKey[] = u"ADSK_XREC_PHOTOMETRICLIGHTINFO";

// Gives the data without checking how the light is open. The callers need either a check of their
// own or, as in subHighlight and subErase, no prior write access.
WzDbLightImpl* lightImpl(const WzDbLight* p) { return static_cast<WzDbLightImpl*>(WzDbObjectImpl::getImpl(p)); }
const WzDbLightImpl* lightRead(const WzDbLight* p) { return static_cast<const WzDbLightImpl*>(p->requireReadOpen()); }
// Checks write access before handing out the data, so a setter on a light that is not open for
// writing changes nothing.
WzDbLightImpl* lightWrite(const WzDbLight* p)
{
    p->requireWriteOpen();
    return lightImpl(p);
}

bool lightMapSizeValid(std::int32_t size) noexcept
{
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is
    // 296 and is refused. The range test comes first and also keeps out zero and negative sizes.
    return size >= 64 && size <= 4096 && (size & (size - 1)) == 0;
}

// Shadow maps are powers of two from 64 to 4096: another size read keeps
// the one held. DWG files it in 16 bits, DXF in 32.
struct LightShadowMapSize
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLightImpl& r)
    {
        // The 16 bits are consumed even when the size is refused, so the fields that follow stay
        // in step.
        const std::int16_t size = pFiler->readInt16();
        if (lightMapSizeValid(size)) r.m_shadow.shadowMapSize = size;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLightImpl& r) { pFiler->writeInt16(r.m_shadow.shadowMapSize); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbLightImpl& r)
    {
        // False means the group belongs to another field. A group 91 with a refused size still
        // returns true, since its value has been read.
        if (code != 91) return false;
        const std::int32_t size = pFiler->readInt32();
        // The narrowing cast cannot lose anything, because a valid size is at most 4096.
        if (lightMapSizeValid(size)) r.m_shadow.shadowMapSize = std::int16_t(size);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbLightImpl& r) { pFiler->writeInt32(91, r.m_shadow.shadowMapSize); }
};

// A number read from a record of memory or a file's block, refused when it
// is not finite.
double lightFinite(double value)
{
    if (!std::isfinite(value)) throw WzError_DwgObjectImproperlyRead();
    return value;
}

// The photometric groups after 295, also the round-trip xrecord of older
// files (there the glyph display only when it is not 0).
void writeLightPhotometricGroups(WzDbDxfFiler* pFiler, const WzDbLightImpl& r, bool glyphAlways)
{
    // The web file takes one group, either 300 with the name or 290 for none.
    // readLightPhotometricDxf reads by position and expects exactly one group here, followed by
    // the rest in this very order; a change here has to be made there too, and in the code table
    // of restoreAfterLoad.
    if (!r.m_webFile.isEmpty())
        pFiler->writeString(300, r.m_webFile);
    else
        pFiler->writeBool(290, false);
    pFiler->writeInt16(70, std::int16_t(r.m_intensityUnitKind));
    pFiler->writeDouble(40, r.m_photometricValue);
    pFiler->writeDouble(41, r.m_illuminanceDistance);
    pFiler->writeInt16(71, std::int16_t(r.m_colorKind));
    pFiler->writeDouble(42, r.m_colorTemperature);
    pFiler->writeInt16(72, std::int16_t(r.m_colorPreset));
    for (int i = 0; i < 3; ++i) pFiler->writeDouble(43 + i, r.m_webRotation[i]);
    pFiler->writeInt16(73, std::int16_t(r.m_shadow.shapeKind));
    for (int i = 0; i < 3; ++i) pFiler->writeDouble(46 + i, r.m_shadow.shapeSizes[i]);
    pFiler->writeInt16(74, r.m_shadow.shadowShortValue);
    pFiler->writeInt16(75, r.m_shadow.shadowFlag ? 1 : 0);
    pFiler->writeInt16(76, r.m_hasTarget ? 1 : 0);
    pFiler->writeDouble(49, r.m_storedValue49);
    // These five go out through writeAngle, and the reader takes the same five through readAngle.
    // Code 52 is not used, so 53 follows 51.
    const double angles[5] = {r.m_storedAngle50, r.m_storedAngle51, r.m_directionY, r.m_directionNegX,
                              r.m_storedAngle55};
    const int codes[5] = {50, 51, 53, 54, 55};
    for (int i = 0; i < 5; ++i) pFiler->writeAngle(codes[i], angles[i]);
    if (glyphAlways || r.m_glyphDisplay != 0) pFiler->writeInt16(77, std::int16_t(r.m_glyphDisplay));
}

// The photometric block: only the records of memory hold it (flag first).
struct LightPhotometricBlock
{
    // Mirrors writeDwg field by field. The stream carries no codes, so a field added, dropped or
    // moved on one side alone shifts everything after it. A number that is not finite ends the
    // read with an error, and the fields set before it keep their new values.
    static void readDwg(WzDbDwgFiler* pFiler, WzDbLightImpl& r)
    {
        if (!pFiler->readBool()) return;
        if (pFiler->readBool())
            r.m_webFile = pFiler->readString();
        else
            r.m_webFile = WzString();
        r.m_intensityUnitKind = pFiler->readInt16();
        r.m_photometricValue = lightFinite(pFiler->readDouble());
        r.m_illuminanceDistance = lightFinite(pFiler->readDouble());
        r.m_colorKind = pFiler->readInt16();
        r.m_colorTemperature = lightFinite(pFiler->readDouble());
        r.m_colorPreset = pFiler->readInt16();
        for (double& v : r.m_webRotation) v = lightFinite(pFiler->readDouble());
        r.m_shadow.shapeKind = pFiler->readInt16();
        for (double& v : r.m_shadow.shapeSizes) v = lightFinite(pFiler->readDouble());
        r.m_shadow.shadowShortValue = pFiler->readInt16();
        r.m_shadow.shadowFlag = pFiler->readInt16() != 0;
        r.m_hasTarget = pFiler->readInt16() != 0;
        for (double* p : {&r.m_storedValue49, &r.m_storedAngle50, &r.m_storedAngle51, &r.m_directionY,
                          &r.m_directionNegX, &r.m_storedAngle55})
            *p = lightFinite(pFiler->readDouble());
        r.m_glyphDisplay = pFiler->readInt16();
        r.m_hasPhotometricData = true;
        // Held in memory only: the undo and page records carry it as well.
        for (double& v : r.m_customColor) v = lightFinite(pFiler->readDouble());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbLightImpl& r)
    {
        // The leading flag stands alone when there is no photometric data, and the reader stops
        // after it.
        pFiler->writeBool(r.m_hasPhotometricData);
        if (!r.m_hasPhotometricData) return;
        // A second flag tells whether a name follows, so an empty name takes no string in the
        // record.
        pFiler->writeBool(!r.m_webFile.isEmpty());
        if (!r.m_webFile.isEmpty()) pFiler->writeString(r.m_webFile);
        pFiler->writeInt16(std::int16_t(r.m_intensityUnitKind));
        pFiler->writeDouble(r.m_photometricValue);
        pFiler->writeDouble(r.m_illuminanceDistance);
        pFiler->writeInt16(std::int16_t(r.m_colorKind));
        pFiler->writeDouble(r.m_colorTemperature);
        pFiler->writeInt16(std::int16_t(r.m_colorPreset));
        for (double v : r.m_webRotation) pFiler->writeDouble(v);
        pFiler->writeInt16(std::int16_t(r.m_shadow.shapeKind));
        for (double v : r.m_shadow.shapeSizes) pFiler->writeDouble(v);
        pFiler->writeInt16(r.m_shadow.shadowShortValue);
        pFiler->writeInt16(r.m_shadow.shadowFlag ? 1 : 0);
        pFiler->writeInt16(r.m_hasTarget ? 1 : 0);
        for (double v : {r.m_storedValue49, r.m_storedAngle50, r.m_storedAngle51, r.m_directionY, r.m_directionNegX,
                         r.m_storedAngle55})
            pFiler->writeDouble(v);
        pFiler->writeInt16(std::int16_t(r.m_glyphDisplay));
        for (double v : r.m_customColor) pFiler->writeDouble(v);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbLightImpl& r)
    {
        // A filer writing a file gets no 295 block, because files carry these values in the
        // xrecord made by savePhotometricRecord. Other DXF filers get the block with the glyph
        // display always included, which lets the reader find all 23 fields.
        if (pFiler->kind() == WzDbFiler::FileFiler || !r.m_hasPhotometricData) return;
        pFiler->writeBool(295, false);
        writeLightPhotometricGroups(pFiler, r, true);
    }
};

// LightFieldRows, the field table used by the DWG and DXF filing at the end, is made by this
// include from the rows in the .def file.
#define WZ_ROWS LightFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbLight.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The DXF photometric block after 295, read by position: the group after
// 295 is the web file unless it is 290, then the 23 fields in their order,
// each taking the next group's value whatever its code. It stops at the
// object's end or at a group that holds no number (text, a handle, binary
// data), handing those groups back and keeping what came before.
bool lightGroupHoldsNumber(int code)
{
    switch (dxfValueTypeOfGroupCode(code))
    {
    case 1:
    case 2:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17: return false;
    default: return true;
    }
}

void readLightPhotometricDxf(WzDbDxfFiler* pFiler, WzDbLightImpl& r)
{
    // The flag is set before anything is read: group 295 alone is enough to make the light
    // photometric, even when the block ends at once.
    r.m_hasPhotometricData = true;
    if (pFiler->isAtEndOfData()) return;
    if (pFiler->nextGroupCode() == 290)
    {
        pFiler->readBool();
        r.m_webFile = WzString();
    }
    else
        r.m_webFile = pFiler->readStringValue();
    // Steps to the next group and tells whether it can be one of the numbers. A group that cannot
    // is pushed back, so the loop in readDxfFields meets it again as an ordinary group.
    const auto next = [&]() {
        if (pFiler->isAtEndOfData()) return false;
        if (lightGroupHoldsNumber(pFiler->nextGroupCode())) return true;
        pFiler->pushBackGroup();
        return false;
    };
    // A value that reads as no number (a word under a code of no value kind
    // or one the light does not hold) ends the block as a text group does:
    // the group goes back to the light's own fields, which pass over what
    // they do not hold and judge their own.
    const auto number = [&](auto typedRead, auto& v) {
        // Runs one typed read and stores its result in v only when the read succeeds. Only a
        // bad-file error ends the block quietly; any other error goes on to the caller.
        if (!next()) return false;
        try
        {
            v = typedRead();
        }
        catch (const WzError& e)
        {
            if (e.code() != eBadDxfFile) throw;
            pFiler->pushBackGroup();
            return false;
        }
        return true;
    };
    const auto real = [&](double& v) {
        // A value that is not finite still uses up its place in the sequence and returns true, but
        // the number already held is kept. Returning false would cut off all the fields after it.
        double value = 0.0;
        if (!number([&] { return pFiler->readDouble(); }, value)) return false;
        if (std::isfinite(value)) v = value;
        return true;
    };
    const auto angle = [&](double& v) {
        double value = 0.0;
        if (!number([&] { return pFiler->readAngle(); }, value)) return false;
        if (std::isfinite(value)) v = value;
        return true;
    };
    const auto int16 = [&](std::int32_t& v) {
        return number([&] { return std::int32_t(pFiler->readInt16()); }, v);
    };
    // The integer reader fills 32-bit numbers, while these fields have other types, so they go
    // through locals. The locals start from the values held, which therefore survive when the
    // block ends early.
    std::int32_t shapeKind = r.m_shadow.shapeKind, shortValue = r.m_shadow.shadowShortValue;
    std::int32_t flag = r.m_shadow.shadowFlag ? 1 : 0, target = r.m_hasTarget ? 1 : 0;
    // The order of this chain is the file format. Each && goes on only after a successful read, so
    // the first group that does not fit stops the rest. For instance, a text group after the
    // colour kind leaves the colour temperature and everything behind it as it was.
    const bool whole = int16(r.m_intensityUnitKind) && real(r.m_photometricValue) &&
                       real(r.m_illuminanceDistance) && int16(r.m_colorKind) && real(r.m_colorTemperature) &&
                       int16(r.m_colorPreset) && real(r.m_webRotation[0]) && real(r.m_webRotation[1]) &&
                       real(r.m_webRotation[2]) && int16(shapeKind) && real(r.m_shadow.shapeSizes[0]) &&
                       real(r.m_shadow.shapeSizes[1]) && real(r.m_shadow.shapeSizes[2]) && int16(shortValue) &&
                       int16(flag) && int16(target) && real(r.m_storedValue49) && angle(r.m_storedAngle50) &&
                       angle(r.m_storedAngle51) && angle(r.m_directionY) && angle(r.m_directionNegX) &&
                       angle(r.m_storedAngle55) && int16(r.m_glyphDisplay);
    (void)whole;
    // Copied back whether or not the chain reached its end; a field that was not read gets its old
    // value again.
    r.m_shadow.shapeKind = shapeKind;
    r.m_shadow.shadowShortValue = std::int16_t(shortValue);
    r.m_shadow.shadowFlag = flag != 0;
    r.m_hasTarget = target != 0;
}
} // namespace

namespace
{
// The black-body colours from 1000 K to 20000 K, 500 K apart.
constexpr double kLightKelvinRows[39][3] = {
    {1.0, 0.75, 0.75},           {1.0, 0.76386, 0.730263},    {1.0, 0.787474, 0.710899},
    {1.0, 0.812225, 0.709929},   {1.0, 0.836764, 0.720981},   {1.0, 0.860438, 0.742646},
    {1.0, 0.882938, 0.77311},    {1.0, 0.904141, 0.81058},    {1.0, 0.924027, 0.853459},
    {1.0, 0.942648, 0.900401},   {1.0, 0.961257, 0.95177},    {0.997889, 0.976421, 1.0},
    {0.956737, 0.950378, 1.0},   {0.926, 0.930236, 1.0},      {0.902652, 0.914468, 1.0},
    {0.884705, 0.902022, 1.0},   {0.870803, 0.892153, 1.0},   {0.859997, 0.884317, 1.0},
    {0.851603, 0.878113, 1.0},   {0.845123, 0.873234, 1.0},   {0.840177, 0.869444, 1.0},
    {0.836483, 0.86656, 1.0},    {0.833817, 0.864435, 1.0},   {0.832007, 0.862953, 1.0},
    {0.830915, 0.862019, 1.0},   {0.830431, 0.861556, 1.0},   {0.830465, 0.861499, 1.0},
    {0.830944, 0.861797, 1.0},   {0.831807, 0.862404, 1.0},   {0.833005, 0.863283, 1.0},
    {0.834496, 0.864402, 1.0},   {0.836243, 0.865733, 1.0},   {0.838217, 0.867255, 1.0},
    {0.840393, 0.868945, 1.0},   {0.842748, 0.870788, 1.0},   {0.845262, 0.872768, 1.0},
    {0.847921, 0.874872, 1.0},   {0.850708, 0.877088, 1.0},   {0.853613, 0.879406, 1.0},
};

constexpr double kLightPresets[14][3] = {
    {1, 1, 1},
    {1, 0.993047, 0.898936},
    {1, 0.993043, 0.898932},
    {1, 0.978353, 0.868331},
    {0.975703, 1, 0.975703},
    {1, 0.957703, 0.841648},
    {1, 0.989105, 1},
    {1, 0.970823, 0.860656},
    {1, 0.970819, 0.860652},
    {1, 0.982097, 0.882574},
    {0.917281, 1, 0.917281},
    {0.870988, 1, 0.870988},
    {1, 0.928827, 0.800875},
    {1, 0.903386, 0.8},
};

// The temperature of a row, with the row held within the table: row 0 is 1000, row 1 is 1500 and
// row 38 is 20000. Rows outside give the value of the nearest end.
double lightKelvinOf(int row) noexcept { return 1000.0 + 500.0 * std::clamp(row, 0, 38); }
} // namespace

// Blends four neighbouring rows with a uniform cubic B-spline, which gives a smooth run of colours
// that passes near the rows rather than through them. Temperatures outside the table take its
// nearest end, and one that is not finite counts as 1000. The output is three components, red,
// green and blue.
void wzKelvinToColor(double kelvin, double rgb[3]) noexcept
{
    const double t = std::isfinite(kelvin) ? std::clamp(kelvin, 1000.0, 20000.0) : 1000.0;
    // k becomes the first row above t, so t lies between rows k - 1 and k. For 1250 that is k = 1,
    // between 1000 and 1500, with u = 0.5. As t is at least 1000, k is at least 1 here.
    int k = 0;
    while (k <= 38 && lightKelvinOf(k) <= t) ++k;
    // At 20000 no row lies above t. With k = 40 all four rows clamp to the last one, and the
    // result is exactly that row; 39 would still mix in row 37.
    if (k > 38) k = 40;
    // Rows beyond an end repeat the end row, so the spline has four points everywhere. The lambda
    // returns a pointer into the table, not a copy.
    const auto row = [](int i) { return kLightKelvinRows[std::clamp(i, 0, 38)]; };
    const double t0 = lightKelvinOf(k - 1), t1 = lightKelvinOf(k);
    // Both temperatures are 20000 at the upper end, where the division would be by zero.
    const double u = t1 == t0 ? 0.0 : (t - t0) / (t1 - t0);
    const double* p0 = row(k - 2);
    const double* p1 = row(k - 1);
    const double* p2 = row(k);
    const double* p3 = row(k + 1);
    // The B-spline polynomial with its four coefficients, from u cubed down to the constant. At u
    // = 0 it is (p0 + 4 p1 + p2) / 6: for 1000 K, green is (5 * 0.75 + 0.76386) / 6, about 0.7523.
    // At u = 0.5 the weights are 1, 23, 23 and 1 over 48.
    for (int c = 0; c < 3; ++c)
        rgb[c] = ((-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * u * u * u + (3 * p0[c] - 6 * p1[c] + 3 * p2[c]) * u * u +
                  (-3 * p0[c] + 3 * p2[c]) * u + (p0[c] + 4 * p1[c] + p2[c])) /
                 6.0;
}

// Presets 0 to 13 come from the table and 14 takes the custom colour; any other number, negative
// ones included, gives black. The custom colour must be given as an array even when the preset
// does not use it.
void wzPresetLightColor(std::int32_t preset, const double custom[3], double rgb[3]) noexcept
{
    for (int c = 0; c < 3; ++c)
        rgb[c] = preset >= 0 && preset < 14 ? kLightPresets[preset][c] : preset == 14 ? custom[c] : 0.0;
}

// Brings the photometric value to one unit, whatever unit it was entered in. Kind 2 is an
// illuminance at a distance, kind 1 a flux spread over the light's cone, and any other kind passes
// through unchanged.
double WzDbLightImpl::candelaIntensity() const noexcept
{
    const double v = m_photometricValue;
    // Illuminance grows into intensity with the square of the distance: a value of 3 at a distance
    // of 2000 gives 4000000 * 3 / 1000000 = 12.
    if (m_intensityUnitKind == 2) return m_illuminanceDistance * m_illuminanceDistance * v / 1000000.0;
    if (m_intensityUnitKind != 1) return v;
    // The full opening angle into which the light shines. It starts as a whole turn, which means
    // every direction; type 1 takes half a turn and type 3 the angle midway between hotspot and
    // falloff, so 0.8 and 1.0 give 0.9.
    double cone = 2.0 * 3.14159265358979323846;
    if (m_lightType == 1)
        cone = 3.14159265358979323846;
    else if (m_lightType == 3)
        cone = m_hotspotAngle + (m_falloffAngle - m_hotspotAngle) * 0.5;
    // The solid angle of a cone from its full opening angle. The whole turn gives 2 * 2 * pi = 4
    // pi, so a flux of 1256.6 becomes about 100; half a turn gives the hemisphere, 2 pi.
    const double solid = (1.0 - std::cos(cone * 0.5)) * 2.0 * 3.14159265358979323846;
    // A cone of angle 0 holds no solid angle: the value stays as given.
    return solid > 0.0 && std::isfinite(solid) ? v / solid : v;
}

// Loads the web file at the first call that has a database and keeps the outcome in m_webState: -1
// not tried, 0 failed, 1 loaded. Later calls answer from that state without touching the file.
bool WzDbLightImpl::resolveWebFile(WzDbDatabase* pDb) const
{
    // Without a database the state is left at -1, so a call after the light has joined one can
    // still try.
    if (m_webState != -1 || !pDb) return m_webState == 1;
    // Marked as failed before the attempt, so an empty name or a file that does not load is not
    // tried again at each redraw.
    m_webState = 0;
    if (!m_webFile.isEmpty() && m_webData.load(m_webFile, pDb->appServices(), pDb) && m_webData.isLoaded())
        m_webState = 1;
    return m_webState == 1;
}

void WzDbLightImpl::photometricColor(double rgb[3]) const noexcept
{
    // Kind 0 takes the colour from the temperature and kind 1 from the preset, where preset 14
    // again leads to the custom colour. All other kinds use the custom colour directly.
    if (m_colorKind == 0)
        wzKelvinToColor(m_colorTemperature, rgb);
    else if (m_colorKind == 1)
        wzPresetLightColor(m_colorPreset, m_customColor, rgb);
    else
        for (int c = 0; c < 3; ++c) rgb[c] = m_customColor[c];
}

WzDbLightImpl::WzDbLightImpl()
{
    // A new light is white.
    m_lightColor.setRGB(255, 255, 255);
}

// Stores the horizontal direction from position to target as two numbers: the Y part and the
// negated X part of the unit vector. For an offset of (3, 4) they are 0.8 and -0.6. It must run
// after each change of position or target, because nothing else keeps the pair in step with them.
void WzDbLightImpl::updateDirection() noexcept
{
    const WzGeVector3d d = m_targetLocation - m_position;
    // A target straight above or below, or at the position itself, has no horizontal direction.
    // The pair then stays at 1 and 0, the value for a light pointing along Y.
    m_directionY = 1.0;
    m_directionNegX = 0.0;
    const double length = std::hypot(d.x, d.y);
    // Written as a negated comparison so that a NaN length leaves here too.
    if (!(length > 1e-10) || !std::isfinite(length)) return;
    m_directionY = d.y / length;
    m_directionNegX = -d.x / length;
}

void WzDbLightImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // Files keep the photometric data only in the round-trip xrecord, made
    // anew from what the light holds now.
    if (since(version, WzDwgVersion::R13)) savePhotometricRecord(pObject);
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    // R13 and R14 drawings hold lights (as custom objects) in DWG; their DXF
    // and every R12 file do not.
    if (before(version, WzDwgVersion::R13) || (before(version, WzDwgVersion::R2000) && format == 1))
    {
        // Format 1 is DXF. The light is erased for the releases that cannot hold it, and the
        // return keeps the version marker from being added to an erased object.
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        pObject->erase(true);
        return;
    }
    if (before(version, WzDwgVersion::R2007)) appendSavedByObjectVersion(pObject);
}

// Replaces the photometric xrecord in three steps: the old one is removed, the extension
// dictionary is dropped if that left it empty, and a new record is made when the light has
// photometric data. A light without such data thus ends up without a stale record.
void WzDbLightImpl::savePhotometricRecord(WzDbObject* pObject)
{
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    const WzString key(kPhotometricKey);
    if (!m_extDictId.isNull())
    {
        WzDbObjectPtr pDictObject;
        if (m_extDictId.openObject(pDictObject, WzDb::kForWrite, false) == eOk)
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get()); pDict && pDict->has(key))
            {
                // Taking the key out of the dictionary does not have to erase the record, so the
                // record is opened by its id and erased as well.
                const WzDbObjectId oldId = pDict->removeByKey(key);
                WzDbObjectPtr pOld;
                if (!oldId.isNull() && oldId.openObject(pOld, WzDb::kForWrite, false) == eOk) pOld->erase(true);
            }
        // Lets go of the dictionary, open for writing until now, before
        // dropEmptyExtensionDictionary works on it.
        pDictObject = WzDbObjectPtr();
        pObject->dropEmptyExtensionDictionary();
    }
    if (!m_hasPhotometricData) return;
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject, key, 1);
    // The record is emptied before the filer fills it, so no older groups remain in front of the
    // new ones.
    pRecord->setDataChain(nullptr);
    WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), pObject->database());
    // Written with the glyph display left out when it is 0. The reader looks at codes here and not
    // at positions, so the gap does no harm.
    writeLightPhotometricGroups(&filer, *this, false);
}

// The counterpart of decomposeForSave: moves the values of the xrecord into the light and then
// removes the record, and the dictionary too if it is empty. The record exists only in files; in a
// loaded drawing the light's own fields are the single source.
void WzDbLightImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    if (before(version, WzDwgVersion::R2007)) dropSavedByObjectVersion(pObject);
    if (m_extDictId.isNull()) return;
    WzDbObjectPtr pDictObject;
    if (m_extDictId.openObject(pDictObject, WzDb::kForWrite, false) != eOk) return;
    auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get());
    // Each early return up to the xrecord check leaves the dictionary and its entry as they were,
    // and the light without data from them.
    if (!pDict) return;
    WzDbObjectPtr pEntry;
    const WzDbObjectId entryId = pDict->getAt(WzString(kPhotometricKey));
    if (entryId.isNull() || entryId.openObject(pEntry, WzDb::kForWrite, false) != eOk) return;
    const auto* pRecord = dynamic_cast<const WzDbXrecord*>(pEntry.get());
    if (!pRecord) return;
    // The presence of the record makes the light photometric, whatever the record holds.
    m_hasPhotometricData = true;
    std::int32_t* const ints[] = {&m_intensityUnitKind, &m_colorKind, &m_colorPreset, &m_shadow.shapeKind};
    const WzResBufPtr pChain = pRecord->dataChain();
    // Groups are matched by code in any order, unlike the DXF block after 295. A code that is
    // missing leaves its field alone, one that is unknown is passed over, and of several with the
    // same code the last wins.
    for (WzResBufPtr p = pChain; p; p = p->next())
    {
        try
        {
            const int code = p->typeCode();
            if (code == 300)
                m_webFile = p->stringValue();
            else if (code == 290)
                m_webFile = WzString();
            else if (code >= 70 && code <= 77)
            {
                const std::int16_t v = p->int16Value();
                switch (code)
                {
                case 70: *ints[0] = v; break;
                case 71: *ints[1] = v; break;
                case 72: *ints[2] = v; break;
                case 73: *ints[3] = v; break;
                case 74: m_shadow.shadowShortValue = v; break;
                case 75: m_shadow.shadowFlag = v != 0; break;
                case 76: m_hasTarget = v != 0; break;
                default: m_glyphDisplay = v; break;
                }
            }
            else if ((code >= 40 && code <= 55) && code != 52)
            {
                const double v = p->doubleValue();
                // A number that is not finite is skipped, and the field keeps its value.
                if (!std::isfinite(v)) continue;
                // The table is indexed by the code less 40, so 43 leads to entry 3, the first web
                // rotation. Its order must match the codes in writeLightPhotometricGroups. The
                // null entry stands at 12 for code 52, which the condition above keeps out.
                double* const reals[] = {&m_photometricValue, &m_illuminanceDistance, &m_colorTemperature,
                                         &m_webRotation[0], &m_webRotation[1], &m_webRotation[2],
                                         &m_shadow.shapeSizes[0], &m_shadow.shapeSizes[1], &m_shadow.shapeSizes[2],
                                         &m_storedValue49, &m_storedAngle50, &m_storedAngle51, nullptr,
                                         &m_directionY, &m_directionNegX, &m_storedAngle55};
                *reals[code - 40] = v;
            }
        }
        catch (const WzError&)
        {
            // An item of another kind than its code says is passed over; the
            // others still count.
        }
    }
    // The values now live in the light, so the record goes. Removal may already have erased the
    // entry, hence the test before erasing it.
    pDict->removeByKey(WzString(kPhotometricKey));
    if (!pEntry->isErased()) pEntry->erase(true);
    if (pDict->numEntries() == 0)
    {
        pDict->erase(true);
        // The id is cleared with the dictionary; otherwise the light would go on naming an erased
        // object.
        m_extDictId = WzDbObjectId();
    }
}

WzDbLight::WzDbLight(WzDbLightImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbLight> WzDbLight::createObject() { return wzCreateObjectWithImpl<WzDbLight, WzDbLightImpl>(); }

WzString WzDbLight::name() const { return lightRead(this)->m_name; }
void WzDbLight::setName(const WzString& name) { lightWrite(this)->m_name = name; }
std::int32_t WzDbLight::lightType() const { return lightRead(this)->m_lightType; }
// Stores the number without a check. It also decides the drawable type, the branch taken in
// subSetAttributes and the cone used for the intensity, so those places belong together.
void WzDbLight::setLightType(std::int32_t type) { lightWrite(this)->m_lightType = type; }
bool WzDbLight::isOn() const { return lightRead(this)->m_isOn; }
void WzDbLight::setOn(bool on) { lightWrite(this)->m_isOn = on; }
WzCmColor WzDbLight::lightColor() const { return lightRead(this)->m_lightColor; }
void WzDbLight::setLightColor(const WzCmColor& color) { lightWrite(this)->m_lightColor = color; }
double WzDbLight::intensity() const { return lightRead(this)->m_intensity; }
void WzDbLight::setIntensity(double intensity) { lightWrite(this)->m_intensity = intensity; }
LightShadowSettings WzDbLight::shadowSettings() const { return lightRead(this)->m_shadow; }
LightAttenuation WzDbLight::attenuation() const { return lightRead(this)->m_attenuation; }
void WzDbLight::setAttenuation(const LightAttenuation& attenuation) { lightWrite(this)->m_attenuation = attenuation; }
double WzDbLight::hotspotAngle() const { return lightRead(this)->m_hotspotAngle; }
double WzDbLight::falloffAngle() const { return lightRead(this)->m_falloffAngle; }
WzGePoint3d WzDbLight::position() const { return lightRead(this)->m_position; }
WzGePoint3d WzDbLight::targetLocation() const { return lightRead(this)->m_targetLocation; }
bool WzDbLight::hasPhotometricData() const { return lightRead(this)->m_hasPhotometricData; }
double WzDbLight::photometricValue() const { return lightRead(this)->m_photometricValue; }
WzString WzDbLight::webFile() const { return lightRead(this)->m_webFile; }
double WzDbLight::directionY() const { return lightRead(this)->m_directionY; }
double WzDbLight::directionNegX() const { return lightRead(this)->m_directionNegX; }

// Besides storing the settings, decides whether they make the light photometric. Shape, sizes and
// the short value are filed with the photometric data, so any of them off its neutral value has to
// raise the flag or it would not be saved. The flag is never lowered here.
void WzDbLight::setShadowSettings(const LightShadowSettings& settings)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_shadow = settings;
    const auto nearZero = [](double v) { return std::fabs(v) <= 1e-10; };
    // Neutral means a valid map size, a short value of 16, no flag, shape kind 4 and three sizes
    // of zero. A shape size of 2, for example, turns the photometric data on.
    const bool neutral = (lightMapSizeValid(settings.shadowMapSize) || settings.shadowMapSize == 256) &&
                         settings.shadowShortValue == 16 && !settings.shadowFlag && settings.shapeKind == 4 &&
                         nearZero(settings.shapeSizes[0]) && nearZero(settings.shapeSizes[1]) &&
                         nearZero(settings.shapeSizes[2]);
    if (!neutral) p->m_hasPhotometricData = true;
}

// Keeps the falloff cone at least as wide as the hotspot and both within their limits, which are 0
// to 159 degrees for the hotspot and 1 to 160 for the falloff. Angles are in radians.
void WzDbLight::setHotspotAndFalloff(double hotspot, double falloff)
{
    WzDbLightImpl* p = lightWrite(this);
    // A falloff that is not wider becomes the hotspot plus one degree, before the limits apply. A
    // hotspot of 170 degrees with a falloff of 100 becomes 170 and 171, and then 159 and 160.
    if (hotspot >= falloff) falloff = hotspot + kLightOneDegree;
    p->m_hotspotAngle = std::clamp(hotspot, 0.0, 2.775073510670984);
    p->m_falloffAngle = std::clamp(falloff, kLightOneDegree, 2.792526803190927);
}

void WzDbLight::setPosition(const WzGePoint3d& position)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_position = position;
    p->updateDirection();
}

void WzDbLight::setTargetLocation(const WzGePoint3d& target)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_targetLocation = target;
    p->updateDirection();
}

void WzDbLight::setLightDirection(const WzGeVector3d& direction)
{
    WzDbLightImpl* p = lightWrite(this);
    // The direction is kept as a target point, so its length matters: it becomes the distance from
    // the light to its target.
    p->m_targetLocation = p->m_position + direction;
    p->updateDirection();
}

WzGiDrawable::DrawableType WzDbLight::drawableType() const
{
    // The light type numbers are used directly as drawable types, so the two numberings must
    // agree.
    return DrawableType(lightRead(this)->m_lightType);
}

// Passes the light's state to the renderer in layers: first what all lights share, then what the
// type needs, and within that the physical intensity and lamp colour for a photometric light.
// Traits that are not light traits get the entity attributes and nothing more.
std::uint32_t WzDbLight::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    const WzDbLightImpl* p = lightRead(this);
    const std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits) | 0x800u | 0x1000u;
    const WzSmartPtr<WzGiStandardLightTraits> pStandard = tryCast<WzGiStandardLightTraits>(pTraits);
    if (!pStandard) return flags;
    pStandard->setOn(p->m_isOn);
    pStandard->setLightColor(p->m_lightColor.entityColor());
    pStandard->setIntensity(p->m_intensity);
    pStandard->setShadowParameters(wzShadowParametersOf(p->m_shadow));
    double rgb[3];
    p->photometricColor(rgb);
    const WzGiLampColor lamp{rgb[0], rgb[1], rgb[2]};
    const WzGiLightAttenuation attenuation{p->m_attenuation.attenuationType, p->m_attenuation.useLimits,
                                           p->m_attenuation.startLimit, p->m_attenuation.endLimit};
    // Light traits of the wrong kind for this type are an error, not something to pass over. The
    // common settings have already been made when it throws.
    const auto required = [&](auto* pKind, const WzRxClass* pClass) {
        if (!pKind) throw WzError_NotThatKindOfClass(pTraits->dynamicClass(), pClass);
    };
    switch (p->m_lightType)
    {
    case 1:
    {
        const WzSmartPtr<WzGiDistantLightTraits> pDistant = tryCast<WzGiDistantLightTraits>(pTraits);
        required(pDistant.get(), WzGiDistantLightTraits::desc());
        // A distant light has no place of its own; only the vector from position to target is
        // passed on, with its length left as it is.
        pDistant->setLightDirection(p->m_targetLocation - p->m_position);
        pDistant->setIsSunlight(false);
        if (p->m_hasPhotometricData)
        {
            pDistant->setPhysicalIntensity(p->candelaIntensity());
            pDistant->setLampColor(lamp);
        }
        break;
    }
    case 2:
    case 10:
    {
        const WzSmartPtr<WzGiPointLightTraits> pPoint = tryCast<WzGiPointLightTraits>(pTraits);
        required(pPoint.get(), WzGiPointLightTraits::desc());
        pPoint->setPosition(p->m_position);
        pPoint->setAttenuation(attenuation);
        if (p->m_hasPhotometricData)
        {
            pPoint->setPhysicalIntensity(p->candelaIntensity());
            pPoint->setLampColor(lamp);
            // A point light has a target only as part of its photometric data; the location is
            // passed on just when it counts.
            pPoint->setHasTarget(p->m_hasTarget);
            if (p->m_hasTarget) pPoint->setTargetLocation(p->m_targetLocation);
        }
        // A web light is a point light with a distribution file added, so its own traits are
        // optional. File name and rotation are passed on in any case, the measured values only
        // when the file could be loaded.
        if (p->m_lightType == 10)
            if (const WzSmartPtr<WzGiWebLightTraits> pWeb = tryCast<WzGiWebLightTraits>(pTraits))
            {
                pWeb->setWebFileName(p->m_webFile);
                pWeb->setWebRotation(WzGeVector3d(p->m_webRotation[0], p->m_webRotation[1], p->m_webRotation[2]));
                if (p->resolveWebFile(database()))
                {
                    pWeb->setWebValue(p->m_webData.maximumIntensity());
                    pWeb->setWebCode1(p->m_webData.photometricType());
                    pWeb->setWebCode2(p->m_webData.symmetry());
                    pWeb->setWebFlag(p->m_webData.horizontalAngles90To270());
                }
            }
        break;
    }
    case 3:
    {
        const WzSmartPtr<WzGiSpotLightTraits> pSpot = tryCast<WzGiSpotLightTraits>(pTraits);
        required(pSpot.get(), WzGiSpotLightTraits::desc());
        pSpot->setPosition(p->m_position);
        pSpot->setTargetLocation(p->m_targetLocation);
        pSpot->setAttenuation(attenuation);
        pSpot->setHotspotAndFalloff(p->m_hotspotAngle, p->m_falloffAngle);
        if (p->m_hasPhotometricData)
        {
            pSpot->setPhysicalIntensity(p->candelaIntensity());
            pSpot->setLampColor(lamp);
        }
        break;
    }
    default:
        break;
    }
    return flags;
}

// Moves both points and scales the lengths that belong to the light. The cone angles are left
// alone, since the stored angles do not depend on size.
WzResult WzDbLight::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbLightImpl* p = lightWrite(this);
    p->m_targetLocation.transformBy(xform);
    p->m_position.transformBy(xform);
    p->updateDirection();
    if (p->m_lightType != 1)
    {
        // The scale is the longest of the three column lengths of the matrix, so an uneven scaling
        // by 2, 3 and 1 counts as 3 and an end limit of 10 becomes 30. A rotation has columns of
        // length 1 and changes nothing. Type 1 is left out.
        double scale = 0.0;
        for (int c = 0; c < 3; ++c)
            scale = std::max(scale, std::sqrt(xform(0, c) * xform(0, c) + xform(1, c) * xform(1, c) +
                                              xform(2, c) * xform(2, c)));
        for (double* v : {&p->m_attenuation.endLimit, &p->m_attenuation.startLimit, &p->m_shadow.shapeSizes[0],
                          &p->m_shadow.shapeSizes[1], &p->m_shadow.shapeSizes[2]})
            *v *= scale;
    }
    // The extended data attached to the entity goes through the same transform as the light.
    transformXData(this, xform);
    return eOk;
}

// Remembers the highlight only for lights whose drawing may differ with it, and marks their
// graphics as changed so they are drawn again. The method is const, so the write access needed for
// this is obtained here. The entity's own highlighting runs in every case.
void WzDbLight::subHighlight(bool doIt, const WzDbSubentityPath* pSubId, bool highlightAll) const
{
    const WzDbLightImpl* p = lightImpl(this);
    if (doIt != p->m_highlighted)
    {
        const WzDbDatabase* pDb = database();
        // A light outside a database is judged as if the lighting units were 2, that is, not 0.
        const std::int16_t units = pDb ? pDb->getLIGHTINGUNITS() : std::int16_t(2);
        bool record = false;
        // Type 1 is never recorded. A point or web light with a target is, and so is a spot light.
        // Otherwise it depends on the units: limits in use count when they are 0, and an intensity
        // given as an illuminance when they are not.
        if (p->m_lightType == 1)
            record = false;
        else if ((p->m_lightType == 2 || p->m_lightType == 10) && p->m_hasTarget)
            record = true;
        else
            record = p->m_lightType == 3 || (p->m_attenuation.useLimits && units == 0) ||
                     (p->m_intensityUnitKind == 2 && units != 0);
        if (record)
        {
            auto* pSelf = const_cast<WzDbLight*>(this);
            // If the light cannot be opened for writing, the state is not recorded and the call
            // goes on without an error.
            if (!isWriteEnabled() && pSelf->upgradeOpen() != eOk) record = false;
        }
        if (record)
        {
            WzDbLightImpl* pWrite = lightImpl(this);
            pWrite->m_highlighted = doIt;
            pWrite->setFlags(WzDbObjectImpl::kGraphicsChanged);
        }
    }
    WzDbEntity::subHighlight(doIt, pSubId, highlightAll);
}

WzResult WzDbLight::subErase(bool erasing)
{
    // The mark is cleared before the erase, so a light brought back later does not return as
    // highlighted.
    if (erasing) lightImpl(this)->m_highlighted = false;
    return WzDbEntity::subErase(erasing);
}

namespace
{
// The light's DWG filing for its entry points (WzDbFiledClass.h): its read
// opens it for writing first and keeps what a failed read set.
struct LightFiledClass
{
    using Impl = WzDbLightImpl;
    using Rows = LightFieldRows;
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kLeavesFailedRead = true;
};
} // namespace

WZ_FILED_DWG(WzDbLight, WzDbEntity, LightFiledClass)

WzResult WzDbLight::readDxfFields(WzDbDxfFiler* pFiler)
{
    // Reads the entity part first, then the groups of the light until its data ends. Each group
    // goes to one of three places: a repeated 90 to the colour, 295 to the photometric block, and
    // all others to the field table.
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    // A record without the marker succeeds and leaves the light's own fields untouched, the two
    // limits included.
    if (!pFiler->atSubclassData(WzString(u"AcDbLight"))) return eOk;
    WzDbLightImpl* p = lightImpl(this);
    bool versionRead = false, startRead = false, endRead = false;
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 90 && versionRead)
        {
            // Files of 2000 give the colour as a second 90 where later
            // releases give 63. A value that names no colour keeps the
            // colour held rather than losing the light.
            const std::uint32_t packed = std::uint32_t(pFiler->readInt32());
            try
            {
                p->m_lightColor.setColor(packed);
            }
            catch (const WzError&)
            {
            }
            continue;
        }
        if (code == 295)
        {
            // The value of 295 is read only to move past it. The group's presence announces the
            // block, and the writer here always gives it as false.
            pFiler->readBool();
            readLightPhotometricDxf(pFiler, *p);
            continue;
        }
        // Noted before the table reads the group, so the first 90 counts as the version and only a
        // later one as a colour. Codes 41 and 42 within the photometric block are consumed there
        // and do not count as limits.
        versionRead = versionRead || code == 90;
        startRead = startRead || code == 41;
        endRead = endRead || code == 42;
        wzfields::readDxfGroupRows(pFiler, code, *p, LightFieldRows{});
    }
    // Limits that the file does not give are set to 1 and 10, replacing whatever the light held
    // before the read.
    if (!startRead) p->m_attenuation.startLimit = 1.0;
    if (!endRead) p->m_attenuation.endLimit = 10.0;
    return eOk;
}

// The order is fixed by the reader: the entity's groups, then the subclass marker, then the rows
// of the same table that reads them.
void WzDbLight::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbLightImpl* p = lightRead(this);
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbLight"));
    wzfields::writeDxfTable(pFiler, *p, LightFieldRows{});
}
