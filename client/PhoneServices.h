#pragma once

class PictureLibrary;
class SearchLink;

// What a phone's session uses beyond its own connection: the services main creates
// once and every phone shares. They must outlive the listener and every connection.
struct PhoneServices
{
    PictureLibrary &pictures;
    SearchLink &search;
};
