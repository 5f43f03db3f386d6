#pragma once
// Compares written bytes with a golden file; on a difference the written bytes are kept in the
// temporary folder under dumpName, so the change can be looked at and, when right, copied over.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

inline void expectGolden(const QByteArray& written, const QByteArray& golden, const QString& dumpName) {
    if (written != golden) {
        QFile out(QDir::temp().filePath(dumpName));
        if (out.open(QIODevice::WriteOnly)) out.write(written);
    }
    EXPECT_EQ(written, golden) << "written bytes kept as " << QDir::temp().filePath(dumpName).toStdString();
}
