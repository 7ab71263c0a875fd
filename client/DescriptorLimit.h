#pragma once

// How many files and sockets this process may hold open at once (the soft
// RLIMIT_NOFILE); each connected phone takes one.
long descriptorLimit();

// Raises the soft limit to the hard one and logs the limit in force. Returns it.
long raiseDescriptorLimit();
