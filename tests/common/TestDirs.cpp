#include "tests/common/TestDirs.h"

#include <QFile>

std::unique_ptr<QTemporaryDir> makeScratchDir()
{
    return std::make_unique<QTemporaryDir>(QStringLiteral(TEST_SCRATCH_DIR "/t-XXXXXX"));
}

QString testCertDir()
{
    return QStringLiteral(TEST_CERT_DIR);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
