#include "tests/common/ProcessState.h"

#include "tests/common/TestDirs.h"

#include <QFile>
#include <QString>

bool processIsRunning(qint64 pid)
{
    const QString path = QString("/proc/%1/stat").arg(pid);
    if (pid <= 0 || !QFile::exists(path))
        return false;
    // "<pid> (<command>) <state> ..."; the command may hold blanks and parentheses.
    const QByteArray stat = readFile(path);
    return !stat.isEmpty() && stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
}
