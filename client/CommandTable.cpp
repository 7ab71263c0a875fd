/*
 * Maps each message type the server serves to its access rule and handler through one fixed table,
 * searched in order. Message types that are not in the table get null.
 */
#include "client/CommandTable.h"

#include "client/AccessControl.h"
#include "client/BrowseCommands.h"
#include "client/ImageCommands.h"
#include "client/MessageType.h"
#include "client/SearchCommand.h"
#include "client/SessionCommands.h"

namespace {

constexpr AccessRule none{Access::None};

// The refusal reply defaults to 0, so a refused credentials request closes without a reply unless
// a type is given. PC_GET_TOKEN and PC_GET_PATH_LIST give their own type here; PC_GET_CURRENT_PATH
// gives none.
constexpr AccessRule credentials(const char *refusalText, quint8 refusalReply = 0)
{
    return {Access::Credentials, refusalText, refusalReply};
}

// Token rules keep refusalReply at 0, so a request with a wrong token never gets a refusal reply.
constexpr AccessRule token(const char *refusalText)
{
    return {Access::Token, refusalText};
}

// Every command a phone can ask for, and who may ask it.
const Command commands[] = {
    {PC_CHECK_ALIVE, none, SessionCommands::checkAlive},
    {PC_GET_ID, none, SessionCommands::reportIdentity},
    {PC_GET_IMAGE_LAST_MD_TIME, none, ImageCommands::getLastModifiedTime},
    {PC_GET_TOKEN, credentials(nullptr, PC_GET_TOKEN), AccessControl::issueToken},
    {PC_GET_CURRENT_PATH, credentials(" PC_GET_CURRENT_PATH reject client "),
     BrowseCommands::getCurrentPath},
    {PC_GET_PATH_LIST, credentials(" PC_GET_PATH_LIST reject client ", PC_GET_PATH_LIST),
     BrowseCommands::getPathList},
    {PC_GET_PATH_LIST_START, token(" PC_GET_PATH_LIST_START reject client ip "),
     BrowseCommands::getPathListStart},
    {PC_GET_PATH_ONE, token(" PC_GET_PATH_ONE reject client ip "), BrowseCommands::getPathOne},
    {PC_GET_THUMBNAIL_IMAGE, token(" PC_GET_THUMBNAIL_IMAGE reject client ip "),
     ImageCommands::getThumbnail},
    {PC_UDATE_IMAGE_STATUS, token(" PC_UDATE_IMAGE_STATUS reject client ip "),
     ImageCommands::updateImageStatus},
    {PC_SEARCH_DOC, token(" PC_SEARCH_DOC reject client ip "), SearchCommand::searchDocuments},
};

} // namespace

const Command *findCommand(quint8 type)
{
    // A linear scan over the eleven entries, where the first entry with the type wins. A type
    // listed twice would only ever find its first entry.
    for (const Command &command : commands) {
        if (command.type == type)
            return &command;
    }
    // A type with no entry, such as 8, ends here.
    return nullptr;
}
