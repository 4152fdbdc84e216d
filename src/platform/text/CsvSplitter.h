#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// RFC 4180 records from decoded text, one record at a time: fields end at the delimiter,
// records at CR LF, lone LF or lone CR; a field that begins with a double quote runs to
// its closing quote, keeps delimiters and line breaks, and reads "" as one quote. A
// byte-order mark at the start is dropped.
//
// Producers are not always strict, so nothing is ever lost: text after a closing quote is
// kept as part of the field, and a quote left open runs to the end of the text.
class CsvSplitter
{
public:
    // Keep: the text continues another, so a byte-order mark at its start is a character.
    enum class Mark { Drop, Keep };
    explicit CsvSplitter(
        QStringView text, QChar delimiter = QLatin1Char(','), Mark mark = Mark::Drop);

    // One record's fields as views, without a string per field: into the text, or into the
    // record's own buffer for a quoted field whose doubled quotes or trailing text had to be
    // joined. The views hold until the record is filled again or the text goes.
    struct Record {
        std::vector<QStringView> fields;
        // False when the record ran into the end of the text instead of a line break: a
        // text that is one piece of a longer one may hold only part of it.
        bool ended = false;
        // All fields of the record, also those past the kept ones, and how many of them
        // remain when empty fields at the end are left out.
        qsizetype count = 0;
        qsizetype filled = 0;

    private:
        friend class CsvSplitter;
        QString joined;
    };

    // The next record into fields; false at the end of the text. An empty line gives one
    // empty field. A line break at the very end does not start another record.
    //
    // While more text may come (setMoreToCome), a record that runs into the end of the text
    // is not given: next returns false and keeps the fields found so far and where it stopped
    // in a quote, so that the next call after continueWith goes on from there instead of
    // splitting the record again.
    bool next(QStringList& fields);
    bool next(Record& record);
    bool atEnd() const { return mPos >= mText.size(); }
    // Characters consumed so far (for progress display).
    qsizetype position() const { return mPos; }

    // Only the first fields of a record are kept in its fields (all by default); the others
    // are still split and counted, so a line of a million fields holds no memory for each.
    void setKeptFields(qsizetype kept) { mKeptFields = std::max<qsizetype>(kept, 1); }

    // Whether the text is a piece that more text will follow; not by default.
    void setMoreToCome(bool more) { mMoreToCome = more; }
    // Where the record under way began, or position() between records: the text before it
    // is no longer needed.
    qsizetype recordStart() const { return mPhase == Phase::None ? mPos : mRecordStart; }
    // The same text with more after it and its first dropped characters gone (at most
    // recordStart()); it may lie elsewhere in memory.
    void continueWith(QStringView text, qsizetype dropped);

    // Ends the splitting (next finds no more records) and empties record. The buffers that
    // joined a quoted field of hundreds of megabytes go back to the system a piece at a time,
    // between called after each piece (PieceRelease).
    void release(Record& record, const std::function<void()>& between);

    // Every record of text.
    static QList<QStringList> splitAll(QStringView text, QChar delimiter = QLatin1Char(','));

    // The field separator of a CSV text and where its records begin.
    struct Separator {
        QChar delimiter;
        qsizetype dataStart = 0; // after an Excel "sep=" line, which is no record
        // How the separator splits the first records (blank ones aside): of the records
        // looked at, how many give the same number of fields, and that number (two or more).
        qsizetype records = 0;
        qsizetype alike = 0;
        qsizetype fields = 0;
        // False when no candidate splits most of the first records alike and another than the
        // one taken splits some of them too: the choice is in doubt.
        bool fitsWell = true;
        // Another candidate that splits as many of the first records alike, the heading row like
        // them where the one taken does, into as many columns or more, so that only the order of
        // the candidates decided (a two-column file "Name, Vorname;E-Mail"); null when none.
        QChar alsoFits = QChar();
    };
    // Excel's "sep=X" first line (quoted or not) when there is one. Otherwise, of comma,
    // semicolon and tab, the one that fits the first records best, outside quotes. The heading row
    // weighs most: the first line a candidate splits, not as a sentence is ("Kontakte, Stand Mai
    // 2024" is a title), like most records (three in four) below it, a record alike with it where
    // it has as many fields of text, fewer (it leaves out its empty last fields) or one more. One
    // that splits it so wins over one that does not; lines above it decide nothing. Else one
    // fits that splits three in four records into the same number of fields, two or more (a
    // record that ends in a separator more or less counts alike): a ragged record does not
    // decide. Of two that fit equally, one whose records give the same number of fields, then a
    // tab or semicolon before a comma (commas are common in names, addresses and companies),
    // unless only it is followed by spaces as in a sentence; then the one of more fields, comma
    // before semicolon before tab. When none fits, the one that splits the most records alike
    // (fitsWell false where another splits some too); comma (fitting) when no candidate splits
    // any record.
    static Separator detectSeparator(QStringView text);
    // How many characters detectSeparator looks at: a text longer than this is detected as
    // any longer text beginning with the same characters.
    static constexpr qsizetype kSeparatorSample = 64 * 1024;

private:
    // Where the splitter stands within a record.
    enum class Phase { None, FieldStart, Plain, Quoted, Tail };
    // A field of the record under way: in the text from start, or in the joined buffer from
    // ~start when start is negative. Two words a field, since a file may have millions.
    struct Span {
        qsizetype start;
        qsizetype size;
    };
    // Splits the record under way on; false when the text ended before the record did and
    // more may come.
    bool splitRecord();
    // The quoted field under way; false when it waits for more text.
    bool quotedField();
    void join(qsizetype from, qsizetype to);
    void addField(Span span);
    Span joinedSpan() const { return { ~mJoinedStart, qsizetype(mJoined.size()) - mJoinedStart }; }

    QStringView mText;
    qsizetype mPos = 0;
    char16_t mDelimiter;
    bool mMoreToCome = false;
    // A CR ended the last record at the end of a piece: an LF that begins the next piece
    // belongs to it.
    bool mSkipLf = false;
    Phase mPhase = Phase::None;
    qsizetype mRecordStart = 0;
    qsizetype mFieldStart = 0; // Plain: where the field began
    qsizetype mRunStart = 0; // Quoted, Tail: the run of text not yet joined
    qsizetype mJoinedStart = -1; // Quoted, Tail: where the field begins in the record's buffer
    qsizetype mRunEnd = 0; // Tail: the closing quote
    qsizetype mTailStart = 0; // Tail: the text after it
    // The record under way: its fields so far, and the text of those that had to be joined.
    // A QString, which grows in place (realloc): a quoted field of hundreds of megabytes
    // would otherwise be copied whole, with the window frozen, each time its buffer doubles.
    std::vector<Span> mSpans;
    QString mJoined;
    bool mEnded = false;
    qsizetype mCount = 0;
    qsizetype mFilled = 0;
    qsizetype mKeptFields = std::numeric_limits<qsizetype>::max();
    Record mRecord; // reused by next(QStringList&)
};
