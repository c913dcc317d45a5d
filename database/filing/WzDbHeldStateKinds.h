#pragma once
// Which filer kinds carry what a class holds beyond its file form. A file
// record must stay as the file form has it; the records that stand for the
// object itself in memory (undo and page) carry every held value, and some
// classes also give their held values to a copy (a copy that must equal its
// source to the last bit).

#include "database/filing/WzDbFiler.h"

// Undo and page records: the object comes back from them as it was.
constexpr bool carriesHeldState(int kind) noexcept
{
    return kind == WzDbFiler::UndoFiler || kind == WzDbFiler::PageFiler;
}

// Copies inside the process: the plain copy, a clone, and the re-read of a
// clone that translates its ids. Each gets its source's held values (not its
// registrations and owned lists), so that a clone files what its source does.
constexpr bool isInMemoryCopy(int kind) noexcept
{
    return kind == WzDbFiler::CopyFiler || kind == WzDbFiler::DeepCloneFiler || kind == WzDbFiler::WblockCloneFiler ||
           kind == WzDbFiler::IdTranslationFiler;
}

// Copy, undo and page records: everything kept in memory.
constexpr bool carriesHeldStateOrCopy(int kind) noexcept
{
    return isInMemoryCopy(kind) || carriesHeldState(kind);
}
