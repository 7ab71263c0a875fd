#pragma once

#include <QObject>
#include <QString>

class Settings;

// Keeps the configuration file up to date with what is shared: each time the shared
// folder or the picture switch changes, whoever changed it (the window, or any other
// part), the whole file is rewritten. Lives on the main thread, where the settings are
// saved.
class ShareSaver : public QObject
{
    Q_OBJECT
public:
    // settings must outlive it.
    explicit ShareSaver(Settings &settings, QObject *parent = nullptr);

signals:
    // After every save: why the file could not be written, in words for the user, or an
    // empty text when it was.
    void sigSaved(const QString &problem);

private:
    void save();

    Settings &settings;
};
