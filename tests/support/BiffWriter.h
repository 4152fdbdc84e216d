#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Writes small .xls workbooks record by record, so that a test shows the very records it is
// about: the workbook globals (code page, date system, number formats, cell formats, sheets,
// shared strings) and each sheet's cell records, in the BIFF8 layout or the older BIFF5 one,
// inside a compound file. Records can be added raw, to build damaged files.
class BiffWriter
{
public:
    explicit BiffWriter(bool biff8 = true);

    // Workbook globals.
    void setCodePage(quint16 codePage) { mCodePage = codePage; }
    void setDate1904(bool on) { mDate1904 = on; }
    // A FORMAT record; the id is the number cell formats refer to.
    void addFormat(int id, const QString& code);
    // An XF record for a number format; returns its index for the cells. Index 0 is there
    // from the start (General).
    int addCellFormat(int formatId);
    // A shared string; returns its index.
    int addSharedString(const QString& text);
    // The largest record body; long shared string tables then run on in CONTINUE records.
    void setRecordLimit(int bytes) { mLimit = bytes; }
    // A sheet (a worksheet unless chart); returns its index.
    int addSheet(const QString& name, bool chart = false);
    // Extra records of the globals, before their EOF.
    void addGlobalRecord(quint16 type, const QByteArray& body);

    // Cells. Each writes one record into the sheet's substream.
    void labelSst(int sheet, int row, int col, int sstIndex, int xf = 0);
    void label(int sheet, int row, int col, const QString& text, int xf = 0);
    void number(int sheet, int row, int col, double value, int xf = 0);
    void rk(int sheet, int row, int col, quint32 rk, int xf = 0);
    // MULRK: consecutive RK values from col on.
    void mulRk(int sheet, int row, int col, const QList<quint32>& values, int xf = 0);
    void boolErr(int sheet, int row, int col, int value, bool error, int xf = 0);
    void blank(int sheet, int row, int col, int xf = 0);
    void mulBlank(int sheet, int row, int col, int count, int xf = 0);
    void formulaNumber(int sheet, int row, int col, double value, int xf = 0);
    // A formula with a text result: the FORMULA record, then its STRING record.
    void formulaText(int sheet, int row, int col, const QString& text, int xf = 0);
    // kind 1 boolean, 2 error (value the code), 3 empty text.
    void formulaSpecial(int sheet, int row, int col, int kind, int value, int xf = 0);
    void addRecord(int sheet, quint16 type, const QByteArray& body);

    // The workbook stream ("Workbook" for BIFF8, "Book" for BIFF5).
    QByteArray stream() const;
    QString streamName() const
    {
        return mBiff8 ? QStringLiteral("Workbook") : QStringLiteral("Book");
    }
    // The whole .xls file.
    QByteArray file(int sectorShift = 9) const;

    // Record helpers for raw records.
    static QByteArray record(quint16 type, const QByteArray& body);
    static QByteArray u16(quint16 v);
    static QByteArray u32(quint32 v);
    static QByteArray f64(double v);
    // An XLUnicodeString: 16-bit length, flags, characters (one byte each when they fit).
    static QByteArray unicodeString(const QString& text, bool lengthIn16Bits = true);

private:
    struct SheetData {
        QString name;
        bool chart;
        QByteArray cells;
    };
    QByteArray cellHeader(int row, int col, int xf) const;
    QByteArray text(const QString& text, bool lengthIn16Bits) const;
    QByteArray sharedStringRecords() const;

    bool mBiff8;
    quint16 mCodePage = 1252;
    bool mDate1904 = false;
    int mLimit = 8224;
    QList<QPair<int, QString>> mFormats;
    QList<int> mCellFormats { 0 };
    QStringList mShared;
    QList<SheetData> mSheets;
    QByteArray mExtraGlobals;
};

// A compound file holding the streams below its root storage, in 512-byte (shift 9) or
// 4096-byte (shift 12) sectors; streams under 4096 bytes go to the mini stream.
QByteArray compoundFile(const QList<QPair<QString, QByteArray>>& streams, int sectorShift = 9);
