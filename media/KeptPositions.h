#pragma once

#include <QtGlobal>

#include <vector>

// The positions 0 to size - 1, all kept at first, some of which are then taken out;
// "the i-th position still kept" is found in time logarithmic in size. A bit per
// position and a running count per 64 positions (a Fenwick tree), both made on the
// first removal: until then the set costs nothing.
class KeptPositions
{
public:
    explicit KeptPositions(int size = 0) : size(size), kept(size) {}

    int count() const { return kept; }
    // Takes position out; false when it was out already.
    bool remove(int position);
    // The index-th position still kept, counting from 0 (index < count()).
    int at(int index) const;

private:
    void makeBits();
    int words() const { return int(bits.size()); }

    int size;
    int kept;
    std::vector<quint64> bits;
    // tree[i] counts the kept positions of the words (i - (i & -i), i], 1-based.
    std::vector<int> tree;
};
