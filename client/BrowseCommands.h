#pragma once

class ClientDataHandler;

// Folder browsing: the shared folder, folder listings in batches, and the flat stream
// of every picture under the shared folder with its content.
namespace BrowseCommands {

void getCurrentPath(ClientDataHandler &handler);
void getPathList(ClientDataHandler &handler);
void getPathListStart(ClientDataHandler &handler);
void getPathOne(ClientDataHandler &handler);

} // namespace BrowseCommands
