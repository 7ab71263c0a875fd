#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into QCoreApplication::quit(), so that a headless server
// stopped from the terminal or by its service manager shuts down in order. A second
// signal ends the process at once.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private slots:
    void onSignal();

private:
    QSocketNotifier *notifier = nullptr;
};
