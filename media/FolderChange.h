#pragma once

class PictureSnapshot;

// Whether the pictures under the folder snapshot was built for may differ from what its
// walk found, judged from the paths the walk went through alone: no folder is listed
// again. A walked folder changed when it is gone, is another folder now (a drive
// mounted again, a folder put back), or its modification time differs from the one the
// walk saw or lies after the walk's start: adding, removing or renaming an entry sets
// it. A folder the walk could not open changed once it opens; a link once it leads to
// a folder, or to a picture it did not lead to. Overwriting a picture in place changes
// nothing the list holds, and is not a change.
bool checkFolderChange(const PictureSnapshot &snapshot);
