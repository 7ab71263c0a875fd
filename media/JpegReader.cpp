/*
 * Drives libjpeg over a JPEG held in memory. The constructor installs an error manager that
 * longjmps instead of exiting, reads the header with APP1 markers saved, and takes the EXIF
 * orientation from them. read() picks a scale in eighths and decodes row by row into a QImage.
 * Each libjpeg call sits in a helper with its own setjmp, so an error makes that helper return
 * false and read() return a null image.
 */
#include "media/JpegReader.h"

#include "media/ExifOrientation.h"

namespace {

[[noreturn]] void jumpBack(j_common_ptr info)
{
    // manager is the first member of JpegErrorJump and info->err points at it, so this cast
    // reaches jump.
    std::longjmp(reinterpret_cast<JpegErrorJump *>(info->err)->jump, 1);
}

// Warnings about damaged data go nowhere; what can be decoded still is.
void ignoreMessage(j_common_ptr) {}

// The steps that call into libjpeg. An error jumps back to the setjmp() of the step
// that is running, so nothing in them may need destroying; each returns false then.
bool readHeader(jpeg_decompress_struct *info, JpegErrorJump *errors, const QByteArray &content)
{
    if (setjmp(errors->jump))
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char *>(content.constData()),
                 static_cast<unsigned long>(content.size()));
    // APP1 markers, where EXIF data lives, are kept whole (up to 0xFFFF bytes) so
    // readOrientation() can scan them once the header is read.
    jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
    return jpeg_read_header(info, TRUE) == JPEG_HEADER_OK;
}

bool startDecompress(jpeg_decompress_struct *info, JpegErrorJump *errors, int eighths)
{
    if (setjmp(errors->jump))
        return false;
    info->scale_num = static_cast<unsigned int>(eighths);
    info->scale_denom = 8;
    info->out_color_space = info->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    return jpeg_start_decompress(info);
}

bool readRows(jpeg_decompress_struct *info, JpegErrorJump *errors, QImage *image)
{
    if (setjmp(errors->jump))
        return false;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = image->scanLine(static_cast<int>(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    return true;
}

// libjpeg's own rounding of a scaled side.
int scaledSide(JDIMENSION side, int eighths)
{
    // Rounds up; e.g. a 4000-pixel side at 3 eighths gives (12000 + 7) / 8 = 1500, and a
    // 1001-pixel side at 1 eighth gives 126.
    return static_cast<int>((quint64(side) * quint64(eighths) + 7) / 8);
}

} // namespace

JpegReader::JpegReader(const QByteArray &content)
{
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jumpBack;
    errors.manager.output_message = ignoreMessage;
    jpeg_create_decompress(&info);
    if (!readHeader(&info, &errors, content))
        return;
    const J_COLOR_SPACE space = info.jpeg_color_space;
    valid = space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
    readOrientation();
}

JpegReader::~JpegReader()
{
    jpeg_destroy_decompress(&info);
}

QSize JpegReader::storedSize() const
{
    return QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
}

QImage JpegReader::read(const QSize &atLeast)
{
    if (!valid)
        return QImage();
    int eighths = 1;
    // Tries 1/8, 2/8 and so on until both scaled sides cover atLeast, ending at 8/8 otherwise;
    // e.g. a 4000x3000 photo asked for 512x384 gives 500 wide at 1/8, so it stops at 2/8,
    // 1000x750.
    while (eighths < 8 && (scaledSide(info.image_width, eighths) < atLeast.width() ||
                           scaledSide(info.image_height, eighths) < atLeast.height()))
        ++eighths;
    if (!startDecompress(&info, &errors, eighths))
        return QImage();
    const QImage::Format format =
        info.out_color_space == JCS_GRAYSCALE ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    QImage image(static_cast<int>(info.output_width), static_cast<int>(info.output_height), format);
    // Rows go straight into the QImage's scan lines, since Grayscale8 and RGB888 match libjpeg's
    // one- and three-byte samples.
    if (image.isNull() || !readRows(&info, &errors, &image))
        return QImage();
    return image;
}

void JpegReader::readOrientation()
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
        if (const auto found = readExifOrientation(marker->data, marker->data_length)) {
            // The first marker that yields an orientation wins; without one, exifOrientation stays
            // 1.
            exifOrientation = *found;
            return;
        }
    }
}
