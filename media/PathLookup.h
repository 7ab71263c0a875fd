#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// Finds an entry's position by the hash of its key in one probe or a few: an
// open-addressing table of positions, filled once and then only read. The caller
// keeps the keys and says which position holds the one it looks for.
class PathLookup
{
public:
    // A hash of bytes that can go on where an earlier call ended: pass its result as
    // state to hash a key given in pieces.
    static constexpr quint64 emptyHash = 14695981039346656037ull;
    static quint64 hash(const char *bytes, std::size_t length, quint64 state = emptyHash);

    // Makes room for count entries; forgets every entry.
    void reset(std::size_t count);
    void insert(quint64 hash, quint32 position);

    // The position of the entry with this hash for which isKey(position) holds; -1 when
    // there is none.
    template <typename IsKey> qint64 find(quint64 hash, IsKey isKey) const
    {
        if (table.empty())
            return -1;
        for (std::size_t slot = slotOf(hash);; slot = (slot + 1) & mask) {
            const quint32 held = table[slot];
            if (held == 0)
                return -1;
            if (isKey(held - 1))
                return held - 1;
        }
    }

private:
    std::size_t slotOf(quint64 hash) const;

    // Each slot holds a position plus one; 0 marks an empty slot.
    std::vector<quint32> table;
    std::size_t mask = 0;
};
