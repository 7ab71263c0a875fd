#pragma once

#include <QtGlobal>

class ClientDataHandler;

// Thumbnails, modification times, and the reconciliation of the pictures a phone
// already holds.
namespace ImageCommands {

enum ImageSyncStatus : quint8
{
    UpToDate = 1,
    Modified = 2,
    Unavailable = 3
};

void getThumbnail(ClientDataHandler &handler);
void getLastModifiedTime(ClientDataHandler &handler);
void updateImageStatus(ClientDataHandler &handler);

} // namespace ImageCommands
