/*
 * Finds a python3 interpreter that can import a given module and runs scripts with it as a child
 * process. runPython asks pythonWith for the interpreter and, when there is none, reports the text
 * of missing, so a failure names what to install.
 */
#include "OtherReaders.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>

namespace OtherReaders
{

QString pythonWith(const QString& module)
{
    // Answers are cached per module for the life of the process, empty ones included. The lock is
    // held through the probes, so threads asking at once probe only once.
    static QMutex lock;
    static QHash<QString, QString> found;
    const QMutexLocker locked(&lock);
    if (const auto it = found.constFind(module); it != found.constEnd())
        return *it;
    QString answer;
    // /usr/bin/python3 is tried first; the PATH's python3 is tried only when that one is absent or
    // lacks the module.
    for (const QString& python : { QStringLiteral("/usr/bin/python3"),
             QStandardPaths::findExecutable(QStringLiteral("python3")) }) {
        if (python.isEmpty() || !QFileInfo(python).isExecutable())
            continue;
        QProcess probe;
        probe.start(python, { QStringLiteral("-c"), QStringLiteral("import ") + module });
        // A busy machine starts an interpreter slowly: the limit is for a hang only.
        if (probe.waitForFinished(120000) && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0) {
            answer = python;
            break;
        }
    }
    found.insert(module, answer);
    // Said once, so that a run's output shows the comparison ran, and with what.
    if (!answer.isEmpty())
        qInfo("Compared with the python3 module %s of %s", qPrintable(module), qPrintable(answer));
    return answer;
}

PythonRun runPython(const QString& module, const QString& script, const QStringList& arguments)
{
    PythonRun run;
    const QString python = pythonWith(module);
    if (python.isEmpty()) {
        run.problem = QString::fromUtf8(missing(module, module));
        return run;
    }
    QProcess process;
    process.start(python, QStringList { QStringLiteral("-c"), script } + arguments);
    // On a timeout the child is killed and given five seconds to end, and its output is dropped.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        run.problem = QStringLiteral("python3 did not end within two minutes");
        return run;
    }
    // Standard output is kept even when the script fails; problem then holds its standard error
    // instead.
    run.output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.problem = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
    run.ok = true;
    return run;
}

QByteArray missing(const QString& module, const QString& package)
{
    return QStringLiteral("/usr/bin/python3 with the %1 module is not installed (Debian: %2); "
                          "scripts/install-deps installs it")
        .arg(module, package)
        .toUtf8();
}

} // namespace OtherReaders
