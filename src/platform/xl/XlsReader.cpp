#include "platform/xl/XlsReader.h"

#include "platform/xl/Book.h"
#include "platform/xl/DateSerial.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <freexl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace xl
{

namespace
{

// The records the child writes: a tag byte, then fixed fields in native byte order.
enum Record : char {
    RecError = 'E', // i32 FreeXL code, u8 stage, u32 sheet, u32 row, u16 column
    RecEncrypted = 'P', //
    RecDateMode = 'M', // u8 1904
    RecSheet = 'S', // u32 name length, name (UTF-8), u32 rows, u16 columns
    RecNumber = 'N', // u32 row, u16 column, f64
    RecText = 'T', // u32 row, u16 column, u32 length, UTF-8
    RecDate = 'D', // u32 row, u16 column, u8 kind (0 date, 1 date-time, 2 time), u32 length, text
    RecEnd = 'Z',
};
enum Stage : quint8 { StageOpen, StageInfo, StageName, StageSheet, StageCell };

constexpr int kSilenceLimitMs = 60000;
constexpr qsizetype kMaxStream = qsizetype(1) << 30;

QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file does not exist or cannot be read");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an .xls workbook (no OLE compound file header)");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("the compound file is damaged");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("no workbook stream (not an Excel 97-2003 workbook)");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("the shared string table is damaged");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("text in an unsupported character set");
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("a damaged number cell");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the file is severely damaged");
    default:
        return QStringLiteral("FreeXL error %1").arg(code);
    }
}

// The child's side: FreeXL only, no Qt, output buffered onto the pipe.
class ChildWriter
{
public:
    explicit ChildWriter(int fd)
        : mFd(fd)
    {
    }
    template <typename T> void put(T value)
    {
        mBuf.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void putText(const char* text)
    {
        const quint32 length = text ? quint32(strlen(text)) : 0;
        put(length);
        mBuf.append(text ? text : "", length);
    }
    bool flush(bool force = false)
    {
        if (!force && mBuf.size() < 65536)
            return true;
        size_t done = 0;
        while (done < mBuf.size()) {
            const ssize_t n = ::write(mFd, mBuf.data() + done, mBuf.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        mBuf.clear();
        return true;
    }

private:
    int mFd;
    std::string mBuf;
};

int runChild(const char* path, int fd)
{
    ChildWriter out(fd);
    auto error = [&](int code, quint8 stage, quint32 sheet = 0, quint32 row = 0, quint16 col = 0) {
        out.put(char(RecError));
        out.put(qint32(code));
        out.put(stage);
        out.put(sheet);
        out.put(row);
        out.put(col);
        out.flush(true);
        return 0;
    };
    const void* h = nullptr;
    int rc = freexl_open(path, &h);
    if (rc != FREEXL_OK)
        return error(rc, StageOpen);
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        out.put(char(RecEncrypted));
        out.flush(true);
        return 0;
    }
    if (freexl_get_info(h, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK) {
        out.put(char(RecDateMode));
        out.put(quint8(info == FREEXL_BIFF_DATEMODE_1904));
    }
    unsigned int sheets = 0;
    if ((rc = freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets)) != FREEXL_OK)
        return error(rc, StageInfo);
    for (unsigned int s = 0; s < sheets && s < 65536; ++s) {
        const char* name = nullptr;
        if ((rc = freexl_get_worksheet_name(h, (unsigned short)s, &name)) != FREEXL_OK)
            return error(rc, StageName, s);
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_select_active_worksheet(h, (unsigned short)s);
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(h, &rows, &cols);
        if (rc != FREEXL_OK)
            return error(rc, StageSheet, s);
        out.put(char(RecSheet));
        out.putText(name);
        out.put(quint32(rows));
        out.put(quint16(cols));
        if (rows > 65536 || cols > 256)
            break; // the parent refuses such a sheet
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if ((rc = freexl_get_cell_value(h, r, c, &v)) != FREEXL_OK)
                    return error(rc, StageCell, s, r, c);
                switch (v.type) {
                case FREEXL_CELL_INT:
                case FREEXL_CELL_DOUBLE:
                    out.put(char(RecNumber));
                    out.put(quint32(r));
                    out.put(quint16(c));
                    out.put(v.type == FREEXL_CELL_INT ? double(v.value.int_value)
                                                      : v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    out.put(char(RecText));
                    out.put(quint32(r));
                    out.put(quint16(c));
                    out.putText(v.value.text_value);
                    break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    out.put(char(RecDate));
                    out.put(quint32(r));
                    out.put(quint16(c));
                    out.put(quint8(v.type == FREEXL_CELL_DATE ? 0
                            : v.type == FREEXL_CELL_DATETIME  ? 1
                                                              : 2));
                    out.putText(v.value.text_value);
                    break;
                default:
                    break; // FREEXL_CELL_NULL: no cell
                }
            }
            if (!out.flush())
                return 1;
        }
    }
    freexl_close(h);
    out.put(char(RecEnd));
    return out.flush(true) ? 0 : 1;
}

// Reads the child's whole output; false when it falls silent for too long.
bool readAllFrom(int fd, QByteArray* stream, QString* problem)
{
    QElapsedTimer silence;
    silence.start();
    char buf[65536];
    for (;;) {
        pollfd p { fd, POLLIN, 0 };
        const int ready = poll(&p, 1, 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            if (silence.elapsed() > kSilenceLimitMs) {
                *problem = QStringLiteral("reading took too long and was stopped");
                return false;
            }
            continue;
        }
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        stream->append(buf, n);
        silence.restart();
        if (stream->size() > kMaxStream) {
            *problem = QStringLiteral("the workbook is too large");
            return false;
        }
    }
}

// Walks the child's records.
class StreamReader
{
public:
    explicit StreamReader(const QByteArray& data)
        : mData(data)
    {
    }
    bool atEnd() const { return mPos >= mData.size(); }
    template <typename T> bool get(T* value)
    {
        if (mPos + qsizetype(sizeof(T)) > mData.size())
            return false;
        memcpy(value, mData.constData() + mPos, sizeof(T));
        mPos += sizeof(T);
        return true;
    }
    bool getText(QByteArrayView* text)
    {
        quint32 length = 0;
        if (!get(&length) || mPos + qsizetype(length) > mData.size())
            return false;
        *text = QByteArrayView(mData.constData() + mPos, length);
        mPos += length;
        return true;
    }

private:
    const QByteArray& mData;
    qsizetype mPos = 0;
};

} // namespace

