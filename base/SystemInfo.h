#pragma once

class ShareSettings;
class WhiteList;
struct ServerConfig;

// Writes the system information block (identity, ports, folders, white-list users)
// to the log at info level. Passwords are masked.
void logSystemInformation(const ServerConfig &config, const ShareSettings &share,
                          const WhiteList &whiteList);
