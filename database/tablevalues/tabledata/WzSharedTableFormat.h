#pragma once
// The format of a cell or of a cell content, shared by every record that
// holds the same one: a record that sets nothing of its own refers to the
// default format, and a copied record to its source's, until it is first
// written. A table of many given cells then costs a pointer per format, not
// a copy of it.

#include <memory>

#include "database/misc/WzCellStyle.h"

class WzSharedTableFormat
{
public:
    // The default format.
    WzSharedTableFormat() = default;
    // A copy of the format given, held alone.
    explicit WzSharedTableFormat(const WzCellStyle& format) : m_format(std::make_shared<WzCellStyle>(format)) {}

    const WzCellStyle& get() const noexcept { return m_format ? *m_format : defaultFormat(); }
    // The format to write: made the holder's own first when it is shared or
    // the default. A reference is good until the holder is copied.
    WzCellStyle& edit()
    {
        if (!m_format)
            m_format = std::make_shared<WzCellStyle>();
        else if (m_format.use_count() > 1)
            m_format = std::make_shared<WzCellStyle>(*m_format);
        return *m_format;
    }
    WzSharedTableFormat& operator=(const WzCellStyle& format)
    {
        m_format = std::make_shared<WzCellStyle>(format);
        return *this;
    }
    // Whether both hold the very same record (equal formats held apart
    // answer false).
    bool sharesWith(const WzSharedTableFormat& other) const noexcept { return m_format == other.m_format; }
    // Refers to the other's format when the two are alike in every field
    // (numbers to the bit): records read one by one share what they hold
    // alike.
    void shareIfAlike(const WzSharedTableFormat& other);

private:
    static const WzCellStyle& defaultFormat() noexcept;

    std::shared_ptr<WzCellStyle> m_format;
};
