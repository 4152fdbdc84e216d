/*
 * Checks Utf8Validity::isValid against the system's iconv UTF-8 to UTF-8 conversion, which serves
 * as the reference answer. IconvUtf8 holds one conversion descriptor for the whole test object and
 * reports whether iconv gets through a byte array without error. Fixed tricky rows, an exhaustive
 * sweep of short sequences, a sweep of four- to six-byte leads and seeded random text all compare
 * the two judgements on the same bytes. A final check confirms that TextEncoding::utf8().isValid
 * gives the same answers.
 */
#include "platform/text/TextEncoding.h"
#include "platform/text/Utf8Validity.h"

#include <QRandomGenerator>
#include <QTest>
#include <cerrno>
#include <iconv.h>

namespace
{

// The system's own UTF-8 judgement, which the encoding guess has always relied on.
class IconvUtf8
{
public:
    // Converting UTF-8 to UTF-8 makes iconv a pure validity pass; if iconv_open fails it returns
    // iconv_t(-1), and usable() tests for that value.
    IconvUtf8()
        : mCd(iconv_open("UTF-8", "UTF-8"))
    {
    }
    ~IconvUtf8()
    {
        if (mCd != reinterpret_cast<iconv_t>(-1))
            iconv_close(mCd);
    }
    // Copying is deleted because two copies would close the same descriptor.
    IconvUtf8(const IconvUtf8&) = delete;
    IconvUtf8& operator=(const IconvUtf8&) = delete;

    bool usable() const { return mCd != reinterpret_cast<iconv_t>(-1); }
    // Returns false on the first conversion error, including a sequence cut off at the end. An
    // empty array skips the loop and only runs the final flush.
    bool accepts(const QByteArray& bytes)
    {
        // A call with all null arguments resets the conversion state, so a failure left over from
        // an earlier call cannot affect this one.
        iconv(mCd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes.constData());
        size_t inLeft = size_t(bytes.size());
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            // E2BIG only means the 4096-byte buffer is full. In that case in and inLeft have
            // already advanced, so the loop carries on with a fresh buffer. Any other error means
            // invalid or incomplete input.
            if (iconv(mCd, &in, &inLeft, &out, &outLeft) == size_t(-1) && errno != E2BIG)
                return false;
        }
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        // The flush call with null input ends the conversion, and its result decides acceptance.
        return iconv(mCd, nullptr, nullptr, &out, &outLeft) != size_t(-1);
    }

private:
    iconv_t mCd;
};

// Each int is narrowed to one char, so raw bytes such as 0xC3 can be written without escapes
// inside string literals.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// The sequence alone, behind and before ASCII runs of every length around the 8- and 16-byte
// steps, so it is met both by the byte-wise tail and after a stride.
QList<QByteArray> placements(const QByteArray& sequence)
{
    QList<QByteArray> all;
    // Eight lead lengths times five tail lengths give 40 placements of each sequence.
    for (const int before : { 0, 1, 7, 8, 15, 16, 17, 33 })
        for (const int after : { 0, 1, 9, 16, 20 })
            all.append(QByteArray(before, 'a') + sequence + QByteArray(after, 'z'));
    return all;
}

} // namespace

class TestUtf8Validity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void trickySequences_data();
    void trickySequences();
    void everyShortSequenceAsIconv();
    void longSequencesAsIconv();
    void randomTextAsIconv();
    void encodingUsesIt();

private:
    IconvUtf8 mIconv;
};

void TestUtf8Validity::initTestCase()
{
    // If the descriptor could not be opened, every later comparison would be meaningless, so the
    // run stops here.
    QVERIFY(mIconv.usable());
}

