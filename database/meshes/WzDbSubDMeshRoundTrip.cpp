// The per-vertex arrays of the subdivision mesh in files: DWG and DXF
// records carry none, so a save puts each non-empty one into an xrecord of
// the extension dictionary and a load reads them back from there.

#include "database/meshes/WzDbSubDMeshImpl.h"

#include "database/filing/WzDbXrecDxfFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/objectmodel/WzDbObject.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
const char16_t kSubDTexCoordsKey[] = u"ADSK_XREC_SUBDVERTEXTEXCOORDS";
const char16_t kSubDNormalsKey[] = u"ADSK_XREC_SUBDVERTEXNORMALS";
const char16_t kSubDColorsKey[] = u"ADSK_XREC_SUBDVERTEXCOLORS";

// The xrecord of the key, emptied, with a filer writing into it.
template <class Write>
void subdWriteXrecord(WzDbObject* pObject, const char16_t* key, Write write)
{
    const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject, WzString(key), 1);
    if (!pRecord) return;
    pRecord->setDataChain(nullptr);
    WzStaticRxObject<WzDbXrecDxfFiler> filer(pRecord.get(), pObject->database());
    write(filer);
}

// Every item of the chain with the first code starts an entry with the
// values of the next two items.
template <class Take>
void subdReadTriples(const WzResBufPtr& pChain, int firstCode, Take take)
{
    for (WzResBufPtr p = pChain; p; p = p->next())
    {
        if (p->typeCode() != firstCode) continue;
        const WzResBufPtr pSecond = p->next();
        const WzResBufPtr pThird = pSecond ? pSecond->next() : WzResBufPtr();
        if (!pThird) return;
        take(*p, *pSecond, *pThird);
        p = pThird;
    }
}
} // namespace

void WzDbSubDMeshImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbEntityImpl::decomposeForSave(pEntity, format, version);
    if (m_id.isNull() || !m_pDatabase || !since(version, WzDwgVersion::R13)) return;
    if (m_textureCoordinates.empty() && m_normals.empty() && m_vertexColors.empty()) return;
    if (!pEntity->isWriteEnabled()) pEntity->upgradeOpen();
    if (!m_textureCoordinates.empty())
        subdWriteXrecord(pEntity, kSubDTexCoordsKey, [this](WzDbDxfFiler& f) {
            for (const WzGePoint3d& p : m_textureCoordinates)
            {
                f.writeDouble(43, p.x);
                f.writeDouble(44, p.y);
                f.writeDouble(45, p.z);
            }
        });
    if (!m_normals.empty())
        subdWriteXrecord(pEntity, kSubDNormalsKey, [this](WzDbDxfFiler& f) {
            for (const WzGeVector3d& n : m_normals)
            {
                f.writeDouble(40, n.x);
                f.writeDouble(41, n.y);
                f.writeDouble(42, n.z);
            }
        });
    if (!m_vertexColors.empty())
        subdWriteXrecord(pEntity, kSubDColorsKey, [this](WzDbDxfFiler& f) {
            for (const WzCmEntityColor& c : m_vertexColors)
            {
                f.writeInt16(70, std::int16_t((c.color() >> 16) & 0xFF));
                f.writeInt16(71, std::int16_t((c.color() >> 8) & 0xFF));
                f.writeInt16(72, std::int16_t(c.color() & 0xFF));
            }
        });
}

void WzDbSubDMeshImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    if (m_extDictId.isNull()) return;
    WzDbObjectPtr pDictObject;
    if (m_extDictId.openObject(pDictObject, WzDb::kForRead, false) != eOk) return;
    const auto* pDict = dynamic_cast<const WzDbDictionary*>(pDictObject.get());
    if (!pDict) return;
    // The chain of the xrecord of a key, or null.
    const auto chainOf = [pDict](const char16_t* key) -> WzResBufPtr {
        const WzDbObjectId id = pDict->getAt(WzString(key));
        WzDbObjectPtr pEntry;
        if (id.isNull() || id.openObject(pEntry, WzDb::kForRead, false) != eOk) return WzResBufPtr();
        const auto* pRecord = dynamic_cast<const WzDbXrecord*>(pEntry.get());
        return pRecord ? pRecord->dataChain() : WzResBufPtr();
    };
    // A value of another type than its code gives drops the rest of its
    // array's record: what came before stays.
    const WzResBufPtr pTexCoords = chainOf(kSubDTexCoordsKey), pNormals = chainOf(kSubDNormalsKey),
                      pColors = chainOf(kSubDColorsKey);
    if (!pTexCoords && !pNormals && !pColors) return;
    WzDbObject::requireWriteOpen(pObject, true, true);
    try
    {
        if (const WzResBufPtr& p = pTexCoords)
        {
            m_textureCoordinates.clear();
            subdReadTriples(p, 43, [this](const WzResBuf& x, const WzResBuf& y, const WzResBuf& z) {
                m_textureCoordinates.emplace_back(x.doubleValue(), y.doubleValue(), z.doubleValue());
            });
        }
        if (const WzResBufPtr& p = pNormals)
        {
            m_normals.clear();
            subdReadTriples(p, 40, [this](const WzResBuf& x, const WzResBuf& y, const WzResBuf& z) {
                m_normals.emplace_back(x.doubleValue(), y.doubleValue(), z.doubleValue());
            });
        }
        if (const WzResBufPtr& p = pColors)
        {
            m_vertexColors.clear();
            subdReadTriples(p, 70, [this](const WzResBuf& r, const WzResBuf& g, const WzResBuf& b) {
                m_vertexColors.emplace_back((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                            (std::uint32_t(std::uint8_t(r.int16Value())) << 16) |
                                            (std::uint32_t(std::uint8_t(g.int16Value())) << 8) |
                                            std::uint8_t(b.int16Value()));
            });
        }
    }
    catch (const WzError&)
    {
        // A damaged round-trip record leaves the arrays as far as they were
        // read; the mesh's own data is whole.
    }
}
