#pragma once

#include <QtGlobal>

class ClientDataHandler;

// What a request must carry to be served.
enum class Access
{
    None,        // nothing
    Credentials, // a white-listed user name and password digest
    Token        // this connection's token in payload bytes 0..7
};

struct AccessRule
{
    Access access = Access::None;
    // The warning text that names a refused request. Null for the login itself
    // (PC_GET_TOKEN), whose refusal reads "Reject user ...".
    const char *refusalText = nullptr;
    // Type of the 8-byte reply sent before a refused connection is closed; 0: none.
    quint8 refusalReply = 0;
};

struct Command
{
    quint8 type;
    AccessRule rule;
    // Runs once the rule is met; answers, drops the request or closes the connection.
    void (*run)(ClientDataHandler &handler);
};

// The command of a message type with its access rule; null for types the server does
// not serve (they are read and dropped).
const Command *findCommand(quint8 type);
