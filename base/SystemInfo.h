#pragma once

// Writes the system information block (identity, ports, folders, white-list users)
// to the log at info level. Passwords are masked.
void logSystemInformation();
