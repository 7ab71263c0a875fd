// Media code that reaches up for a header of the client layer: must not compile.
#include "client/ServerConnection.h"

int main()
{
    return 0;
}
