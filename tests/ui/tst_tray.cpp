#include "ui/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// While the tray icon exists, closing the window leaves the program running; the icon's
// menu brings the window back or ends the program.
class TrayTest : public QObject
{
    Q_OBJECT
private slots:
    void closingHidesWindowUntilShownOrQuit();
};

void TrayTest::closingHidesWindowUntilShownOrQuit()
{
    QQmlApplicationEngine engine;
    engine.loadData(
        "import QtQuick.Window 2.12\nWindow { visible: true; width: 200; height: 100 }");
    QCOMPARE(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QPixmap picture(16, 16);
    picture.fill(Qt::darkCyan);
    TrayIcon tray(window, QIcon(picture));
    const QList<QAction *> actions = tray.menu()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions.at(0)->text(), QString("Show"));
    QCOMPARE(actions.at(1)->text(), QString("Quit"));

    // The program's event loop, driven step by step; closing the window would end it at
    // once if it still quit on the last window closed.
    bool hiddenAfterClose = false;
    bool shownAgain = false;
    QTimer::singleShot(0, window, [window] { window->close(); });
    QTimer::singleShot(200, window, [&] {
        hiddenAfterClose = !window->isVisible();
        actions.at(0)->trigger();
    });
    QTimer::singleShot(400, window, [&] {
        shownAgain = window->isVisible() && window->isExposed();
        actions.at(1)->trigger();
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(1); });
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(hiddenAfterClose);
    QVERIFY(shownAgain);
    QCOMPARE(quitting.size(), 1);
}

QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