void TestUtf8Validity::trickySequences_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");

    QTest::addRow("empty") << QByteArray() << true;
    QTest::addRow("ascii with NUL") << QByteArray("a\0b", 3) << true;
    QTest::addRow("byte-order mark") << bytesOf({ 0xEF, 0xBB, 0xBF }) << true;
    QTest::addRow("mark then text") << bytesOf({ 0xEF, 0xBB, 0xBF, 'A', 0xC3, 0xA9 }) << true;
    QTest::addRow("two-byte e acute") << bytesOf({ 0xC3, 0xA9 }) << true;
    QTest::addRow("euro sign") << bytesOf({ 0xE2, 0x82, 0xAC }) << true;
    QTest::addRow("emoji") << bytesOf({ 0xF0, 0x9F, 0x98, 0x80 }) << true;
    QTest::addRow("U+10FFFF") << bytesOf({ 0xF4, 0x8F, 0xBF, 0xBF }) << true;
    QTest::addRow("U+FFFF noncharacter") << bytesOf({ 0xEF, 0xBF, 0xBF }) << true;
    QTest::addRow("last before surrogates") << bytesOf({ 0xED, 0x9F, 0xBF }) << true;
    QTest::addRow("first after surrogates") << bytesOf({ 0xEE, 0x80, 0x80 }) << true;
    QTest::addRow("overlong slash C0") << bytesOf({ 0xC0, 0xAF }) << false;
    QTest::addRow("overlong C1") << bytesOf({ 0xC1, 0xBF }) << false;
    QTest::addRow("overlong three-byte") << bytesOf({ 0xE0, 0x80, 0xAF }) << false;
    QTest::addRow("overlong three-byte top") << bytesOf({ 0xE0, 0x9F, 0xBF }) << false;
    QTest::addRow("overlong four-byte") << bytesOf({ 0xF0, 0x8F, 0xBF, 0xBF }) << false;
    QTest::addRow("high surrogate") << bytesOf({ 0xED, 0xA0, 0x80 }) << false;
    QTest::addRow("low surrogate") << bytesOf({ 0xED, 0xBF, 0xBF }) << false;
    QTest::addRow("surrogate pair as two")
        << bytesOf({ 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 }) << false;
    // Past U+10FFFF: the system accepts the old longer forms, and so does the guess.
    QTest::addRow("U+110000") << bytesOf({ 0xF4, 0x90, 0x80, 0x80 }) << true;
    QTest::addRow("lead F5") << bytesOf({ 0xF5, 0x80, 0x80, 0x80 }) << true;
    QTest::addRow("five-byte form") << bytesOf({ 0xF9, 0x80, 0x80, 0x80, 0x80 }) << true;
    QTest::addRow("overlong five-byte") << bytesOf({ 0xF8, 0x80, 0x80, 0x80, 0x80 }) << false;
    QTest::addRow("six-byte form") << bytesOf({ 0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF }) << true;
    QTest::addRow("overlong six-byte") << bytesOf({ 0xFC, 0x83, 0xBF, 0xBF, 0xBF, 0xBF }) << false;
    QTest::addRow("FE") << bytesOf({ 0xFE }) << false;
    QTest::addRow("FF") << bytesOf({ 0xFF }) << false;
    QTest::addRow("lone continuation") << bytesOf({ 0x80 }) << false;
    QTest::addRow("truncated two-byte at end") << bytesOf({ 'x', 0xC3 }) << false;
    QTest::addRow("truncated three-byte at end") << bytesOf({ 'x', 0xE2, 0x82 }) << false;
    QTest::addRow("truncated four-byte at end") << bytesOf({ 0xF0, 0x9F, 0x98 }) << false;
    QTest::addRow("truncated then ascii") << bytesOf({ 0xE2, 0x82, 'a' }) << false;
    QTest::addRow("windows-1252 text") << QByteArray("M\xFCller,K\xF6ln\r\n") << false;
}

void TestUtf8Validity::trickySequences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    for (const QByteArray& placed : placements(bytes)) {
        // Checking iconv as well makes sure the row's expected answer matches the system's
        // judgement, not only the validator's.
        QCOMPARE(mIconv.accepts(placed), valid);
        QCOMPARE(Utf8Validity::isValid(placed), valid);
    }
}

