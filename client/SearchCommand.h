#pragma once

class ClientDataHandler;

// Document search for phones: the query goes to the search engine and its answer goes
// back to the phone byte for byte.
namespace SearchCommand {
void searchDocuments(ClientDataHandler &handler);
}