bool XlsReader::fail(const QString& message)
{
    return mBook.fail(message);
}

bool XlsReader::loadFile(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, probe.errorString()));
    if (probe.read(2) == "PK")
        return fail(
            QStringLiteral("Not an .xls workbook: the file is a zip package (an .xlsx workbook?)"));
    probe.close();

    const QByteArray nativePath = QFile::encodeName(path);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(QStringLiteral("Cannot read the .xls workbook: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno))));
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return fail(QStringLiteral("Cannot read the .xls workbook: %1")
                        .arg(QString::fromLocal8Bit(strerror(errno))));
    }
    if (pid == 0) {
        close(fds[0]);
        _exit(runChild(nativePath.constData(), fds[1]));
    }
    close(fds[1]);
    QByteArray stream;
    QString problem;
    const bool complete = readAllFrom(fds[0], &stream, &problem);
    close(fds[0]);
    if (!complete)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    if (!complete)
        return fail(QStringLiteral("Cannot read the .xls workbook: %1").arg(problem));
    if (!stream.endsWith(char(RecEnd)) && !stream.startsWith(char(RecError))
        && !stream.startsWith(char(RecEncrypted))
        && (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            || stream.isEmpty()))
        return fail(QStringLiteral(
            "Cannot read the .xls workbook: the file is damaged (the reader stopped on it)"));
    return build(stream, path);
}

