#pragma once

#include "ui/SearchResultModel.h"

#include <QByteArray>
#include <QList>

// The rows for the result list from the search engine's reply: a JSON array of
// objects with "path" and "content". Each row shows the path and the first two lines
// of the content. Anything that is not a JSON array gives no rows.
QList<SearchResultItem> searchResultRows(const QByteArray &reply);
