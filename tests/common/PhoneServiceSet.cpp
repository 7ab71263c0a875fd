#include "tests/common/PhoneServiceSet.h"

#include "base/Settings.h"
#include "media/ImageUtils.h"
#include "media/ServedFile.h"

PhoneServiceSet::PhoneServiceSet()
    : thumbnails(thumbnailCache, 2, [](const ServedFile &file) {
          return ImageUtils::makeThumbnail(file, modernPictures());
      })
{
}
