/*
 * Keeps the set lazily. The first remove() builds the bit words and Fenwick tree; each removal
 * then clears a bit and lowers the tree counts above its word. at() descends the tree to the word
 * holding the index-th kept position, then walks that word's bits. Before any removal, at()
 * returns index unchanged.
 */
#include "media/KeptPositions.h"

namespace {

// The position of the n-th set bit of word, counting from 0.
int nthSetBit(quint64 word, int n)
{
    for (; n > 0; --n)
        word &= word - 1;
    return __builtin_ctzll(word);
}

} // namespace

bool KeptPositions::remove(int position)
{
    if (bits.empty())
        makeBits();
    quint64 &word = bits[std::size_t(position / 64)];
    const quint64 bit = quint64(1) << (position % 64);
    if (!(word & bit))
        return false;
    word &= ~bit;
    for (int i = position / 64 + 1; i <= words(); i += i & -i)
        --tree[std::size_t(i)];
    --kept;
    return true;
}

int KeptPositions::at(int index) const
{
    if (bits.empty())
        return index;
    int word = 0;
    int step = 1;
    while (step * 2 <= words())
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = word + step;
        if (next <= words() && tree[std::size_t(next)] <= index) {
            word = next;
            index -= tree[std::size_t(next)];
        }
    }
    return word * 64 + nthSetBit(bits[std::size_t(word)], index);
}

void KeptPositions::makeBits()
{
    const int count = (size + 63) / 64;
    bits.assign(std::size_t(count), ~quint64(0));
    if (size % 64 != 0)
        bits.back() = (quint64(1) << (size % 64)) - 1;
    tree.assign(std::size_t(count) + 1, 0);
    for (int i = 1; i <= count; ++i) {
        tree[std::size_t(i)] += __builtin_popcountll(bits[std::size_t(i - 1)]);
        const int parent = i + (i & -i);
        if (parent <= count)
            tree[std::size_t(parent)] += tree[std::size_t(i)];
    }
}
