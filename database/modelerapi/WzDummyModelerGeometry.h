#pragma once
// The stand-in for a solid model that no modeler has read: it keeps the
// model's bytes exactly as they came (SAT text or SAB binary), knows their
// form and version, writes them back unchanged and answers whether they name
// a material; every other body operation does nothing and answers so. The
// holder that makes the real modeler on demand builds on it.

#include <cstdint>

#include "database/modelerapi/WzModelerGeometry.h"
#include "runtime/streams/WzStreamBuf.h"

class WzDummyModelerGeometry : public WzModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(WzDummyModelerGeometry)

public:
    // The top byte of a format word names the form, the low 24 bits the
    // version.
    static constexpr std::uint32_t kSatForm = 0x01000000;
    static constexpr std::uint32_t kSabForm = 0x02000000;
    static constexpr std::uint32_t kFormMask = 0xFF000000;
    static constexpr std::uint32_t kVersionMask = 0x00FFFFFF;

    static WzRxObjectPtr pseudoConstructor();

    // Without a stream: the kept format word into pVersion. Otherwise the
    // kept bytes are replaced by the model at the stream's position: a
    // stream (as a whole) under 15 bytes keeps nothing (format word 0); SAB
    // runs to its end marker, SAT to the end of the stream. A SAB model
    // without its end marker throws 83 with the bytes read so far kept and
    // the format word unchanged; else 0.
    WzResult readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout) override;
    // The kept bytes, unchanged: 42 when the requested form or version
    // (each when not 0) is not the kept one. Nothing kept: 0, nothing
    // written. Nothing is ever converted.
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout) override;
    // 1 when the kept bytes hold the text "material" anywhere (also inside
    // a longer word), else 0.
    std::int32_t hasMaterials() override;

    // -1 until a read, then the format word of what was kept (0: nothing).
    std::uint32_t formatWord() const noexcept { return m_formatWord; }
    // The kept bytes (empty before a read).
    WzStreamBuf* modelData() const noexcept { return m_pModelData.get(); }

protected:
    WzDummyModelerGeometry();

    std::uint32_t m_formatWord = 0xFFFFFFFFu;
    WzMemoryStreamPtr m_pModelData;
};

namespace wzmodelerapi
{
// The SAB end marker scan over bytes in memory: the tokens "End", "of",
// "ACIS" ("ASM" from version 21800), "data", each behind a tag byte and
// (tags 13 and 14) a length byte. The scan is resumable: bytes may come in
// blocks of any size.
class SabEndMarkerScan
{
public:
    explicit SabEndMarkerScan(std::uint32_t version) noexcept;
    // Bytes scanned of the block up to and including the marker's last one;
    // the whole block when the marker does not end in it.
    std::size_t scan(const std::uint8_t* pBytes, std::size_t count) noexcept;
    bool found() const noexcept { return m_found; }

private:
    enum class Expect : std::uint8_t
    {
        kTokenChar,
        kTag,
        kLength
    };
    void restart() noexcept;

    const char* m_tokens[4];
    std::uint8_t m_token = 0;
    std::uint8_t m_char = 0;
    Expect m_expect = Expect::kTokenChar;
    bool m_found = false;
};

// Whether the first bytes of a stream name the SAB form: "ACIS BinaryFile"
// or "ASM BinaryFile4" (15 bytes).
bool isSabSignature(const std::uint8_t* pBytes, std::size_t count) noexcept;
} // namespace wzmodelerapi
