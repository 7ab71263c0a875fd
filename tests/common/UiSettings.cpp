#include "tests/common/UiSettings.h"

ConfigContents uiTestConfig(const QString &scratchFolder)
{
    ConfigContents contents = loadConfig(scratchFolder);
    contents.server.discoveryAddress = "127.0.0.1";
    contents.server.discoveryPort = 9;
    return contents;
}
