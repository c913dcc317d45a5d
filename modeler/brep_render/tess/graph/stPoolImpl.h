#pragma once
// Block pools of the graph records of one body draw: records come by
// pointer bump from blocks of 30, 30, 60, 120, ... that stay until the pool
// goes, so a record's address holds for the whole draw. A rewind hands the
// same records out again, each reset from the default record first.

#include <cstdint>
#include <memory>
#include <vector>

#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"

template <class T>
class stPool
{
public:
    static constexpr std::int32_t kInitialBlockSize = 30;
    // Records one pool may hold; a face that needs more fails with code 9.
    static constexpr std::uint64_t kMaxRecords = std::uint64_t(1) << 22;

    // maxRecords below kMaxRecords tightens the budget (for tests).
    explicit stPool(std::uint64_t maxRecords = kMaxRecords) noexcept : budget(maxRecords) {}
    stPool(const stPool&) = delete;
    stPool& operator=(const stPool&) = delete;

    T* allocate();
    void rewind() noexcept;

    std::uint32_t blockCount() const noexcept { return std::uint32_t(blocks.size()); }
    std::uint32_t blockSize(std::uint32_t i) const noexcept { return blocks[i].size; }
    std::int32_t nextSize() const noexcept { return nextBlockSize; }
    // The next new block holds at least n records (clamped to the budget),
    // so that one pass takes its records from one block.
    void raiseNextBlockSize(std::uint64_t n) noexcept;

private:
    struct Block
    {
        std::unique_ptr<T[]> records;
        std::uint32_t size;
    };
    void addBlock(std::int32_t n);

    std::vector<Block> blocks;
    std::size_t currentBlock = 0;
    std::size_t newestBlock = 0;
    T* cursor = nullptr;
    T* blockEnd = nullptr;
    std::int32_t nextBlockSize = kInitialBlockSize;
    std::uint64_t records = 0;
    std::uint64_t budget;
};

extern template class stPool<stNode>;
extern template class stPool<stEdge>;
