#include "tests/common/UiSettings.h"

#include "base/ConfigFile.h"
#include "base/Settings.h"

void prepareUiSettings(const QString &scratchFolder)
{
    resetSettings();
    loadConfig(scratchFolder);
    // Announcements, if a test turns them on, go to the discard port of this machine,
    // away from any discovery test listening at the same time.
    discoveryAddress = "127.0.0.1";
    discoveryPort = 9;
}
