#pragma once

#include <QtGlobal>

// Type codes of the phone protocol. A reply carries the type of its request, except
// PC_GET_IMAGE_LAST_MD_TIME, which is answered with type PC_UDATE_IMAGE_STATUS.
enum MessageType : quint8
{
    PC_CHECK_ALIVE = 2,
    PC_GET_PATH_LIST = 3,
    PC_GET_PATH_ONE = 4,
    PC_UDATE_IMAGE_STATUS = 5,
    PC_GET_IMAGE_LAST_MD_TIME = 6,
    PC_GET_THUMBNAIL_IMAGE = 7,
    PC_GET_CURRENT_PATH = 9,
    PC_GET_PATH_LIST_START = 10,
    PC_GET_TOKEN = 20,
    PC_SEARCH_DOC = 30,
    PC_GET_ID = 100,
};
