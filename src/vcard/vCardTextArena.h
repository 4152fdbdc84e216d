#pragma once

#include <QString>
#include <QtCore/qarraydata.h>

// The texts of the contacts read from one file, side by side in large blocks. A card holds a
// dozen short texts; as strings of their own each costs a heap allocation, a header and the
// heap's rounding, together more than the characters, and every one touches fresh memory.
//
// The texts are ordinary QStrings: each holds a reference to its block (as a copy of a string
// holds one to the data it shares), points at its own characters there and ends in a NUL like
// every string. Changing one copies it out first, as for any shared string. A block goes when
// the last text in it goes, so one text kept long after the others keeps its whole block.
class vCardTextArena
{
public:
    vCardTextArena() = default;
    ~vCardTextArena();
    vCardTextArena(const vCardTextArena&) = delete;
    vCardTextArena& operator=(const vCardTextArena&) = delete;

    // Texts longer than this are made as strings of their own.
    static constexpr qsizetype kLongestText = 2048;

    // Room for up to count characters (count <= kLongestText), valid until the next call.
    char16_t* room(qsizetype count);
    // The text of the first length characters of the last room (length <= its count).
    QString take(qsizetype length);
    // A copy of text held in a block (a string of its own when long).
    QString copy(QStringView text);

private:
    static constexpr qsizetype kBlockCharacters = (qsizetype(64) << 10) - 16;

    void release();

    QArrayData* mBlock = nullptr;
    char16_t* mFree = nullptr;
    qsizetype mLeft = 0; // characters from mFree to the end of the block
};
