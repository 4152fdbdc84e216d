#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <cstring>

namespace xl
{

// Little-endian reads from a run of bytes that never go past its end: a read out of range
// gives 0, so a reader checks the lengths it relies on with has() once and then reads freely.
class ByteView
{
public:
    ByteView() = default;
    ByteView(const char* data, qsizetype size)
        : mData(reinterpret_cast<const uchar*>(data))
        , mSize(size > 0 && data ? size : 0)
    {
    }
    explicit ByteView(QByteArrayView bytes)
        : ByteView(bytes.data(), bytes.size())
    {
    }

    qsizetype size() const { return mSize; }
    bool isEmpty() const { return mSize == 0; }
    const char* data() const { return reinterpret_cast<const char*>(mData); }
    const uchar* bytes() const { return mData; }

    // True when n bytes from at lie inside the view.
    bool has(qsizetype at, qsizetype n) const
    {
        return at >= 0 && n >= 0 && at <= mSize && n <= mSize - at;
    }

    quint8 u8(qsizetype at) const { return has(at, 1) ? mData[at] : 0; }
    quint16 u16(qsizetype at) const
    {
        return has(at, 2) ? quint16(mData[at] | (mData[at + 1] << 8)) : 0;
    }
    quint32 u32(qsizetype at) const
    {
        return has(at, 4) ? quint32(mData[at]) | (quint32(mData[at + 1]) << 8)
                | (quint32(mData[at + 2]) << 16) | (quint32(mData[at + 3]) << 24)
                          : 0;
    }
    quint64 u64(qsizetype at) const
    {
        return has(at, 8) ? quint64(u32(at)) | (quint64(u32(at + 4)) << 32) : 0;
    }
    double f64(qsizetype at) const
    {
        const quint64 bits = u64(at);
        double value;
        memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The n bytes from at; an empty view when they do not lie inside this one.
    ByteView mid(qsizetype at, qsizetype n) const
    {
        return has(at, n) ? ByteView(data() + at, n) : ByteView();
    }
    // Everything from at on; empty past the end.
    ByteView from(qsizetype at) const { return has(at, 0) ? mid(at, mSize - at) : ByteView(); }

private:
    const uchar* mData = nullptr;
    qsizetype mSize = 0;
};

} // namespace xl
