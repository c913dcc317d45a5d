#pragma once
// The database event reactor of the DWF import: one for every database an
// import filled with resources that must live as long as the drawing (the
// faces of its embedded fonts, its embedded images), found through a
// module-wide map. It keeps the import module loaded while it lives. When
// its database is saved it writes the embedded images beside the drawing;
// when its database is destroyed it lets everything go, leaves the event
// service and the map.

#include <cstddef>
#include <memory>
#include <vector>

#include "database/registry/WzRxEvent.h"
#include "dwfimport/w2d/W2dImageTable.h"

class WzRxModule;
class WzTrueTypeMemoryFace;

namespace HV_DWF_IMPORT {

class DwfEventReactor : public WzRxEventReactor
{
public:
    // The database's reactor, made and added to the event service when the
    // map has none; null when there is no event service to tell it of the
    // database's end (the caller then keeps what it would have given).
    static DwfEventReactor* reactorFor(WzDbDatabase* pDb);
    // Reactors alive (databases served).
    static std::size_t liveCount();

    // The face lives until the database is destroyed.
    void keepFace(std::shared_ptr<WzTrueTypeMemoryFace> pFace) { m_faces.push_back(std::move(pFace)); }
    const std::vector<std::shared_ptr<WzTrueTypeMemoryFace>>& faces() const noexcept { return m_faces; }

    // The image is written out at every save of the database, after those
    // registered before it.
    void registerImage(const W2dEmbeddedImage& image) { m_images.push_back(image); }
    const std::vector<W2dEmbeddedImage>& images() const noexcept { return m_images; }

    // Only for its own database.
    void databaseDestroying(WzDbDatabase* pDb) override;
    void beginSave(WzDbDatabase* pDb, const WzString& intendedName) override;

    DwfEventReactor() = default;

private:
    WzDbDatabase* m_pDatabase = nullptr;
    // The import module, locked (one reference) while the reactor serves.
    WzRxModule* m_pModule = nullptr;
    std::vector<std::shared_ptr<WzTrueTypeMemoryFace>> m_faces;
    std::vector<W2dEmbeddedImage> m_images;
};

} // namespace HV_DWF_IMPORT
