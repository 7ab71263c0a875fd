#pragma once

class MyGlobalObject;
class ServerConnection;

// Lets the window follow the phone listener: phones coming and going, logins it turns
// away, and a media port it cannot listen on.
void connectPhones(ServerConnection &phoneListener, MyGlobalObject &global);
