#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWindow>

// The system tray icon of a window that keeps the server running when it is closed:
// while the icon exists, closing the window only hides it. The icon's menu brings the
// window back (Show) or ends the program (Quit); clicking the icon shows the window too.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(QWindow *window, const QIcon &icon, QObject *parent = nullptr);

    QMenu *menu() { return &actions; }

private slots:
    void showWindow();
    void onActivated(QSystemTrayIcon::ActivationReason reason);

private:
    QPointer<QWindow> window;
    QMenu actions;
    QSystemTrayIcon trayIcon;
};