void TestUtf8Validity::everyShortSequenceAsIconv()
{
    // Every sequence of one and two bytes, and every three-byte one from a non-ASCII lead.
    for (int a = 0; a < 256; ++a) {
        // b = -1 stands for no second byte, so the same loop also covers all 256 single bytes.
        for (int b = -1; b < 256; ++b) {
            QByteArray bytes(1, char(a));
            if (b >= 0)
                bytes.append(char(b));
            if (Utf8Validity::isValid(bytes) != mIconv.accepts(bytes))
                QFAIL(qPrintable(bytes.toHex(' ')));
            // Only leads 0xC0 to 0xFF get a third byte: 64 × 256 × 256 = 4,194,304 three-byte
            // checks on top of 65,536 pairs.
            if (a < 0xC0 || b < 0)
                continue;
            for (int c = 0; c < 256; ++c) {
                const QByteArray three = bytes + char(c);
                if (Utf8Validity::isValid(three) != mIconv.accepts(three))
                    QFAIL(qPrintable(three.toHex(' ')));
            }
        }
    }
}

void TestUtf8Validity::longSequencesAsIconv()
{
    // Leads of four to six bytes with continuations at every edge, and bytes that are not.
    const int edges[] = { 0x00, 0x41, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x87, 0x88, 0x8F, 0x90,
        0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xE0, 0xF0, 0xFF };
    // Sixteen leads times 20³ middle bytes times 16 (e, f) pairs give 2,048,000 comparisons. When
    // e is -1 the input stops at four bytes whatever f is.
    for (int lead = 0xF0; lead < 256; ++lead)
        for (const int b : edges)
            for (const int c : edges)
                for (const int d : edges)
                    for (const int e : { -1, 0x80, 0xBF, 0x41 })
                        for (const int f : { -1, 0x80, 0xBF, 0x41 }) {
                            QByteArray bytes = bytesOf({ lead, b, c, d });
                            if (e >= 0)
                                bytes.append(char(e));
                            if (e >= 0 && f >= 0)
                                bytes.append(char(f));
                            if (Utf8Validity::isValid(bytes) != mIconv.accepts(bytes))
                                QFAIL(qPrintable(bytes.toHex(' ')));
                        }
}

void TestUtf8Validity::randomTextAsIconv()
{
    // Mostly ASCII with valid characters of every length, now and then a byte broken.
    QRandomGenerator random(27);
    const QByteArray pieces[] = { "abcdefgh", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        ",\r\n", "0123456789012345678" };
    int invalid = 0;
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes;
        // bounded(1, 60) yields 1 to 59 pieces.
        const int count = int(random.bounded(1, 60));
        for (int i = 0; i < count; ++i)
            bytes += pieces[random.bounded(int(std::size(pieces)))];
        // Only odd rounds overwrite one byte. The new byte may happen to keep the text valid,
        // which is why iconv, not the round number, gives the expected answer.
        if (round % 2 == 1)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        const bool expected = mIconv.accepts(bytes);
        invalid += expected ? 0 : 1;
        if (Utf8Validity::isValid(bytes) != expected)
            QFAIL(qPrintable(bytes.toHex(' ')));
    }
    // Requiring over 100 rejections among the 1000 altered rounds makes sure the comparison really
    // exercised invalid input.
    QVERIFY(invalid > 100);
}

void TestUtf8Validity::encodingUsesIt()
{
    // The literal is split because a \x escape would otherwise take the following hex digit 'e'
    // into the same escape.
    QVERIFY(TextEncoding::utf8().isValid(QByteArray("Stra\xC3\x9F"
                                                    "e")));
    QVERIFY(!TextEncoding::utf8().isValid(QByteArray("Stra\xDF"
                                                     "e")));
    QVERIFY(!TextEncoding::utf8().isValid(bytesOf({ 0xED, 0xA0, 0x80 })));
}

QTEST_GUILESS_MAIN(TestUtf8Validity)
#include "tst_utf8validity.moc"
