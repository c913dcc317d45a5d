// Feeds arbitrary bytes, taken as a whole drawing file, to the read entry of
// the engine (the host services' read of a stream). Bytes that begin with
// "AutoCAD Binary DXF" (in any case) are read by the binary DXF filer, any
// other bytes that do not begin with "AC" by the ASCII one; the DXF loader
// then reads the sections, tables, blocks, entities and objects. A read ends
// with a database or a WzError; anything else is a finding.
//
// Seeds: the small hand-made files of fuzz/corpus/DxfReadFuzzer (inserts.dxf: an
// INSERT with ATTRIB records and SEQEND, a self-inserting block, blocks named
// later, never, anonymously, an array insert; blockref2000.dxf: the same
// classes in a 2000 file, an attribute definition, a zero scale, a tilted
// normal and an array insert's grid; mtext.dxf and mtext2018.dxf:
// multiline texts in pieces, code-page bytes and escapes, a rotation, a
// background and the column object; mtextfonts.dxf: older multiline texts
// of a double-byte drawing whose font codes name big fonts, character sets,
// pages that do not exist and nothing, with pairs cut at a code, a group or
// the end; mtextrt.dxf: the round-trip blocks of an older multiline text,
// malformed and unterminated ones, a column text and texts naming each
// other, themselves and a table record; polyface.dxf: polyface meshes, one
// cut short by a line, in a model space saved as "*U" with its true name;
// handles.dxf: a vertex filed with its mesh's handle, a vertex and a sequence
// end filed twice, a table with the handle of another table; curves.dxf and
// curves12.dxf: lines, points, rays and construction lines of a 2000 and an
// R12 file, with thickness, elevation, normals and a zero direction;
// meshes12.dxf: an R12 solid lifted by its elevation, a tilted trace, a 3D
// face with hidden edges, a 3 x 3 polygon mesh closed both ways with 7
// vertices, a polyface mesh with a face naming vertex 9 of 4); raster.dxf: a
// clipped raster image, a wipeout of zero size, an OLE frame, an image
// definition naming an absolute path with its reactor, and a spatial filter
// whose matrices a 0 group cuts short); rtext.dxf: reactive texts with a
// source in chunks, a non-finite position, a zero normal, an unknown text
// style, a dangling chunk and a huge rotation; styles3d12.dxf: R12 text
// styles with a TrueType font in extended data, font and big-font names
// given twice in either order, numbers out of range or not numbers and
// generation flags with high bits, and a 3D polyline whose vertices carry an
// elevation, repeated and out-of-range flags, huge and not finite
// coordinates; viewports.dxf: named views, a paper-space block record and
// viewports of a 2007 file with numbers not finite or out of range, a UCS,
// a sun, clip entity and frozen layers naming the record itself, repeated
// groups and an ambient colour in pieces; scenestyles.dxf: plot settings, a
// layout, table styles, a visual style and a material of a 2007 file with
// groups repeated, moved and out of range, a property list whose count is
// the largest 32-bit number, and more cell blocks than a table style holds;
// viewports12.dxf: R12 viewports with a centre whose z is not finite, an
// elevation, groups given twice, extended data and no centre at all;
// viewstyles-geodata.dxf: the detail and section view styles and the
// geographic data of 2018 and 2010 drawings;
// underlays.dxf: PDF underlay references with an inverted clip announcing far
// more points than it has, a huge rotation, a placement that is not finite
// and a definition of another class, a definition naming a path out of its
// folder, and a coordination model definition whose groups come out of order;
// paths.dxf: a motion path naming the two paths, a dictionary and a missing
// handle, with counts of -1 and 2^31-1, a curve path naming a line and then a
// point path, a point path with a NaN point and one of class version 2;
// sections.dxf: a live section whose vertex counts announce far more points
// than it has, with a NaN back-line point, a section whose vertical direction
// lies along its line, settings announcing the largest entry count with a
// geometry block cut short, and a manager listing a section, itself and a
// handle that names nothing; meshes2010.dxf: a subdivision mesh, a cube at
// level 2 with creases of 1, 0.5 and -1 and face and edge overrides;
// meshes2010-hostile.dxf: a quad at level 1, one naming vertex 9 of 4, one
// with a face count of -3 at level 6 and one with a group its record does
// not have; surfaces.dxf: the six surface kinds with
// isoline counts out of range, profiles whose field data is cut short or
// that say no entity, matrices cut short by a vector, by another matrix and
// by the next record, a guide count of 2^31-1 and a NaN-sized draft angle;
// autosurf.dxf: AutoSurf bodies of a 2004 file, a sphere, a surface of
// revolution announcing 2^31-1 knots with weights but no weight flag and
// more points than announced, an unknown kind, a group 70 other than 0, a
// record without its subclass, one without a kind and an undefined kind with
// values not finite or out of range.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "modeler/autosurf/AutoSurfServicesModule.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
WzStaticRxObject<RxSystemServicesImpl>* g_pDxfSystem = nullptr;
WzStaticRxObject<HvHostAppServices>* g_pDxfServices = nullptr;
} // namespace

namespace
{
AutoSurfServicesModule* g_pDxfAutoSurfModule = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzHostAppHooks hooks = hostAppHooks();
    wzDbSetHostAppHooks(hooks);
    setHostAppHooks(hooks);
    g_pDxfSystem = new WzStaticRxObject<RxSystemServicesImpl>();
    engineInitialize(g_pDxfSystem);
    g_pDxfServices = new WzStaticRxObject<HvHostAppServices>();
    g_pDxfServices->setMeterQuiet(true);
    // ASSURFACE records read into the AutoSurf body its module registers.
    // Kept for the program's life (reachable, so not a leak).
    g_pDxfAutoSurfModule = static_cast<AutoSurfServicesModule*>(
        wzAutoSurfServicesModuleEntry(WzString(AutoSurfServicesModule::kModuleName)));
    g_pDxfAutoSurfModule->initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // DWG files are the other harnesses' input.
    if (size >= 2 && data[0] == 'A' && data[1] == 'C') return 0;
    WzFlatMemStreamPtr pStream = newFlatMemStream(const_cast<std::uint8_t*>(data), size);
    try
    {
        WzRxObjectPtr pObject = g_pDxfServices->readFileFromStream(pStream.get());
        WzDbDatabase* pDb = dynamic_cast<WzDbDatabase*>(pObject.get());
        if (!pDb) std::abort();
        pDb->getDWGCODEPAGE();
    }
    catch (const WzError&)
    {
    }
    return 0;
}
