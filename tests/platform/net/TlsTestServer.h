#pragma once

// An HTTPS server with a self-signed certificate, run through the openssl command-line tool
// (skipped by the tests when the tool is missing).

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TlsTestServer
{
public:
    TlsTestServer()
    {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty() || !mDir.isValid())
            return;
        const QString key = mDir.filePath("key.pem");
        const QString cert = mDir.filePath("cert.pem");
        QProcess make;
        make.start(openssl,
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "1", "-subj", "/CN=127.0.0.1" });
        if (!make.waitForFinished(30000) || make.exitCode() != 0)
            return;
        mPort = freePort();
        if (mPort == 0)
            return;
        mServer.setProgram(openssl);
        mServer.setArguments({ "s_server", "-accept", QString("127.0.0.1:%1").arg(mPort), "-cert",
            cert, "-key", key, "-www", "-quiet" });
        mServer.start();
        if (!mServer.waitForStarted(5000))
            return;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            if (canConnect()) {
                mReady = true;
                return;
            }
            QThread::msleep(50);
        }
    }

    ~TlsTestServer()
    {
        if (mServer.state() != QProcess::NotRunning) {
            mServer.kill();
            mServer.waitForFinished(5000);
        }
    }

    bool isReady() const { return mReady; }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1/").arg(mPort); }

private:
    static quint16 freePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        quint16 port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
            socklen_t length = sizeof(address);
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
            port = ntohs(address.sin_port);
        }
        ::close(fd);
        return port;
    }

    bool canConnect() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(mPort);
        const bool connected
            = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return connected;
    }

    QTemporaryDir mDir;
    QProcess mServer;
    quint16 mPort = 0;
    bool mReady = false;
};
