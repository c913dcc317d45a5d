/*
 * Holds the parts of the system and blend attributes that depend on a flag, a count or a surface
 * definition, and expands the row tables of these classes. References are read as they stand in
 * the record and turned into records later by the resolve functions. The expansions stand outside
 * the namespace, so the macros name each class in full.
 */
#include "modeler/acis/attributes/Attrib_Sys.h"

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
struct Attrib_Tag::Tag
{
    // One field with two forms: a number when the origin is lost, otherwise a reference. The flag
    // must hold its value before this runs, because it alone tells which form comes next.
    static void read(AUXStreamIn& in, Attrib_Tag& r)
    {
        if (r.m_originLost.value()) in.readLong(r.m_tagNumber);
        else in.readPointer(r.m_taggedRecord);
    }
    static void write(AUXStreamOut& out, Attrib_Tag& r)
    {
        if (r.m_originLost.value()) out.writeLong(r.m_tagNumber);
        else out.writePointer(r.m_taggedRecord);
    }
    static void resolve(Attrib_Tag& r, bool collect)
    {
        // With the origin lost, the reference was not read and there is nothing to resolve.
        if (!r.m_originLost.value()) r.m_taggedRecord.resolveAs<ENTITY>(r.file(), collect);
    }
};

// The edges grow while read: the count reserves nothing.
struct Attrib_Vertedge::Edges
{
    // Fills two parallel lists, cleared first so that a second read does not append. Entry i of
    // the flags belongs to edge i. A count of 0 or less leaves both empty.
    static void read(AUXStreamIn& in, Attrib_Vertedge& r)
    {
        std::int32_t n = 0;
        in.readLong(n);
        r.m_edges.clear();
        r.m_edgeFlags.clear();
        for (std::int32_t i = 0; i < n; ++i)
        {
            AUXPointer edge;
            in.readPointer(edge);
            // Stands for the flag in versions before kAcisV21200, which file none; the push below
            // then keeps both lists the same length.
            std::int32_t flag = 2;
            if (since(in.version(), kAcisV21200)) in.readLong(flag);
            r.m_edges.push_back(edge);
            r.m_edgeFlags.push_back(flag);
        }
    }
    static void write(AUXStreamOut& out, Attrib_Vertedge& r)
    {
        // The count comes from the list, not from the one read, so a record read with -1 is
        // written with 0.
        out.writeLong(static_cast<std::int32_t>(r.m_edges.size()));
        for (std::size_t i = 0; i < r.m_edges.size(); ++i)
        {
            out.writePointer(r.m_edges[i]);
            // An older target version drops the flags: a 1 written there reads back as 2.
            if (since(out.version(), kAcisV21200)) out.writeLong(r.m_edgeFlags[i]);
        }
    }
    static void resolve(Attrib_Vertedge& r, bool collect)
    {
        // Edges take no part in the collecting pass and are resolved only in the other one, unlike
        // the tagged record above, which passes collect on.
        if (collect) return;
        for (AUXPointer& edge : r.m_edges) edge.resolveAs<ENTITY>(r.file(), false);
    }
};

struct Attrib_FFblend::Surface
{
    static void read(AUXStreamIn& in, Attrib_FFblend& r)
    {
        // The definition is built within the file of the record, so the attribute must belong to
        // one when it is read.
        r.m_pSurface = readDefinition(kSurfaceDefinition, *r.file(), in);
    }
    static void write(AUXStreamOut& out, Attrib_FFblend& r)
    {
        // A blend made without a surface names none.
        if (r.m_pSurface) writeDefinition(*r.m_pSurface, out);
        else out.writeRecordName("null_surface");
    }
};

Attrib_FFblend::Attrib_FFblend(File* pFile) : Attrib_Blend(pFile)
{
}

Attrib_FFblend::~Attrib_FFblend() = default;
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Attrib_Tag
#define ACIS_ROWS_BASE ACIS::Attrib_Sys
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_Tag.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Attrib_Vertedge
#define ACIS_ROWS_BASE ACIS::Attrib_Sys
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_Vertedge.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Attrib_Vblend
#define ACIS_ROWS_BASE ACIS::Attrib_Blend
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_Vblend.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Attrib_FFblend
#define ACIS_ROWS_BASE ACIS::Attrib_Blend
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_FFblend.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Attrib_FFblend_ConstRound
#define ACIS_ROWS_BASE ACIS::Attrib_FFblend
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_FFblend_ConstRound.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

#define ACIS_ROWS_RECORD ACIS::Attrib_FFblend_ConstChamfer
#define ACIS_ROWS_BASE ACIS::Attrib_FFblend
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_FFblend_ConstChamfer.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"

// The base is Attrib_FFblend_ConstBlend here, not Attrib_FFblend as in the two expansions above.
#define ACIS_ROWS_RECORD ACIS::Attrib_ConstBlend_ConstRound
#define ACIS_ROWS_BASE ACIS::Attrib_FFblend_ConstBlend
#define ACIS_ROWS_TABLE "modeler/acis/attributes/Attrib_ConstBlend_ConstRound.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
