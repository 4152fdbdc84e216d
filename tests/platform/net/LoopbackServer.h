/*
 * The constructor binds a listening socket on a port the kernel chooses and starts run() on a
 * worker thread, which accepts and serves one connection at a time. run polls every 50 ms, so the
 * destructor's mStop is seen soon after it is set. Request paths are appended under mMutex on the
 * worker thread and copied out by requestedPaths on the test thread. Silent connections stay open
 * in mHeld until the destructor closes them, after the thread has been joined. A test should check
 * isListening before it uses port or url.
 */
#pragma once

// A tiny HTTP server on 127.0.0.1 for the download tests. It runs on its own thread, because
// the GET under test blocks the thread that calls it. Each connection is answered by a
// handler from the request path: a raw response to send, or silence (the connection is held
// open and never answered).

#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class LoopbackServer
{
public:
    struct Answer {
        QByteArray raw; // the whole response, status line to body
        bool silent = false; // accept, read the request, never answer
    };
    using Handler = std::function<Answer(const QByteArray& path)>;

    explicit LoopbackServer(Handler handler)
        : mHandler(std::move(handler))
    {
        // If bind or listen fails, mListen is set to -1, no thread starts, and the port stays 0.
        mListen = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back into mPort.
        address.sin_port = 0;
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
            || ::listen(mListen, 16) != 0) {
            ::close(mListen);
            mListen = -1;
            return;
        }
        socklen_t length = sizeof(address);
        ::getsockname(mListen, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { run(); });
    }

    // The thread is joined before mHeld is closed, because only the worker thread appends to
    // mHeld; a client read can delay the stop by up to 2 s.
    ~LoopbackServer()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        for (int fd : mHeld)
            ::close(fd);
        if (mListen >= 0)
            ::close(mListen);
    }

    bool isListening() const { return mListen >= 0; }
    quint16 port() const { return mPort; }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(mPort).arg(path);
    }
    QList<QByteArray> requestedPaths() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mPaths;
    }

    static Answer respond(int status, const QByteArray& contentType, const QByteArray& body,
        const QByteArray& extraHeaders = QByteArray())
    {
        // The reason phrase is always "Status", whatever the code.
        QByteArray raw = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
        raw += "Content-Type: " + contentType + "\r\n";
        raw += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        raw += extraHeaders;
        raw += "Connection: close\r\n\r\n";
        raw += body;
        return Answer { raw, false };
    }
    static Answer redirect(const QByteArray& location)
    {
        // The location is inserted into the header as given, and the body is empty.
        return respond(302, "text/plain", QByteArray(), "Location: " + location + "\r\n");
    }
    static Answer silence() { return Answer { QByteArray(), true }; }

private:
    void run()
    {
        while (!mStop) {
            pollfd waiting { mListen, POLLIN, 0 };
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = ::accept(mListen, nullptr, nullptr);
            if (client < 0)
                continue;
            serve(client);
        }
    }

    void serve(int client)
    {
        QByteArray request;
        // Reading stops at the end of the headers, at 64 KiB, on stop, or after 2 s without data;
        // a request body is never read.
        while (!request.contains("\r\n\r\n") && request.size() < 65536 && !mStop) {
            pollfd readable { client, POLLIN, 0 };
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            char buffer[4096];
            const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            request.append(buffer, got);
        }
        // From "GET /a HTTP/1.1" the path is "/a"; a malformed request gives an empty path, which
        // is still recorded and passed to the handler.
        const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.size() > 1 ? requestLine.at(1) : QByteArray();
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mPaths.append(path);
        }
        const Answer answer = mHandler(path);
        if (answer.silent) {
            // serve returns at once, so the held connection does not block the next accept.
            mHeld.append(client);
            return;
        }
        qsizetype sent = 0;
        while (sent < answer.raw.size()) {
            const ssize_t wrote = ::send(client, answer.raw.constData() + sent,
                size_t(answer.raw.size() - sent), MSG_NOSIGNAL);
            if (wrote <= 0)
                break;
            sent += wrote;
        }
        ::shutdown(client, SHUT_WR);
        ::close(client);
    }

    Handler mHandler;
    int mListen = -1;
    quint16 mPort = 0;
    std::atomic<bool> mStop { false };
    std::thread mThread;
    QList<int> mHeld;
    mutable std::mutex mMutex;
    QList<QByteArray> mPaths;
};
