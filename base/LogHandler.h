#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

// The file every message of level info and above is written to.
extern QFile logFile;

// Opens logFile in `folder` named after the start time, appending when a file of that
// name already exists. The folder is not created.
void openLogFile(const QString &folder);

// Qt message handler: writes each info, warning, critical and fatal message as one
// line to logFile, flushed at once (to standard error while logFile is not open);
// debug messages are discarded.
void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
