#include "media/PathLookup.h"

quint64 PathLookup::hash(const char *bytes, std::size_t length, quint64 state)
{
    // FNV-1a.
    for (std::size_t i = 0; i < length; ++i) {
        state ^= static_cast<unsigned char>(bytes[i]);
        state *= 1099511628211ull;
    }
    return state;
}

void PathLookup::reset(std::size_t count)
{
    // At most two thirds full, so that a miss ends soon too.
    std::size_t size = 4;
    while (size < count + count / 2 + 1)
        size *= 2;
    table.assign(size, 0);
    mask = size - 1;
}

void PathLookup::insert(quint64 hash, quint32 position)
{
    std::size_t slot = slotOf(hash);
    while (table[slot] != 0)
        slot = (slot + 1) & mask;
    table[slot] = position + 1;
}

std::size_t PathLookup::slotOf(quint64 hash) const
{
    // Spreads FNV's weak low bits over the whole word.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash) & mask;
}
