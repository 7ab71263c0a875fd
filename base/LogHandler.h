#pragma once

#include <QString>
#include <QtGlobal>

// The log file: every message of level info and above is written to it.

// Opens the log file in `folder`, named after the start time, appending when a file of
// that name already exists, in place of the one open before; returns its path. The
// folder is not created.
QString openLogFile(const QString &folder);
// Closes the log file; messages go to standard error until the next openLogFile().
void closeLogFile();

// Qt message handler: writes each info, warning, critical and fatal message as one
// line to the log file, flushed at once (to standard error while no log file is open);
// debug messages are discarded.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
