#include "modeler/brep_render/tess/graph/stPoolImpl.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// The reset templates of the pools: a reused record becomes a copy of these.
const stNode& defaultNodeRecord()
{
    static const stNode record;
    return record;
}

const stEdge& defaultEdgeRecord()
{
    static const stEdge record;
    return record;
}

template <class T>
const T& defaultRecord();
template <>
const stNode& defaultRecord<stNode>()
{
    return defaultNodeRecord();
}
template <>
const stEdge& defaultRecord<stEdge>()
{
    return defaultEdgeRecord();
}
} // namespace

template <class T>
void stPool<T>::addBlock(std::int32_t n)
{
    const std::uint64_t total = records + std::uint64_t(n);
    if (n <= 0 || total > budget) throw WzError(eOutOfMemory);
    Block block;
    block.records.reset(new (std::nothrow) T[std::size_t(n)]);
    if (!block.records) throw WzError(eOutOfMemory);
    block.size = std::uint32_t(n);
    blocks.push_back(std::move(block));
    records = total;
    currentBlock = newestBlock = blocks.size() - 1;
    cursor = blocks.back().records.get();
    blockEnd = cursor + n;
}

template <class T>
T* stPool<T>::allocate()
{
    if (!cursor)
        addBlock(nextBlockSize);
    else if (cursor == blockEnd)
    {
        if (currentBlock + 1 < blocks.size())
        {
            ++currentBlock;
            cursor = blocks[currentBlock].records.get();
            blockEnd = cursor + blocks[currentBlock].size;
        }
        else
        {
            const std::int32_t n = nextBlockSize;
            if (std::uint64_t(nextBlockSize) * 2 <= budget) nextBlockSize *= 2;
            addBlock(n);
        }
    }
    if (currentBlock != newestBlock) *cursor = defaultRecord<T>();
    return cursor++;
}

template <class T>
void stPool<T>::raiseNextBlockSize(std::uint64_t n) noexcept
{
    const std::uint64_t cap = std::min<std::uint64_t>(budget, std::uint64_t(INT32_MAX));
    if (n > cap) n = cap;
    if (n > std::uint64_t(nextBlockSize)) nextBlockSize = std::int32_t(n);
}

template <class T>
void stPool<T>::rewind() noexcept
{
    if (blocks.empty()) return;
    currentBlock = 0;
    cursor = blocks[0].records.get();
    blockEnd = cursor + blocks[0].size;
    newestBlock = blocks.size();
}

template class stPool<stNode>;
template class stPool<stEdge>;

stEdge* stEdgePool::newEdge(stNode* from, stNode* to, std::int32_t kind)
{
    stEdge* e = allocate();
    e->connect(from, to, kind);
    return e;
}

stEdge* stEdgePool::createEdgeBetween(stNode* a, stNode* b, std::int32_t kind)
{
    if (!a || !b) throw WzError(eNullObjectPointer);
    stEdge* e = allocate();
    e->set(a, b, kind);
    return e;
}
