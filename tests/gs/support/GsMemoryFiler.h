/*
 * Keeps written values in typed form instead of bytes, so a test can look at them or change them
 * between writing and reading. Writes go to the last section begun, while reads follow their own
 * cursor of section and value. A section must be begun before the first write, and
 * readSectionHeader must have returned a section before the first read.
 */
#pragma once
// A graphics filer over memory for the tests: sections of values, read back
// in order; a value of another type, or one past the section's end, is
// WzError 5.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "gi/gsinterface/WzGsFiler.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace gstest
{
class MemoryGsFiler : public WzGsFiler
{
public:
    using Value = std::variant<const WzDbDatabase*, WzDbObjectId, bool, std::int32_t, double, WzString>;
    struct Section
    {
        std::int32_t kind;
        std::vector<Value> values;
    };

    bool isSectionEnabled(std::int32_t section) const override
    {
        return section == enabled || std::find(alsoEnabled.begin(), alsoEnabled.end(), section) != alsoEnabled.end();
    }
    void beginSection(std::int32_t section) override
    {
        sections.push_back(Section{section, {}});
        m_current = section;
    }
    void endSection() override { m_current = -1; }
    // Moves m_read past the section it returns, so the one being read is sections[m_read - 1]. At
    // the end the cursor stays put, and asking again gives kEndOfFile again.
    std::int32_t readSectionHeader() override
    {
        if (m_read >= sections.size()) return kEndOfFile;
        m_pos = 0;
        m_current = sections[m_read].kind;
        return sections[m_read++].kind;
    }
    // Needs no cursor move: the header read has already stepped past the section, and the next one
    // resets m_pos.
    void skipSection() override { m_current = -1; }
    void checkSectionEnd() override
    {
        // Values left unread are an error too, so a reader has to consume exactly what was
        // written.
        if (m_pos != sections[m_read - 1].values.size()) throw WzError(eInvalidInput);
        m_current = -1;
    }
    std::int32_t currentSection() const override { return m_current; }
    void writeDatabase(const WzDbDatabase* pDb) override { put(pDb); }
    // Takes the value off the section whether or not the pointers match.
    bool readDatabase(const WzDbDatabase* pDb) override { return get<const WzDbDatabase*>() == pDb; }
    void writeHandle(const WzDbObjectId& id) override { put(id); }
    WzDbObjectId readHandle() override { return get<WzDbObjectId>(); }
    void writeBool(bool v) override { put(v); }
    bool readBool() override { return get<bool>(); }
    void writeInt32(std::int32_t v) override { put(v); }
    std::int32_t readInt32() override { return get<std::int32_t>(); }
    void writeDouble(double v) override { put(v); }
    double readDouble() override { return get<double>(); }
    void writeString(const WzString& v) override { put(v); }
    WzString readString() override { return get<WzString>(); }

    // The bytes the byte filer would hold for the values left in the
    // section being read.
    std::uint64_t sectionBytesLeft() override
    {
        if (m_read == 0) return 0;
        const std::vector<Value>& values = sections[m_read - 1].values;
        std::uint64_t n = 0;
        for (std::size_t i = m_pos; i < values.size(); ++i)
        {
            const Value& v = values[i];
            // A bool, an int32 and a string of three characters left give 1 + 4 + (4 + 6) = 15;
            // ids, doubles and database pointers count 8.
            n += std::holds_alternative<bool>(v)         ? 1
               : std::holds_alternative<std::int32_t>(v) ? 4
               : std::holds_alternative<WzString>(v)     ? 4 + 2 * std::uint64_t(std::get<WzString>(v).getLength())
                                                         : 8;
        }
        return n;
    }

    void rewind()
    {
        // Only the reading cursor goes back; the sections stay and can be read again.
        m_read = 0;
        m_pos = 0;
        m_current = -1;
    }

    std::vector<Section> sections;
    std::int32_t enabled = kLayoutHelperSection;
    std::vector<std::int32_t> alsoEnabled;

private:
    void put(const Value& v) { sections.back().values.push_back(v); }
    template <class T>
    T get()
    {
        const std::vector<Value>& values = sections[m_read - 1].values;
        // The type must match exactly, so an int32 is not read as a double. A failed read throws
        // before m_pos moves.
        if (m_pos >= values.size() || !std::holds_alternative<T>(values[m_pos])) throw WzError(eInvalidInput);
        return std::get<T>(values[m_pos++]);
    }
    std::size_t m_read = 0;
    std::size_t m_pos = 0;
    std::int32_t m_current = -1;
};
}  // namespace gstest
