/*
 * Tests the XmlScanner push parser by feeding it documents in chunks and comparing a text trace of
 * the handler callbacks, or "error: " plus the scanner's error string, against an expected string.
 * Recorder is the handler: it turns start tags, end tags and runs of text into trace text. scan()
 * calls feed() once per chunk and then finish(). The data-driven test checks each row at three
 * chunk sizes, so a result that depends on where the input is cut shows up as a failure.
 * lineOfError checks the line number the scanner reports after a failed feed.
 */
#include "platform/xl/XmlScanner.h"

#include <QtTest>

using namespace xl;

namespace
{
// Writes every event as a line: "<name r=..>", "text", "</name>".
struct Recorder : XmlHandler {
    QString trace;
    QByteArray pendingText; // text may come in pieces cut anywhere, even inside a character
    // Emits the buffered bytes as one quoted run, so text the scanner delivered in several
    // characters() calls appears as a single piece. It is called before every tag and once after
    // the scan. An empty buffer adds nothing, so two adjacent tags produce no quotes between them.
    void flushText()
    {
        if (!pendingText.isEmpty())
            trace += "'" + QString::fromUtf8(pendingText) + "'";
        pendingText.clear();
    }
    bool startElement(QByteArrayView name, const XmlScanner& s) override
    {
        flushText();
        trace += "<" + QString::fromUtf8(name.toByteArray());
        // Only a null view counts as absent, so an attribute that is present with an empty value
        // still prints as " r=".
        const QByteArrayView r = s.attribute("r");
        if (!r.isNull())
            trace += " r=" + QString::fromUtf8(r.toByteArray());
        // As the prefixes-dropped row shows, this picks up r:id="rId1" but not the plain id="7" on
        // the same element. The trace writes it as rid= to tell it apart from r.
        const QByteArrayView id = s.prefixedAttribute("id");
        if (!id.isNull())
            trace += " rid=" + QString::fromUtf8(id.toByteArray());
        trace += ">";
        return true;
    }
    bool endElement(QByteArrayView name) override
    {
        flushText();
        trace += "</" + QString::fromUtf8(name.toByteArray()) + ">";
        return true;
    }
    bool characters(QByteArrayView text) override
    {
        // Pieces are kept as raw bytes and decoded only in flushText, because a chunk boundary can
        // split a multi-byte UTF-8 character and decoding each piece separately would corrupt it.
        pendingText += text.toByteArray();
        return true;
    }
};

// Scans the document in chunks of `chunk` bytes; the trace, or "error: ..." on failure.
QString scan(const QByteArray& doc, qsizetype chunk)
{
    Recorder rec;
    XmlScanner scanner(rec);
    bool ok = true;
    // The loop stops at the first failed feed. std::min shortens the last chunk: ten bytes with a
    // chunk of 3 go in as 3, 3, 3 and 1.
    for (qsizetype i = 0; ok && i < doc.size(); i += chunk)
        ok = scanner.feed(doc.constData() + i, std::min(chunk, doc.size() - i));
    // finish() is needed even when every feed succeeded, because it reports an unclosed document.
    // In the empty-document row the loop never runs and finish() alone produces the error.
    ok = ok && scanner.finish();
    rec.flushText();
    // On failure the partial trace is discarded, so only the error message is compared.
    return ok ? rec.trace : "error: " + scanner.errorString();
}
} // namespace

class TestXmlScanner : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void lineOfError();
};

