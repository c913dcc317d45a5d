#pragma once
// Replays proxy graphics (the record stream an entity's drawing is stored in)
// into a world draw, record by record. The stream is read-only: values that
// need cleaning (non-finite and subnormal doubles read as 0) are cleaned in
// copies, never in the stored bytes, so a save writes what was read.
//
// Stream: int32 total size, int32 record count (neither is trusted), then
// records of int32 size (its 8-byte head included), int32 type, data. A
// record whose reader fails or reads less than its size marks the stream
// damaged and the next record is read at the stored size; a record head that
// is short or whose size runs past the data ends the drawing. Whatever
// transforms and clip boundaries the stream left pushed are popped at the
// end, so that the caller's context is as it was.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbEntity;
class WzGiWorldDraw;
struct WzGiClipBoundary;

class GrDataDrawer
{
public:
    // Limits of one stream: more primitives than this, or more dots in one
    // row-of-dots record, are taken as a damaged stream.
    static constexpr std::uint64_t kMaxPrimitives = 1000000;
    static constexpr std::int64_t kMaxDots = 10000;

    // Over the caller's bytes (not copied; they stay valid while drawing).
    // A null database is taken from the world draw's context.
    GrDataDrawer(const std::uint8_t* pData, std::uint32_t length, WzDbDatabase* pDb) noexcept;
    ~GrDataDrawer();
    GrDataDrawer(const GrDataDrawer&) = delete;
    GrDataDrawer& operator=(const GrDataDrawer&) = delete;

    // Replays every record; always true (failures are counted as damage).
    bool draw(WzGiWorldDraw* pWd);

    // After draw: whether a record was skipped or the drawing stopped early,
    // and how many records were drawn whole.
    bool damaged() const noexcept { return m_damaged; }
    bool stopped() const noexcept { return m_stopped; }
    std::uint32_t recordsDrawn() const noexcept { return m_recordsDrawn; }

    // --- what the record readers use (one reader per record type) ------------------
    struct Access;
    friend struct Access;

private:
    const std::uint8_t* m_pData;
    std::uint32_t m_length;
    WzDbDatabase* m_pDb;
    WzGiWorldDraw* m_pWd = nullptr;
    std::uint32_t m_pos = 0;
    std::uint32_t m_recordEnd = 0;
    std::int32_t m_type = 0;
    // Pushed and not yet popped, in push order: true a model transform, false
    // a clip boundary.
    std::vector<bool> m_pushed;
    // Clip boundaries stay alive while they may be pushed.
    std::deque<std::unique_ptr<WzGiClipBoundary>> m_boundaries;
    std::uint64_t m_primitives = 0;
    bool m_damaged = false;
    bool m_stopped = false;
    std::uint32_t m_recordsDrawn = 0;
    // Symbol-table records and plot style entries in table order, looked up
    // once per stream.
    std::vector<WzDbObjectId> m_layers, m_linetypes, m_plotStyles;
    WzDbObjectId m_defaultPlotStyle;
    bool m_layersRead = false, m_linetypesRead = false, m_plotStylesRead = false;
};

// Draws the entity's class name and the box of its bounds (nothing when the
// bounds cannot be had); answers the bounds' result.
int wzDrawClassNameBox(const WzDbEntity* pEntity, WzGiWorldDraw* pWd, WzDbDatabase* pDb);
