#pragma once
// Test fixtures: golden-file comparison and fixture bytes.
// Compares written bytes with a golden file; on a difference the written bytes are kept in the
// temporary folder under dumpName, so the change can be looked at and, when right, copied over.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "support/recordlines.h"

inline void expectGolden(const QByteArray& written, const QByteArray& golden, const QString& dumpName) {
    if (written != golden) {
        QFile out(QDir::temp().filePath(dumpName));
        if (out.open(QIODevice::WriteOnly)) out.write(written);
    }
    EXPECT_EQ(written, golden) << "written bytes kept as " << QDir::temp().filePath(dumpName).toStdString();
}

#ifdef VEK_FIXTURES
// The bytes of a fixture file, by its path below tests/fixtures.
inline QByteArray fixtureBytes(const QString& relative) {
    QFile f(QStringLiteral(VEK_FIXTURES "/") + relative);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return f.readAll();
}
#endif
