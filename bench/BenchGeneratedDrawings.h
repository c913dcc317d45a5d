/*
 * Builds complete DXF documents in memory by joining group strings. The small formatters feed the
 * line and circle writers, whose output goes into a common frame of header, tables, blocks and
 * entities. Handles tie the parts together: entities name their owner by the block record's
 * handle, and their own handles start at 0x100, above the fixed ones in the frame.
 */
#pragma once
// Drawings of the 2000 release made as DXF text for the benchmarks that
// measure large containers: 100,000 lines and circles in the model space,
// and 10,000 inserts of one block. The text is read like a file.

#include <charconv>
#include <cstdint>
#include <string>

// A group is two lines, the code and then the value, so a value containing a line break would
// shift every group after it.
inline std::string benchDxfGroup(int code, const std::string& value)
{
    return std::to_string(code) + "\n" + value + "\n";
}

// Eight significant digits hide binary rounding: 0.1 * 3 is written as 0.3, and 1197.0 as 1197.
inline std::string benchDxfNumber(double v)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 8).ptr;
    // to_chars writes no terminating zero, so the string is built from the returned end.
    return std::string(buffer, end);
}

inline std::string benchDxfHex(std::uint32_t v)
{
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, 16).ptr;
    return std::string(buffer, end);
}

// The model space holds the entities; one block "PART" of the given contents.
inline std::string benchDxfDrawing(const std::string& part, const std::string& entities)
{
    const auto g = &benchDxfGroup;
    // The handles passed here are what group 330 refers to elsewhere: 1F owns the model space
    // entities, 20 the contents of PART.
    auto record = [g](const char* handle, const char* name) {
        return g(0, "BLOCK_RECORD") + g(5, handle) + g(330, "1") + g(100, "AcDbSymbolTableRecord") +
               g(100, "AcDbBlockTableRecord") + g(2, name);
    };
    // The handle seed FFFFFF lies above every handle the two drawings use; the highest is 0x1889F.
    return g(0, "SECTION") + g(2, "HEADER") + g(9, "$ACADVER") + g(1, "AC1015") + g(9, "$HANDSEED") +
           g(5, "FFFFFF") + g(0, "ENDSEC") + g(0, "SECTION") + g(2, "TABLES") + g(0, "TABLE") +
           g(2, "BLOCK_RECORD") + g(5, "1") + g(100, "AcDbSymbolTable") + g(70, "3") + record("1F", "*Model_Space") +
           record("1B", "*Paper_Space") + record("20", "PART") + g(0, "ENDTAB") + g(0, "ENDSEC") + g(0, "SECTION") +
           g(2, "BLOCKS") + g(0, "BLOCK") + g(5, "21") + g(330, "20") + g(100, "AcDbEntity") + g(8, "0") +
           g(100, "AcDbBlockBegin") + g(2, "PART") + g(70, "0") + g(10, "0") + g(20, "0") + g(30, "0") +
           g(3, "PART") + g(1, "") + part + g(0, "ENDBLK") + g(5, "22") + g(330, "20") + g(100, "AcDbEntity") +
           g(8, "0") + g(100, "AcDbBlockEnd") + g(0, "ENDSEC") + g(0, "SECTION") + g(2, "ENTITIES") + entities +
           g(0, "ENDSEC") + g(0, "EOF");
}

inline std::string benchDxfLine(std::uint32_t handle, const char* owner, double x0, double y0, double x1, double y1,
                                int color)
{
    const auto g = &benchDxfGroup;
    return g(0, "LINE") + g(5, benchDxfHex(handle)) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") +
           g(62, std::to_string(color)) + g(100, "AcDbLine") + g(10, benchDxfNumber(x0)) + g(20, benchDxfNumber(y0)) +
           g(30, "0") + g(11, benchDxfNumber(x1)) + g(21, benchDxfNumber(y1)) + g(31, "0");
}

inline std::string benchDxfCircle(std::uint32_t handle, const char* owner, double x, double y, double r, int color)
{
    const auto g = &benchDxfGroup;
    return g(0, "CIRCLE") + g(5, benchDxfHex(handle)) + g(330, owner) + g(100, "AcDbEntity") + g(8, "0") +
           g(62, std::to_string(color)) + g(100, "AcDbCircle") + g(10, benchDxfNumber(x)) + g(20, benchDxfNumber(y)) +
           g(30, "0") + g(40, benchDxfNumber(r));
}

// 100,000 entities on a 400 x 250 grid, a short line or a circle each.
inline std::string benchEntitiesDrawing()
{
    std::string e;
    // Entities come to roughly 100 bytes, so 200 for each avoids regrowing the string.
    e.reserve(std::size_t(100000) * 200);
    std::uint32_t handle = 0x100;
    for (int i = 0; i < 100000; ++i)
    {
        // Column and row, 3 units apart: i = 401 gives (3, 3), and the last, i = 99999, gives
        // (1197, 747).
        const double x = 3.0 * (i % 400), y = 3.0 * (i / 400);
        // Only the chosen branch runs, so the handle advances once per entity. Every third one,
        // from i = 0, is a circle, and colours cycle through 1 to 7.
        e += i % 3 == 0 ? benchDxfCircle(handle++, "1F", x, y, 1.0 + 0.1 * (i % 7), 1 + i % 7)
                        : benchDxfLine(handle++, "1F", x, y, x + 2.0, y + 1.0 + 0.1 * (i % 5), 1 + i % 7);
    }
    return benchDxfDrawing("", e);
}

// 10,000 inserts of one block of a few lines and circles on a 100 x 100 grid.
inline std::string benchInsertsDrawing()
{
    const auto g = &benchDxfGroup;
    std::string part;
    // One counter serves both loops: the block's 12 entities take 0x100 to 0x10B and the inserts
    // go on from 0x10C, which keeps handles unique.
    std::uint32_t handle = 0x100;
    for (int k = 0; k < 6; ++k)
    {
        part += benchDxfLine(handle++, "20", 0.2 * k, 0.0, 2.0, 0.3 * k, 1 + k);
        part += benchDxfCircle(handle++, "20", 1.0, 1.0, 0.2 + 0.1 * k, 2 + k);
    }
    std::string e;
    e.reserve(std::size_t(10000) * 160);
    for (int i = 0; i < 10000; ++i)
        e += g(0, "INSERT") + g(5, benchDxfHex(handle++)) + g(330, "1F") + g(100, "AcDbEntity") + g(8, "0") +
             g(100, "AcDbBlockReference") + g(2, "PART") + g(10, benchDxfNumber(3.0 * (i % 100))) +
             g(20, benchDxfNumber(3.0 * (i / 100))) + g(30, "0");
    return benchDxfDrawing(part, e);
}
