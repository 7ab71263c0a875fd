#pragma once

class PictureLibrary;
class ThumbnailService;

// For quitting: every picture walk, running or to come, stops at its next folder, and
// the thumbnail pool ends once the pictures in progress are made. Phones' thumbnail
// requests are still answered.
void stopMediaWork(PictureLibrary &library, ThumbnailService &thumbnails);
