#pragma once
// The named steps the detail and section view styles share in their field
// tables: the class version, the DXF section markers, the colours (whose DXF
// groups are optional) and what the internal filers carry after the last
// field.

#include <cstdint>

#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/versions/WzDwgVersion.h"

namespace wzviewstyle
{
// The class version, 0: another makes the style a proxy. DXF has it as 70 0
// followed by 71 0.
struct ClassVersion
{
    template <class R> static WzResult readDwg(WzDbDwgFiler* pFiler, R&)
    {
        return pFiler->readInt16() == 0 ? eOk : eMakeMeProxy;
    }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R&) { pFiler->writeInt16(0); }
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R&)
    {
        if (code != 70 || pFiler->readInt16() != 0) return false;
        return pFiler->nextGroupCode() == 71 && pFiler->readInt16() == 0;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R&)
    {
        pFiler->writeInt16(70, 0);
        pFiler->writeInt16(71, 0);
    }
};

// The DXF marker that opens section N (71 N); DWG has none.
template <int N> struct Section
{
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R&)
    {
        return code == 71 && pFiler->readInt16() == N;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R&) { pFiler->writeInt16(71, N); }
};

// A colour: its DWG record always, its DXF groups only in files from 2004
// on. A DXF read takes them when the next group is 62 and resets the colour
// to by layer otherwise.
template <auto Member> struct Color
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r) { (r.*Member).readDwg(pFiler); }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r) { (r.*Member).writeDwg(pFiler); }
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        pFiler->pushBackGroup();
        r.*Member = WzCmColor();
        if (code == 62) (r.*Member).readDxf(pFiler);
        return true;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::R2004)) (r.*Member).writeDxf(pFiler);
    }
};

// The 16-bit value the copy, undo and other internal filers carry after the
// last field: written 0, ignored when read.
struct Trailer
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R&) { pFiler->readInt16(); }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R&) { pFiler->writeInt16(0); }
};
} // namespace wzviewstyle
