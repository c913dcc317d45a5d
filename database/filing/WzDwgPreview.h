#pragma once
// The preview image a DWG file carries, as read: its header data and the
// BMP, WMF and PNG forms (any may be empty). The database keeps the one read
// as the drawing's thumbnail.

#include "database/filing/WzBitBuffer.h"

struct WzDwgPreview
{
    WzUInt8Array m_header;
    WzUInt8Array m_bmp;
    WzUInt8Array m_wmf;
    WzUInt8Array m_png;
    void clear();
    bool empty() const noexcept;
};
