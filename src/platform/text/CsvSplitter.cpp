#include "platform/text/CsvSplitter.h"

#include "platform/base/PieceRelease.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <tuple>

CsvSplitter::CsvSplitter(QStringView text, QChar delimiter, Mark mark)
    : mText(text)
    , mDelimiter(delimiter.unicode())
{
    if (mark == Mark::Drop && !mText.isEmpty() && mText.front() == QChar(QChar::ByteOrderMark))
        mPos = 1;
}

void CsvSplitter::continueWith(QStringView text, qsizetype dropped)
{
    Q_ASSERT(dropped >= 0 && dropped <= recordStart());
    mText = text;
    mPos -= dropped;
    mRecordStart -= dropped;
    mFieldStart -= dropped;
    mRunStart -= dropped;
    mRunEnd -= dropped;
    mTailStart -= dropped;
    if (mPhase != Phase::None)
        for (Span& span : mSpans)
            if (span.start >= 0)
                span.start -= dropped;
}

void CsvSplitter::join(qsizetype from, qsizetype to)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    if (mJoinedStart < 0)
        mJoinedStart = qsizetype(mJoined.size());
    mJoined.append(reinterpret_cast<const QChar*>(data + from), to - from);
}

void CsvSplitter::addField(Span span)
{
    ++mCount;
    if (span.size > 0)
        mFilled = mCount;
    if (qsizetype(mSpans.size()) < mKeptFields)
        mSpans.push_back(span);
    else if (span.start < 0)
        mJoined.resize(~span.start); // no field shows this text
}

bool CsvSplitter::quotedField()
{
    // The field stays a view into the text until a doubled quote or text after the closing
    // quote makes it a join of several runs.
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    const qsizetype size = mText.size();
    while (mPhase == Phase::Quoted) {
        const char16_t* quote = mPos < size
            ? std::char_traits<char16_t>::find(data + mPos, size_t(size - mPos), u'"')
            : nullptr;
        if (!quote) {
            mPos = size;
            if (mMoreToCome)
                return false;
            // The quote never closed.
            if (mJoinedStart < 0) {
                addField({ mRunStart, mPos - mRunStart });
            } else {
                join(mRunStart, mPos);
                addField(joinedSpan());
            }
            return true;
        }
        mPos = quote - data;
        if (mPos + 1 == size && mMoreToCome)
            return false; // a closing quote or the first of two: the next piece tells
        if (mPos + 1 < size && data[mPos + 1] == u'"') { // "" stands for one quote
            join(mRunStart, mPos + 1);
            mPos += 2;
            mRunStart = mPos;
            continue;
        }
        mRunEnd = mPos;
        ++mPos; // the closing quote
        mTailStart = mPos;
        mPhase = Phase::Tail;
    }
    // Anything up to the next delimiter or line end still belongs to this field.
    while (mPos < size && data[mPos] != mDelimiter && data[mPos] != u'\r' && data[mPos] != u'\n')
        ++mPos;
    if (mPos >= size && mMoreToCome)
        return false;
    if (mJoinedStart < 0 && mPos == mTailStart) {
        addField({ mRunStart, mRunEnd - mRunStart });
        return true;
    }
    join(mRunStart, mRunEnd);
    join(mTailStart, mPos);
    addField(joinedSpan());
    return true;
}

bool CsvSplitter::splitRecord()
{
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    const qsizetype size = mText.size();
    for (;;) {
        switch (mPhase) {
        case Phase::None:
        case Phase::FieldStart:
            if (mPos >= size && mMoreToCome)
                return false;
            if (mPos < size && data[mPos] == u'"') {
                ++mPos;
                mRunStart = mPos;
                mJoinedStart = -1;
                mPhase = Phase::Quoted;
            } else {
                mFieldStart = mPos;
                mPhase = Phase::Plain;
            }
            continue;
        case Phase::Plain:
            while (mPos < size && data[mPos] != mDelimiter && data[mPos] != u'\r'
                && data[mPos] != u'\n')
                ++mPos;
            if (mPos >= size && mMoreToCome)
                return false;
            addField({ mFieldStart, mPos - mFieldStart });
            break;
        case Phase::Quoted:
        case Phase::Tail:
            if (!quotedField())
                return false;
            break;
        }
        // A field is done: what follows it ends it.
        if (mPos >= size)
            return true;
        const char16_t c = data[mPos++];
        if (c == mDelimiter) {
            mPhase = Phase::FieldStart;
            continue;
        }
        if (c == u'\r') {
            if (mPos < size && data[mPos] == u'\n')
                ++mPos;
            else if (mPos >= size && mMoreToCome)
                mSkipLf = true;
        }
        mEnded = true;
        return true;
    }
}

