#pragma once

#include "ui/ClientModel.h"
#include "ui/DesktopSearch.h"
#include "ui/PhoneAccess.h"
#include "ui/ProblemList.h"
#include "ui/ServerFacts.h"
#include "ui/ShareChoice.h"
#include "ui/StartSwitches.h"

#include <QUrl>

class AdvertisingThread;
class QQmlApplicationEngine;
class Settings;
class ShareSaver;

// What the main window's screens bind to: one object per panel, each made for the
// screens with typed properties, and the problem list fed by the panels whose failures
// the user must act on (saving the settings, the search engine). Only a run with a
// window makes one; it lives on the main thread.
class MainWindow
{
public:
    // The screen load() loads.
    static const QUrl screen;

    // settings, saver and advertiser must outlive it; the discovery switch pauses and
    // resumes advertiser, which the caller runs.
    MainWindow(Settings &settings, const ShareSaver &saver, AdvertisingThread &advertiser);

    // Loads the screens over these objects into engine, the window hidden when asked
    // (shown from the tray later); from then on the addresses follow the network.
    void load(QQmlApplicationEngine &engine, bool hidden = false);

    // Identity, certificate and addresses.
    ServerFacts facts;
    // Discovery and start at login.
    StartSwitches switches;
    // The shared folder and the picture switch.
    ShareChoice share;
    // The accounts and the refused logins.
    PhoneAccess access;
    // The connected phones.
    ClientModel phones;
    DesktopSearch search;
    ProblemList problems;
};
