#include "ui/TrayIcon.h"

#include <QCoreApplication>
#include <QGuiApplication>

TrayIcon::TrayIcon(QWindow *window, const QIcon &icon, QObject *parent)
    : QObject(parent), window(window), trayIcon(icon)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    actions.addAction("Show", this, &TrayIcon::showWindow);
    actions.addAction("Quit", QCoreApplication::instance(), &QCoreApplication::quit);
    trayIcon.setContextMenu(&actions);
    trayIcon.setToolTip("Tollivar");
    connect(&trayIcon, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    trayIcon.show();
}

void TrayIcon::showWindow()
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->requestActivate();
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        showWindow();
}