bool XlsReader::build(const QByteArray& stream, const QString& path)
{
    StreamReader in(stream);
    const QString damaged = QStringLiteral(
        "Cannot read the .xls workbook: the file is damaged (the reader stopped on it)");
    Sheet* sheet = nullptr;
    mBook.addFormat(0, false);
    while (!in.atEnd()) {
        char tag = 0;
        in.get(&tag);
        quint32 row = 0;
        quint16 col = 0;
        switch (tag) {
        case RecEnd:
            for (const auto& s : mBook.mSheets)
                s->mDirty = true;
            return true;
        case RecEncrypted:
            return fail(QStringLiteral("The .xls workbook is encrypted (password protected)"));
        case RecError: {
            qint32 code = 0;
            quint8 stage = 0;
            quint32 sheetIndex = 0;
            if (!in.get(&code) || !in.get(&stage) || !in.get(&sheetIndex) || !in.get(&row)
                || !in.get(&col))
                return fail(damaged);
            const QString why = freexlErrorText(code);
            if (stage == StageCell)
                return fail(
                    QStringLiteral("Cannot read sheet %1, cell %2: %3")
                        .arg(sheetIndex + 1)
                        .arg(Sheet::columnLetters(col) + QString::number(qint64(row) + 1), why));
            if (stage == StageName || stage == StageSheet)
                return fail(
                    QStringLiteral("Cannot read sheet %1: %2").arg(sheetIndex + 1).arg(why));
            Q_UNUSED(path);
            return fail(QStringLiteral("Cannot read the .xls workbook: %1").arg(why));
        }
        case RecDateMode: {
            quint8 mode = 0;
            if (!in.get(&mode))
                return fail(damaged);
            mBook.mDate1904 = mode != 0;
            break;
        }
        case RecSheet: {
            QByteArrayView name;
            quint32 rows = 0;
            quint16 cols = 0;
            if (!in.getText(&name) || !in.get(&rows) || !in.get(&cols))
                return fail(damaged);
            const QString sheetName = QString::fromUtf8(name.data(), name.size());
            if (rows > 65536 || cols > 256)
                return fail(QStringLiteral(
                    "Cannot read sheet \"%1\": %2 rows and %3 columns exceed the .xls limits")
                                .arg(sheetName)
                                .arg(rows)
                                .arg(cols));
            mBook.mSheets.push_back(std::unique_ptr<Sheet>(new Sheet(&mBook, sheetName)));
            sheet = mBook.mSheets.back().get();
            break;
        }
        case RecNumber:
        case RecText:
        case RecDate: {
            if (!sheet || !in.get(&row) || !in.get(&col) || row >= 65536 || col >= 256)
                return fail(damaged);
            Sheet::Cell cell {};
            cell.key = Sheet::key(int(row), col);
            if (tag == RecNumber) {
                double number = 0;
                if (!in.get(&number))
                    return fail(damaged);
                cell.type = CellNumber;
                cell.number = number;
            } else if (tag == RecText) {
                QByteArrayView text;
                if (!in.getText(&text))
                    return fail(damaged);
                cell.type = CellString;
                cell.text.offset = mBook.storeUtf8(text, &cell.text.length);
            } else {
                quint8 kind = 0;
                QByteArrayView raw;
                if (!in.get(&kind) || !in.getText(&raw))
                    return fail(damaged);
                // FreeXL hands dates over as ISO text; back to a serial in the book's system.
                const QString text = QString::fromUtf8(raw.data(), raw.size());
                QDate date(1899, 12, 30);
                QTime time(0, 0);
                if (kind == 0) {
                    date = QDate::fromString(text, Qt::ISODate);
                } else if (kind == 1) {
                    const QDateTime dt
                        = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    date = dt.date();
                    time = dt.time();
                } else {
                    time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
                }
                if (date.isValid() && time.isValid()) {
                    cell.type = CellNumber;
                    // A time alone is the fraction of a day, serial 0 in either date system.
                    cell.number = kind == 2 ? time.msecsSinceStartOfDay() / 86400000.0
                                            : packDate(date, time, mBook.mDate1904);
                    cell.flags = Sheet::FlagDate;
                } else {
                    cell.type = CellString;
                    cell.text = { mBook.storeText(text), quint32(text.size()) };
                }
            }
            sheet->mCells.push_back(cell);
            break;
        }
        default:
            return fail(damaged);
        }
    }
    return fail(damaged); // the child ended without finishing
}

} // namespace xl
