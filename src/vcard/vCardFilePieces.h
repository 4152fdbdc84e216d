#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>

#include "platform/text/TextEncoding.h"

class QFile;

// The text of a vCard file as UTF-8, a piece at a time, so that a large file is never held
// whole beside the contacts made from it. A piece ends where a line that is BEGIN:VCARD (blanks
// after it aside) starts, or at the end of the file: no line joins across such a line (soft
// breaks, folding and escaped breaks all stop at it), so the lines of the pieces are exactly the
// lines of the whole text. A line that only begins so may be text of a quoted-printable value.
//
// A UTF-8 byte-order mark is skipped. A file in UTF-16 or UTF-32 (by its mark, or by the NUL
// bytes of text without one) is converted whole and handed out as one piece; a mark of any other
// encoding gives no piece at all. Cards in another encoding than the file's own are converted
// where they stand (see vCardEncodingRuns).
class vCardFilePieces
{
public:
    // Asked between two reads of a card longer than a read; a false answer ends the pieces
    // (stopped()).
    using KeepGoing = std::function<bool()>;

    // file: open for reading, read from its start; it must outlive this object.
    explicit vCardFilePieces(QFile& file, KeepGoing keepGoing = {});
    vCardFilePieces(const vCardFilePieces&) = delete;
    vCardFilePieces& operator=(const vCardFilePieces&) = delete;

    // The next piece, valid until the next call; false at the end of the file, after a
    // failure (failure() says why) or a stop.
    bool next(QByteArrayView& piece);

    const QString& failure() const { return mFailure; }
    bool stopped() const { return mStopped; }
    // Cards the conversion into UTF-8 left out so far (see vCardEncodingRuns::Text).
    qsizetype cardsLeftOut() const { return mCardsLeftOut; }

    // How much is read at a time. Reading into memory not touched before costs more than
    // the read itself, so a card longer than this asks keepGoing often enough.
    static constexpr qsizetype kReadBytes = qsizetype(256) << 10;

    // What the first bytes of a file (or all of them) say of its text: an encoding it is
    // converted from whole (UTF-16 or UTF-32, by a mark or by the NUL bytes of text without
    // one), the bytes of a UTF-8 mark to skip, or a mark of an encoding not read here.
    struct Head {
        TextEncoding whole;
        qsizetype skip = 0;
        bool foreignMark = false;
    };
    static Head headOf(QByteArrayView head);

    // The position of the last line start in text at or after from (and after 0) where a line
    // that is BEGIN:VCARD (any case, blanks after it aside) starts, its line end within text; 0
    // when there is none.
    static qsizetype lastCardStart(QByteArrayView text, qsizetype from);

private:
    bool readMore();
    bool start();
    bool readWhole(QByteArray& all);

    QFile& mFile;
    KeepGoing mKeepGoing;
    // Not cleared when made: its pages are first touched by the reads that fill them.
    std::unique_ptr<char[]> mBuffer;
    qsizetype mCapacity = 0;
    qsizetype mSize = 0; // bytes of mBuffer in use
    qsizetype mHandedOut = 0; // the piece handed out last: mBuffer's first bytes
    qsizetype mScanFrom = 0; // where the search for a card start goes on
    QByteArray mWhole; // a file converted whole
    QByteArray mConverted; // the piece handed out last, where it had to be converted
    qsizetype mCardsLeftOut = 0;
    bool mStarted = false;
    bool mAtEnd = false;
    bool mStopped = false;
    QString mFailure;
};
