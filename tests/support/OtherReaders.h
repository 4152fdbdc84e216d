#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

// The independent programs the tests compare the program's output with (a general vCard
// library, a workbook library), installed by scripts/install-deps. A comparison whose program is
// missing fails and names the package: one that quietly does not run compares nothing.
namespace OtherReaders
{
// The interpreter Debian's python3-* packages install into, where it has the module; else empty.
// A python3 earlier on the PATH (pyenv, a virtual environment) often lacks them.
QString pythonWith(const QString& module);

// What a Python program printed, or why it could not run.
struct PythonRun {
    bool ok = false;
    QByteArray output;
    QString problem;
};
// Runs script with the interpreter that has module; arguments reach it as sys.argv[1:].
PythonRun runPython(const QString& module, const QString& script, const QStringList& arguments);

// The failure message for a missing module.
QByteArray missing(const QString& module, const QString& package);
} // namespace OtherReaders

// Declares `var` as the interpreter with `module`, or fails the test naming `package`.
#define TOLVANE_REQUIRE_PYTHON(var, module, package)                                               \
    const QString var = OtherReaders::pythonWith(QStringLiteral(module));                          \
    QVERIFY2(!var.isEmpty(),                                                                       \
        OtherReaders::missing(QStringLiteral(module), QStringLiteral(package)).constData())
