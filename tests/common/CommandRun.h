#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs `program` to its end and returns its exit status; -1 when it crashed or did not
// end within `timeoutMs` (-1: no limit). Its standard output and error, merged, go to
// `output` when given, else to this process's own.
int runCommand(const QString &program, const QStringList &arguments, QByteArray *output = nullptr,
               int timeoutMs = 120000);
