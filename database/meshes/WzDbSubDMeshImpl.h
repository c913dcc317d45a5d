#pragma once
// The record of the subdivision mesh entity: the level-0 control mesh (vertices,
// face list, edges with their creases), per-subentity property overrides and
// the per-vertex texture coordinates, normals and colours; with its field
// readers and writers for DWG and DXF filers, its extents, its transform and
// its drawing (database/meshes/WzDbSubDSurface.h makes the smoothed form).

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"

class WzGeExtents3d;
class WzGeMatrix3d;
class WzGiWorldDraw;
class WzDbSubDSurface;

// One property override value: its type says what it holds.
class WzDbSubDMeshOverrideValue
{
public:
    enum Type : std::int32_t
    {
        kColor = 0,
        kMaterial = 1,
        kTransparency = 2,
        kMaterialMapper = 3,
    };

    WzDbSubDMeshOverrideValue() = default;
    static WzDbSubDMeshOverrideValue ofColor(const WzCmColor& color);
    static WzDbSubDMeshOverrideValue ofMaterial(const WzDbObjectId& materialId);
    static WzDbSubDMeshOverrideValue ofInt32(std::int32_t value);
    // A value of any other type holds nothing (the material mapper, unknown types).
    static WzDbSubDMeshOverrideValue ofType(std::int32_t type);

    std::int32_t type() const noexcept { return m_type; }
    // The held colour; 5 "Invalid input" unless the type is kColor.
    WzCmColor color() const;
    // The held integer; 5 "Invalid input" unless the type is kTransparency.
    std::int32_t int32Value() const;
    // The material; 5 "Invalid input" unless the type is kMaterial.
    WzDbObjectId materialId() const;

private:
    std::int32_t m_type = kMaterialMapper;
    WzCmColor m_color;
    WzDbObjectId m_materialId;
    std::int32_t m_int32 = 0;
};

// The overrides of one subentity.
struct WzDbSubDMeshOverride
{
    std::int64_t marker = 0;
    std::vector<WzDbSubDMeshOverrideValue> values;
};

class WzDbSubDMeshImpl : public WzDbEntityImpl
{
public:
    // The fields after the common entity ones. A file filer gets no texture
    // coordinates, normals or vertex colours (the mesh keeps those in
    // xrecords); every other filer gets them, each after its count.
    void writeDwgFields(WzDbDwgFiler* pFiler) const;
    // The groups after the subclass marker; no per-vertex data.
    void writeDxfFields(WzDbDxfFiler* pFiler) const;
    // The fields as the writers put them. A count is checked against the
    // bits that remain; a count beyond them, or a vertex that is no finite
    // point, throws 83 "Object improperly read". The level keeps the low
    // byte of what is filed; a property of no known type is not kept.
    void readDwgFields(WzDbDwgFiler* pFiler);
    // The groups as the writer puts them, in any order: the vertices and
    // the creases are every group 10 and 140 that follows their counts, the
    // face list and the edges at most as many groups 90 as counted; each
    // list ends early at the first group that does not continue it (a
    // writer that counts wrong), and a list's count met again goes on with
    // it. Level and properties as with DWG. 69 "Bad Dxf sequence" at a
    // group the record does not have (an override without its 92, a
    // material without its 330, a transparency without its 90, a code of
    // no field), what was read before it kept.
    WzResult readDxfFields(WzDbDxfFiler* pFiler);
    // After both reads: the edges of the faces, when no edge is filed (each
    // vertex pair once, smaller index first, in the order the faces meet
    // them, each with crease 0); then the check of isValid, a mesh failing
    // it reported once through the host services (it keeps its data for
    // writing and draws nothing).
    void completeRead(WzDbDatabase* pDb);
    void buildEdges();
    // Whether the face list is faces of a positive count inside the list
    // naming vertices the mesh has, the edges pairs of such vertices and
    // the creases one per edge.
    bool isValid() const;
    // 225 "Invalid context of execution" without vertices; else every
    // vertex is transformed (texture coordinates and normals stay).
    WzResult transformBy(const WzGeMatrix3d& xform);
    // By regeneration type: 2, 6 and 7 the wireframe, 3, 4 and 5 the shell,
    // any other nothing; nothing for a mesh without vertices or failing
    // isValid. Always false.
    bool subWorldDraw(WzGiWorldDraw* pWd) const;
    // Before a save to any version after R12: each non-empty per-vertex
    // array into its xrecord of the extension dictionary (made when
    // missing, emptied first): "ADSK_XREC_SUBDVERTEXTEXCOORDS" 43/44/45,
    // "ADSK_XREC_SUBDVERTEXNORMALS" 40/41/42, "ADSK_XREC_SUBDVERTEXCOLORS"
    // 70/71/72 (red, green, blue) per entry.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    // After a load: each of those xrecords found is read back into its
    // array, one entry per group of its first code and the two after it;
    // the xrecords stay.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The box of the level-0 vertices; 225 "Invalid context of execution"
    // without vertices (the extents are left as they were).
    WzResult geomExtents(WzGeExtents3d& extents) const;

    std::int32_t m_blendCrease = 0;
    std::uint8_t m_subdivisionLevel = 0;
    std::vector<WzGePoint3d> m_vertices;
    std::vector<std::int32_t> m_faceList;
    // Two vertex indices per edge.
    std::vector<std::int32_t> m_edges;
    std::vector<double> m_edgeCreases;
    std::vector<WzDbSubDMeshOverride> m_overrides;
    std::vector<WzGePoint3d> m_textureCoordinates;
    std::vector<WzGeVector3d> m_normals;
    std::vector<WzCmEntityColor> m_vertexColors;

private:
    void drawShell(WzGiWorldDraw* pWd) const;
    void drawWireframe(WzGiWorldDraw* pWd) const;
    void prepareSurface(WzGiWorldDraw* pWd, WzDbSubDSurface& surface) const;
    // The first colour override of a marker, as a true colour, or the
    // default.
    WzCmEntityColor overrideColor(std::int64_t marker, const WzCmEntityColor& color) const;
    void warnOnce(bool& warned, WzDbDatabase* pDb, const WzString& text) const;
    // Reports made, once per mesh (not filed).
    mutable bool m_reportedInvalid = false;
    mutable bool m_reportedCapped = false;
};
