/*
 * Connects both change signals of the share settings to one save, which rewrites the whole file
 * and reports the outcome through sigSaved.
 */
#include "base/ShareSaver.h"

#include "base/Settings.h"

ShareSaver::ShareSaver(Settings &settings, QObject *parent) : QObject(parent), settings(settings)
{
    connect(&settings.share(), &ShareSettings::folderChanged, this, &ShareSaver::save);
    connect(&settings.share(), &ShareSettings::modernPicturesChanged, this, &ShareSaver::save);
}

void ShareSaver::save()
{
    QString problem;
    // problem stays empty when the save succeeds, so sigSaved carries an empty text.
    settings.save(&problem);
    emit sigSaved(problem);
}
