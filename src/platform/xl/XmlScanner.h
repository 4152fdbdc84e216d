#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <string>
#include <vector>

namespace xl
{

class XmlScanner;

// Receives the events of an XmlScanner. Names are local names (any prefix removed); text
// comes as UTF-8 with entities resolved, possibly in several pieces. Returning false stops
// the scan; the handler then says why in `error`.
class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    virtual bool startElement(QByteArrayView name, const XmlScanner& scanner) = 0;
    virtual bool endElement(QByteArrayView name) = 0;
    virtual bool characters(QByteArrayView text) = 0;
    QString error;
};

// A single-pass, streaming XML scanner for the parts of a workbook package: UTF-8 only (the
// reader converts parts in other encodings first), line ends read as LF,
// well-formedness checked (nesting, one root, entities, attributes), no document type
// declarations (no entity expansion of any kind), comments, processing instructions and
// CDATA handled. Fed in chunks as the part is inflated; memory stays at one chunk plus the
// token being read. The general-purpose QXmlStreamReader is several times slower on
// million-cell sheets, and the sheets are what the program waits for.
class XmlScanner
{
public:
    explicit XmlScanner(XmlHandler& handler)
        : mHandler(handler)
    {
    }

    // False on an error (see errorString()).
    bool feed(const char* data, qsizetype size);
    // The input is complete: false when the document is not.
    bool finish();

    QString errorString() const { return mError; }
    qint64 lineNumber() const;

    // The value of the current start tag's attribute with that local name; null when absent.
    QByteArrayView attribute(QByteArrayView localName) const;
    // The current start tag's attributes one by one (namespace declarations are none).
    qsizetype attributeCount() const { return qsizetype(mAttributes.size()); }
    QByteArrayView attributeName(qsizetype i) const { return mAttributes[size_t(i)].local; }
    QByteArrayView attributeValue(qsizetype i) const { return mAttributes[size_t(i)].value; }
    // The same, for a prefixed attribute only (r:id, not id).
    QByteArrayView prefixedAttribute(QByteArrayView localName) const;

private:
    enum class Step { Done, NeedMore, Failed };
    struct Attribute {
        QByteArrayView qualified;
        QByteArrayView local;
        QByteArrayView value;
    };

    bool parse(bool final);
    bool fail(const QString& message);
    Step markup();
    Step startTag();
    Step endTag();
    // entities: the text holds a '&' (and may hold a reference).
    bool text(qsizetype from, qsizetype to, bool entities);
    // Line ends of the input from there on as LF.
    void normalizeLineEnds(qsizetype from);
    bool decode(QByteArrayView in, QByteArray& out);

    XmlHandler& mHandler;
    QByteArray mBuf;
    qsizetype mPos = 0;
    qint64 mLinesBefore = 0; // line ends in the part of the input already dropped
    // The names of the open elements, one after another, and where each begins.
    std::string mOpenNames;
    std::vector<size_t> mOpenStarts;
    size_t mDepth = 0;
    bool mRootSeen = false;
    bool mRootClosed = false;
    bool mStarted = false;
    std::vector<Attribute> mAttributes;
    std::vector<QByteArray> mDecoded;
    QByteArray mScratch;
    bool mCrBefore = false; // the input so far ended in a CR
    QString mError;
};

} // namespace xl
