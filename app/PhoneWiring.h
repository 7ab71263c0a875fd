#pragma once

class ConnectionCount;
class MainWindow;
class ServerConnection;

// Lets the window follow the phone listener: phones coming and going, logins it turns
// away, a media port it cannot listen on, and phones turned away for want of room.
// `count` follows the window's list of phones.
void connectPhones(ServerConnection &phoneListener, MainWindow &window, ConnectionCount &count);