bool CsvSplitter::next(Record& record)
{
    record.fields.clear();
    if (mPhase == Phase::None) {
        if (mSkipLf && mPos < mText.size()) {
            if (mText[mPos] == u'\n')
                ++mPos;
            mSkipLf = false;
        }
        if (mPos >= mText.size())
            return false;
        mSpans.clear();
        mJoined.resize(0); // its room stays for the next record
        mEnded = false;
        mCount = 0;
        mFilled = 0;
        mRecordStart = mPos;
        mPhase = Phase::FieldStart;
    }
    if (!splitRecord())
        return false;
    mPhase = Phase::None;
    // The record takes the joined buffer (and leaves its old one for the next record to
    // reuse); its fields are made only now, when neither text nor buffer grows any more.
    record.joined.swap(mJoined);
    record.ended = mEnded;
    record.count = mCount;
    record.filled = mFilled;
    const char16_t* data = reinterpret_cast<const char16_t*>(mText.data());
    const auto* joined = reinterpret_cast<const char16_t*>(record.joined.constData());
    record.fields.reserve(mSpans.size());
    for (const Span& span : mSpans)
        record.fields.emplace_back(
            span.start >= 0 ? data + span.start : joined + ~span.start, span.size);
    return true;
}

void CsvSplitter::release(Record& record, const std::function<void()>& between)
{
    mText = QStringView();
    mPos = 0;
    mMoreToCome = false;
    mSkipLf = false;
    mPhase = Phase::None;
    mSpans = {};
    record.fields = {};
    mRecord.fields = {};
    PieceRelease::release(record.joined, between);
    PieceRelease::release(mJoined, between);
    PieceRelease::release(mRecord.joined, between);
}

bool CsvSplitter::next(QStringList& fields)
{
    fields.clear();
    if (!next(mRecord))
        return false;
    fields.reserve(qsizetype(mRecord.fields.size()));
    for (const QStringView field : mRecord.fields)
        fields.append(field.toString());
    return true;
}

QList<QStringList> CsvSplitter::splitAll(QStringView text, QChar delimiter)
{
    QList<QStringList> records;
    CsvSplitter splitter(text, delimiter);
    QStringList fields;
    while (splitter.next(fields))
        records.append(fields);
    return records;
}

namespace
{

// An Excel "sep=X" line: the separator, and where the line ends (after its line break).
bool excelSeparatorLine(QStringView text, qsizetype start, CsvSplitter::Separator& out)
{
    qsizetype end = start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    QStringView line = text.sliced(start, end - start);
    if (line.size() >= 2 && line.front() == u'"' && line.back() == u'"')
        line = line.sliced(1, line.size() - 2);
    if (line.size() != 5 || !line.startsWith(QLatin1String("sep="), Qt::CaseInsensitive))
        return false;
    out.delimiter = line[4];
    if (end < text.size() && text[end] == u'\r')
        ++end;
    if (end < text.size() && text[end] == u'\n')
        ++end;
    out.dataStart = end;
    return true;
}

// One of the first records as a candidate splits it: where it begins, its fields, its fields up
// to the last that holds text, and of the fields after the first that hold text, how many and
// how many of them begin with a blank ("Müller, Hans", "Mon; Tue").
struct Seen {
    qsizetype start;
    qsizetype count;
    qsizetype filled;
    qsizetype later;
    qsizetype spaced;
};

// The first records a candidate splits, blank ones aside. A record cut off by the end of the
// sample does not count.
std::vector<Seen> seenOf(QStringView sample, bool cut, QChar delimiter)
{
    constexpr size_t kRecords = 20;
    CsvSplitter splitter(sample, delimiter);
    QStringList fields;
    std::vector<Seen> seen;
    while (seen.size() < kRecords) {
        const qsizetype start = splitter.position();
        if (!splitter.next(fields) || (cut && splitter.atEnd()))
            break;
        qsizetype filled = fields.size();
        while (filled > 0 && fields[filled - 1].trimmed().isEmpty())
            --filled;
        if (filled == 0) // a blank line, or one of separators only, says nothing
            continue;
        Seen record { start, fields.size(), filled, 0, 0 };
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const QString& field = fields[i];
            if (field.trimmed().isEmpty())
                continue;
            ++record.later;
            if (field.front().isSpace())
                ++record.spaced;
        }
        seen.push_back(record);
    }
    return seen;
}

// The records from the one that begins at start on.
std::span<const Seen> recordsFrom(const std::vector<Seen>& seen, qsizetype start)
{
    const auto from = std::find_if(
        seen.cbegin(), seen.cend(), [start](const Seen& record) { return record.start >= start; });
    return { from, seen.cend() };
}