// Each row pairs a document with either the expected trace or "error: " plus the message. Success
// rows also fix how entities are expanded, how CDATA passes through unescaped and how line ends
// are converted.
void TestXmlScanner::scan_data()
{
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<QString>("expected");

    QTest::addRow("elements-and-text")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b r=\"A1\">x y</b><c/></a>")
        << "<a><b r=A1>'x y'</b><c></c></a>";
    QTest::addRow("prefixes-dropped")
        << QByteArray("<x:a xmlns:x=\"u\" xmlns:r=\"v\"><x:s r:id=\"rId1\" id=\"7\"/></x:a>")
        << "<a><s rid=rId1></s></a>";
    QTest::addRow("entities") << QByteArray(
        "<a r=\"&lt;&amp;&#x41;\">&lt;&gt;&amp;&quot;&apos;&#65;&#x00FC;</a>")
                              << QString::fromUtf8("<a r=<&A>'<>&\"'Aü'</a>");
    QTest::addRow("cdata-and-comment")
        << QByteArray("<a><!-- <b> --><![CDATA[<b>&amp;]]></a>") << "<a>'<b>&amp;'</a>";
    QTest::addRow("byte-order-mark")
        << QByteArray("\xEF\xBB\xBF<a>\xC3\xBC</a>") << QString::fromUtf8("<a>'ü'</a>");
    QTest::addRow("whitespace-around-root") << QByteArray("\n <a/> \n<!-- end -->\n") << "<a></a>";
    QTest::addRow("single-quotes") << QByteArray("<a r='1'/>") << "<a r=1></a>";
    QTest::addRow("premature-end") << QByteArray("<a><b>") << "error: premature end of document";
    QTest::addRow("empty-document") << QByteArray("") << "error: premature end of document";
    QTest::addRow("tag-mismatch") << QByteArray("<a><b></a></b>")
                                  << "error: opening and ending tag mismatch";
    QTest::addRow("undefined-entity")
        << QByteArray("<a>&nbsp;</a>") << "error: entity 'nbsp' not declared";
    QTest::addRow("bad-character-reference")
        << QByteArray("<a>&#0;</a>") << "error: invalid character reference";
    QTest::addRow("doctype") << QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>")
                             << "error: a document type declaration (DOCTYPE) is not allowed";
    QTest::addRow("two-roots") << QByteArray("<a/><b/>")
                               << "error: extra content at the end of the document";
    QTest::addRow("text-before-root") << QByteArray("hello<a/>") << "error: start tag expected";
    QTest::addRow("unquoted-attribute")
        << QByteArray("<a r=1/>") << "error: attribute value without quotes";
    QTest::addRow("duplicate-attribute")
        << QByteArray("<a r=\"1\" r=\"2\"/>") << "error: duplicate attribute";
    QTest::addRow("lt-in-attribute")
        << QByteArray("<a r=\"<\"/>") << "error: '<' in an attribute value";
    // Line ends read as LF, as XML has them read; a CR written as a reference stays.
    QTest::addRow("crlf-in-text") << QByteArray("<a>x\r\ny</a>") << "<a>'x\ny'</a>";
    QTest::addRow("lone-cr-in-text") << QByteArray("<a>x\ry\r</a>") << "<a>'x\ny\n'</a>";
    QTest::addRow("cr-reference-kept")
        << QByteArray("<a>x&#13;&#10;y\r\n</a>") << "<a>'x\r\ny\n'</a>";
    QTest::addRow("crlf-in-cdata") << QByteArray("<a><![CDATA[x\r\ny]]></a>") << "<a>'x\ny'</a>";
    QTest::addRow("utf16") << QByteArray("\xFF\xFE<\0a\0/\0>\0", 10)
                           << "error: the encoding UTF-16 is not supported";
    QTest::addRow("latin1-declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>")
        << "error: the encoding \"iso-8859-1\" is not supported";
}

void TestXmlScanner::scan()
{
    QFETCH(QByteArray, doc);
    QFETCH(QString, expected);
    // 1 << 20 bytes is more than any document here, so this pass feeds each document in one piece.
    QCOMPARE(::scan(doc, 1 << 20), expected);
    // Fed byte by byte, as a part may arrive in any cut, the result is the same.
    QCOMPARE(::scan(doc, 1), expected);
    // A chunk size of 3 cuts tags, references and CR LF pairs at offsets that differ from the
    // whole-document pass.
    QCOMPARE(::scan(doc, 3), expected);
}

void TestXmlScanner::lineOfError()
{
    Recorder rec;
    XmlScanner scanner(rec);
    const QByteArray doc = "<a>\n<b>\n</c>";
    // The mismatched </c> makes this single feed fail; finish() is never called.
    QVERIFY(!scanner.feed(doc.constData(), doc.size()));
    QCOMPARE(scanner.lineNumber(), 3);
}

QTEST_GUILESS_MAIN(TestXmlScanner)
#include "tst_xmlscanner.moc"
