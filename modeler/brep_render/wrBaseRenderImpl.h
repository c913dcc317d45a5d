#pragma once
// The base of the renderer's per-draw states: they are destroyed through it.

class wrBaseRender
{
public:
    wrBaseRender() = default;
    wrBaseRender(const wrBaseRender&) = delete;
    wrBaseRender& operator=(const wrBaseRender&) = delete;
    virtual ~wrBaseRender() = default;
};