// Of the numbers (two or more) the records give, the one the most give, and how many; of two
// as common, the larger.
std::pair<qsizetype, qsizetype> mostCommon(std::span<const Seen> seen, qsizetype Seen::*number)
{
    std::vector<std::pair<qsizetype, qsizetype>> tally; // number, records
    std::pair<qsizetype, qsizetype> most { 0, 0 };
    for (const Seen& record : seen) {
        const qsizetype n = record.*number;
        if (n < 2)
            continue;
        auto it = std::find_if(
            tally.begin(), tally.end(), [n](const auto& entry) { return entry.first == n; });
        if (it == tally.end())
            it = tally.insert(tally.end(), { n, 0 });
        ++it->second;
        if (it->second > most.second || (it->second == most.second && n > most.first))
            most = *it;
    }
    return most;
}

// Programs write nothing after their separator: a blank after most of the separators of a line
// is the punctuation of a sentence ("Kontakte, Stand Mai 2024", "Mo; Di; Mi").
bool asInSentence(qsizetype later, qsizetype spaced)
{
    return later > 0 && 4 * spaced >= 3 * later;
}

// How a candidate splits the first records from the heading row on: how many were looked at,
// the number of fields (two or more) the most of them give and how many give it; how it splits
// the heading row and how many records are alike with it; and whether it stands where the
// punctuation of a sentence would.
struct Fit {
    QChar candidate;
    qsizetype records = 0;
    qsizetype alike = 0;
    qsizetype fields = 0;
    qsizetype filledFields = 0; // the same without empty fields at the end
    qsizetype heading = 0; // 0: the candidate has no record where the heading row begins
    qsizetype headingFilled = 0;
    bool headingInSentence = false;
    // Records alike with the heading row: with as many fields of text or fewer (a record may leave
    // out its empty last fields), or with one more.
    qsizetype shorter = 0;
    qsizetype longer = 0;
    qsizetype split = 0; // records of two fields or more
    // Most fields after the first begin with a blank: the candidate is followed by a space as
    // in a sentence ("Mon; Tue; Wed"), which no program writes after its separator.
    bool spaced = false;

    Fit(QChar candidate, std::span<const Seen> seen, qsizetype headingAt)
        : candidate(candidate)
        , records(qsizetype(seen.size()))
    {
        std::tie(fields, alike) = mostCommon(seen, &Seen::count);
        filledFields = mostCommon(seen, &Seen::filled).first;
        // A record that ends in one separator more or less, or in empty fields, is alike too.
        if (alike > 0)
            alike = std::count_if(seen.begin(), seen.end(), [this](const Seen& record) {
                return record.count >= 2
                    && (record.count == fields
                        || (record.filled >= 2 && record.filled == filledFields));
            });
        qsizetype later = 0;
        qsizetype spacedFields = 0;
        for (const Seen& record : seen) {
            if (record.start == headingAt) {
                heading = record.count;
                headingFilled = record.filled;
                headingInSentence = asInSentence(record.later, record.spaced);
            }
            later += record.later;
            spacedFields += record.spaced;
            split += record.count >= 2;
        }
        spaced = asInSentence(later, spacedFields);
        if (splitsHeading())
            for (const Seen& record : seen)
                if (record.filled <= heading + 1)
                    ++(record.filled > heading ? longer : shorter);
    }

    bool splitsHeading() const { return headingFilled >= 2; }
    // It splits the heading row, not as a sentence does, and most records (three in four) are
    // alike with it, at least half of them split.
    bool headingAlike() const
    {
        return splitsHeading() && !headingInSentence && 4 * (shorter + longer) >= 3 * records
            && 2 * split >= records;
    }
    // Most records (three in four) give the same number of fields.
    bool alikeAmongThemselves() const { return alike > 0 && 4 * alike >= 3 * records; }
    bool good() const { return headingAlike() || alikeAmongThemselves(); }
    // It splits the heading row into as many fields as most records.
    bool headingAsWide() const
    {
        return splitsHeading() && (heading == fields || headingFilled == filledFields);
    }
    // The columns it gives: as many as the heading row names, else as most records give.
    qsizetype columns() const { return splitsHeading() ? headingFilled : fields; }

