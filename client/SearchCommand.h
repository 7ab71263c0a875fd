#pragma once

class ClientDataHandler;

// Document search for phones: the query goes to the search engine and its answer goes
// back to the phone byte for byte, unless it holds hits outside the shared folder,
// which are left out.
namespace SearchCommand {
void searchDocuments(ClientDataHandler &handler);
}
