#pragma once

#include <QString>

class ClientDataHandler;

// Folder browsing: the shared folder, folder listings in batches, and the flat stream
// of every picture under the shared folder with its content.
namespace BrowseCommands {

void getCurrentPath(ClientDataHandler &handler);
void getPathList(ClientDataHandler &handler);
void getPathListStart(ClientDataHandler &handler);
void getPathOne(ClientDataHandler &handler);

// Takes every entry equal to `path` out of the picture stream; the stream position is
// left as it is.
void removeFromPathList(ClientDataHandler &handler, const QString &path);

} // namespace BrowseCommands
