/*
 * Supplies the default behaviour that concrete filers inherit. Version and database questions go
 * to the controller if there is one and get fixed answers otherwise. The compact DWG forms fall
 * back on the plain virtual reads and writes, and thickness, normal and extrusion are built from
 * those, so reader and writer must take the same version branch to stay in step on the stream.
 * Lineweights convert through one table used both ways.
 */
#include "database/filing/WzDbFiler.h"

#include "database/filing/WzBitBuffer.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbProxyData.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbFiler, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbDwgFiler, WzDbFiler)

WzResult WzDbFiler::filerStatus() const { throw WzError(eNotApplicable); }
void WzDbFiler::resetFilerStatus() { throw WzError(eNotApplicable); }

WzDbDatabase* WzDbFiler::database() const { return controllerDatabase(); }

// Non-virtual, so a filer that overrides database() can still ask for the controller's one.
WzDbDatabase* WzDbFiler::controllerDatabase() const
{
    const WzDbFilerController* pController = controller();
    return pController ? pController->database() : nullptr;
}

int WzDbFiler::fileVersion(int* pMaintenance) const
{
    if (const WzDbFilerController* pController = controller()) return pController->version(pMaintenance);
    if (pMaintenance) *pMaintenance = WzDb::kCurrentMaintenance;
    return WzDb::kCurrentFileVersion;
}

void WzDbFiler::setController(WzDbFilerController*) { throw WzError(eNotApplicable); }
WzDbFilerController* WzDbFiler::controller() const { return nullptr; }

bool WzDbDwgFiler::usesReferences() const { return true; }

void WzDbDwgFiler::addReference(const WzDbObjectId& id, WzDb::ReferenceType type)
{
    if (WzDbFilerController* pController = controller()) pController->handleReference(id, type);
}

double WzDbDwgFiler::readRawDouble() { return readDouble(); }
void WzDbDwgFiler::writeRawDouble(double value) { writeDouble(value); }
double WzDbDwgFiler::readDoubleWithDefault(double) { return readDouble(); }
void WzDbDwgFiler::writeDoubleWithDefault(double value, double) { writeDouble(value); }
WzGePoint2d WzDbDwgFiler::readRawPoint2d() { return readPoint2d(); }
void WzDbDwgFiler::writeRawPoint2d(const WzGePoint2d& value) { writePoint2d(value); }

void WzDbDwgFiler::readLinePoints(WzGePoint3d& start, WzGePoint3d& end)
{
    start = readPoint3d();
    end = readPoint3d();
}

void WzDbDwgFiler::writeLinePoints(const WzGePoint3d& start, const WzGePoint3d& end)
{
    writePoint3d(start);
    writePoint3d(end);
}

WzGeScale3d WzDbDwgFiler::readScaleWithDefaults() { return readScale3d(); }
void WzDbDwgFiler::writeScaleWithDefaults(const WzGeScale3d& value) { writeScale3d(value); }
std::uint8_t WzDbDwgFiler::readRawChar() { return readUInt8(); }
void WzDbDwgFiler::writeRawChar(std::uint8_t value) { writeUInt8(value); }

std::uint64_t WzDbDwgFiler::bitsLeft() const noexcept { return ~std::uint64_t(0); }
// Goes through the virtual call, so overriding bitsLeft() alone changes both answers.
std::uint64_t WzDbDwgFiler::referenceBitsLeft() const noexcept { return bitsLeft(); }

void WzDbDwgFiler::readRecordRest(WzBitBuffer&, WzBitBuffer&, WzArray<WzDbProxyReference>&) {}

void WzDbDwgFiler::writeBits(const WzBitBuffer& bits)
{
    const std::uint64_t n = bits.validBitCount();
    const WzUInt8Array& bytes = bits.bytes();
    // Bits leave each byte highest first: bit 10 is in byte 1, shifted right by 7 - 2 = 5.
    for (std::uint64_t i = 0; i < n; ++i)
        writeBool(((bytes[WzUInt8Array::size_type(i / 8)] >> (7 - i % 8)) & 1) != 0);
}

void WzDbDwgFiler::writeStringPartBits(const WzBitBuffer&) {}

// Thickness and extrusion carry a default flag from R2000 on.
double WzDbDwgFiler::readThickness()
{
    // Before R2000 the short circuit keeps readBool() from running, so no flag is consumed; a set
    // flag means no double follows.
    if (since(fileVersion(), WzDwgVersion::R2000) && readBool()) return 0.0;
    return readDouble();
}

WzGeVector3d WzDbDwgFiler::readNormalDirection()
{
    WzGeVector3d v = readVector3d();
    // A normal along z is snapped to unit length: (0, 0, 0.5) becomes (0, 0, 1), while a z of zero
    // gives -1. Other vectors pass through unnormalised.
    if (v.x == 0.0 && v.y == 0.0) v.z = v.z > 0.0 ? 1.0 : -1.0;
    return v;
}

WzGeVector3d WzDbDwgFiler::readExtrusion()
{
    if (since(fileVersion(), WzDwgVersion::R2000) && readBool()) return WzGeVector3d(0.0, 0.0, 1.0);
    return readNormalDirection();
}

void WzDbDwgFiler::writeThickness(double value)
{
    if (since(fileVersion(), WzDwgVersion::R2000))
    {
        // Values within 1e-10 of zero are reduced to the flag, so 5e-11 reads back as exactly 0.
        if (value > 1e-10 || value < -1e-10)
        {
            writeBool(false);
            writeDouble(value);
        }
        else
            writeBool(true);
        return;
    }
    writeDouble(value);
}

void WzDbDwgFiler::writeNormalDirection(const WzGeVector3d& normal)
{
    if (normal.x == 0.0 && normal.y == 0.0)
        writeVector3d(WzGeVector3d(0.0, 0.0, normal.z > 0.0 ? 1.0 : -1.0));
    else
        writeVector3d(normal);
}

void WzDbDwgFiler::writeExtrusion(const WzGeVector3d& normal)
{
    if (since(fileVersion(), WzDwgVersion::R2000))
    {
        // The comparison is exact: (0, 0, 2) clears the flag, and writeNormalDirection then stores
        // it as (0, 0, 1).
        const bool bDefault = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
        writeBool(bDefault);
        if (bDefault) return;
    }
    writeNormalDirection(normal);
}

namespace
{
// The position is the stored index, so entries must keep their places. The zeros at 24 to 27 are
// never answered by the lookup by value, which finds 0 at index 0 first.
constexpr int kLineweights[32] = {0,   5,   9,   13,  15,  18,  20,  25,  30,  35,  40,  50,  53,  60,  70, 80,
                                  90,  100, 106, 120, 140, 158, 200, 211, 0,   0,   0,   0,   -1,  -1,  -2, -3};
} // namespace

int lineweightFromIndex(int index) noexcept
{
    if (index < 0 || index > 31) return -1;
    return kLineweights[index];
}

int indexFromLineweight(int lineweight) noexcept
{
    // Entry 28 counts as 0 here, so -1 maps to 29 and 0 to 0.
    for (int i = 0; i < 32; ++i)
    {
        const int v = i == 28 ? 0 : kLineweights[i];
        if (v == lineweight) return i;
    }
    // Lies outside 0 to 31, so it cannot be taken for an index; lineweightFromIndex turns it into
    // -1.
    return 255;
}

// The tests come before each read, so a call made when the data has already ended consumes
// nothing.
void WzDbDxfFiler::skipToEndOfSubclass()
{
    while (!atEndOfFile() && !isAtEndOfData()) nextGroupCode();
}
