#pragma once
// The database event reactor of the DWF import: one for every database an
// import filled with resources that must live as long as the drawing (the
// faces of its embedded fonts), found through a module-wide map. When its
// database is destroyed it lets them go, leaves the event service and the
// map.

#include <cstddef>
#include <memory>
#include <vector>

#include "database/registry/WzRxEvent.h"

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

    // Only for its own database.
    void databaseDestroying(WzDbDatabase* pDb) override;

    DwfEventReactor() = default;

private:
    WzDbDatabase* m_pDatabase = nullptr;
    std::vector<std::shared_ptr<WzTrueTypeMemoryFace>> m_faces;
};

} // namespace HV_DWF_IMPORT