    // Taken before other. The heading row weighs most: it names the columns and seldom holds
    // the commas that names, addresses and amounts hold, so one that splits it like the records
    // wins ("Name;E-Mail" over rows like "Müller, Hans;h@x.de", which commas split in two as
    // well). Then one that fits before one that does not, and one whose records give the same
    // number of fields before one whose records are only alike with the heading row. Of two whose
    // records do and that split the heading row alike, or without it give as many fields, a tab
    // or semicolon before a comma, which names, addresses and companies hold often ("Name,
    // Vorname;E-Mail"), unless only the other is followed by spaces as in a sentence ("Mo; Di;
    // Mi"). Else the one of more fields; of two that do not fit, the one that splits more records
    // alike, then the one of more fields.
    bool before(const Fit& other) const
    {
        if (headingAlike() != other.headingAlike())
            return headingAlike();
        if (good() != other.good())
            return good();
        if (alikeAmongThemselves() != other.alikeAmongThemselves())
            return alikeAmongThemselves();
        if (alikeAmongThemselves() && (headingAlike() || fields == other.fields)
            && (candidate == u',') != (other.candidate == u',')) {
            const Fit& comma = candidate == u',' ? *this : other;
            const Fit& rare = candidate == u',' ? other : *this;
            const bool rareWins = !rare.spaced || comma.spaced;
            return (this == &rare) == rareWins;
        }
        if (alikeAmongThemselves() || alike == other.alike)
            return fields > other.fields;
        return alike > other.alike;
    }
};

constexpr QChar kCandidates[] = { u',', u';', u'\t' };
using SeenByCandidate = std::array<std::vector<Seen>, std::size(kCandidates)>;
// A title above the heading row is a line or two (LinkedIn writes a note and a sentence).
constexpr size_t kMaxTitleLines = 4;

// Where the heading row begins: the first line a candidate splits, not as a sentence is, below the
// lines it leaves whole or splits so (titles, at most four), where it splits the records below it
// alike (two of them at least below titles). The lines above it decide nothing; a line that any
// candidate splits so is no title. Without one, the first line a candidate splits not as a
// sentence is, else the first line it splits.
qsizetype headingRow(QStringView sample, const SeenByCandidate& seen)
{
    qsizetype fits = sample.size();
    qsizetype split = sample.size();
    qsizetype any = sample.size();
    for (size_t c = 0; c < seen.size(); ++c) {
        const std::vector<Seen>& own = seen[c];
        const auto first = std::find_if(
            own.cbegin(), own.cend(), [](const Seen& record) { return record.count >= 2; });
        if (first != own.cend())
            any = std::min(any, first->start);
        const auto line = std::find_if(own.cbegin(), own.cend(), [](const Seen& record) {
            return record.filled >= 2 && !asInSentence(record.later, record.spaced);
        });
        if (line == own.cend() || line - own.cbegin() > qsizetype(kMaxTitleLines))
            continue;
        split = std::min(split, line->start);
        const qsizetype below = own.cend() - line - 1;
        if (line->start < fits && below >= (line == own.cbegin() ? 1 : 2)
            && Fit(kCandidates[c], recordsFrom(own, line->start), line->start).headingAlike())
            fits = line->start;
    }
    return fits < sample.size() ? fits : split < sample.size() ? split : any;
}

} // namespace

CsvSplitter::Separator CsvSplitter::detectSeparator(QStringView text)
{
    const qsizetype start = !text.isEmpty() && text.front() == QChar(QChar::ByteOrderMark) ? 1 : 0;
    Separator found { QLatin1Char(','), 0 };
    if (excelSeparatorLine(text, start, found))
        return found;
    // The first records are enough; a quote left open must not make every candidate read the
    // whole file.
    const bool cut = text.size() > kSeparatorSample;
    const QStringView sample = cut ? text.first(kSeparatorSample) : text;
    SeenByCandidate seen;
    for (size_t c = 0; c < seen.size(); ++c)
        seen[c] = seenOf(sample, cut, kCandidates[c]);
    const qsizetype headingAt = headingRow(sample, seen);
    std::vector<Fit> fits;
    std::optional<Fit> best;
    for (size_t c = 0; c < seen.size(); ++c) {
        const Fit fit(kCandidates[c], recordsFrom(seen[c], headingAt), headingAt);
        if (fit.alike == 0)
            continue;
        fits.push_back(fit);
        if (!best || fit.before(*best))
            best = fit;
    }
    if (!best)
        return found;
    found.delimiter = best->candidate;
    found.records = best->records;
    found.alike = best->alike;
    found.fields = best->fields;
    // Ragged records split by the only candidate that splits any leave no doubt about it.
    found.fitsWell = best->good() || fits.size() == 1;
    // Another that splits as many records alike, and the heading row like them where the one
    // taken does, into as many columns or more, was passed over only by the order of the
    // candidates.
    if (best->good())
        for (const Fit& other : fits)
            if (other.candidate != best->candidate && other.good() && other.alike >= best->alike
                && other.headingAsWide() >= best->headingAsWide()
                && other.columns() >= best->columns()) {
                found.alsoFits = other.candidate;
                break;
            }
    return found;
}
