#pragma once

// An HTTPS server with a self-signed certificate, run through the openssl command-line tool,
// which scripts/install-deps installs. Where it cannot run, problem() says why and the tests fail.
class TlsTestServer
{
public:
    TlsTestServer()
    {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty()) {
            mProblem = QStringLiteral("the openssl command is not installed (Debian: openssl); "
                                      "scripts/install-deps installs it");
            return;
        }
        if (!mDir.isValid()) {
            mProblem = QStringLiteral("no temporary folder for the certificate");
            return;
        }
        const QString key = mDir.filePath("key.pem");
        const QString cert = mDir.filePath("cert.pem");
        QProcess make;
        make.start(openssl,
            { "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "1", "-subj", "/CN=127.0.0.1" });
        // The limits are for a hang only: a busy machine makes a key slowly.
        if (!make.waitForFinished(120000) || make.exitCode() != 0) {
            mProblem = QStringLiteral("openssl made no certificate: ")
                + QString::fromLocal8Bit(make.readAllStandardError());
            return;
        }
        // The free port found can be taken by another test before the server binds it: then
        // the server ends, and another port is tried.
        for (int attempt = 0; attempt < 5 && !mReady; ++attempt) {
            mPort = freePort();
            if (mPort == 0)
                continue;
            mServer.setProgram(openssl);
            mServer.setArguments({ "s_server", "-accept", QString("127.0.0.1:%1").arg(mPort),
                "-cert", cert, "-key", key, "-www", "-quiet" });
            mServer.start();
            if (!mServer.waitForStarted(60000))
                continue;
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 60000 && mServer.state() == QProcess::Running) {
                if (canConnect()) {
                    mReady = true;
                    break;
                }
                QThread::msleep(50);
            }
            if (!mReady) {
                mProblem = QStringLiteral("openssl s_server did not listen: ")
                    + QString::fromLocal8Bit(mServer.readAllStandardError());
                mServer.kill();
                mServer.waitForFinished(5000);
            }
        }
        if (mReady)
            mProblem.clear();
    }

    ~TlsTestServer()
    {
        if (mServer.state() != QProcess::NotRunning) {
            mServer.kill();
            mServer.waitForFinished(5000);
        }
    }

    // Why the server is not ready; empty once it is.
    QString problem() const { return mReady ? QString() : mProblem; }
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
    QString mProblem = QStringLiteral("no free port");
};
