/*
 * Loads the main window's QML over a MainWindow built once in initTestCase, shows it, and checks
 * on screen what the panels show and what clicks and key presses do to them. Items are found by
 * objectName: itemsNamed walks the item tree, item insists on exactly one match, and rowTexts
 * reads a list's delegate texts in screen order after forcing layout. Cases act through click and
 * type, which send real mouse and key events, and read properties of items, the panels and the
 * settings file. init gives the main window back the keyboard before each case, and cleanup fails
 * any case that logged a warning. Cases run in declaration order over one window, so many of them
 * undo what they add.
 */
#include "base/Settings.h"
#include "base/ShareSaver.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MessageLog.h"
#include "tests/common/TestDirs.h"
#include "tests/common/UiOpenedUrls.h"
#include "tests/common/UiSettings.h"
#include "ui/CertificateFingerprint.h"
#include "ui/LanAddresses.h"
#include "ui/MainWindow.h"
#include "ui/Resources.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtTest>

namespace {

// Every item below root, in stacking order, whose objectName is name.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    // Depth first: a child is listed before its own descendants, and the next child follows them.
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found << child;
        found << itemsNamed(child, name);
    }
    return found;
}

// The texts of a list's delegate items with that name, top to bottom.
QStringList rowTexts(QQuickItem *list, const QString &name)
{
    // forceLayout makes the list create and place delegates for the current rows now, so freshly
    // added model rows are found by the search below.
    QMetaObject::invokeMethod(list, "forceLayout");
    QList<QQuickItem *> texts = itemsNamed(list, name);
    // The result follows position on screen rather than child order; for example, delegates at
    // scene y 40 and 0 come out as the one at 0 first.
    std::sort(texts.begin(), texts.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene({}).y() < b->mapToScene({}).y();
    });
    QStringList result;
    for (QQuickItem *text : texts)
        result << text->property("text").toString();
    return result;
}

// The text of every item below root that has one.
QStringList allTexts(QQuickItem *root)
{
    QStringList texts;
    for (QQuickItem *child : root->childItems()) {
        // Items without a text property give an invalid variant and are skipped, but the walk
        // still descends into them.
        const QVariant text = child->property("text");
        if (text.isValid())
            texts << text.toString();
        texts << allTexts(child);
    }
    return texts;
}

QList<QQuickWindow *> legalWindows()
{
    QList<QQuickWindow *> found;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Legal windows are recognised only by title; qobject_cast yields null for a top-level
        // window with that title that is not a QQuickWindow.
        if (window->title() == "Legal Information")
            found << qobject_cast<QQuickWindow *>(window);
    }
    return found;
}

} // namespace

class ScreensTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void showsServerIdentity();
    void folderLineFollowsSearchFolder();
    void browseOpensFolderChooser();
    void listsShowModelRows();
    void enterSearchesOnlyWithText();
    void statusLineUnderTheSearchBox();
    void documentTextIsNeverMarkup();
    void clickingResultOpensItsFile();
    void crossEmptiesBoxAndResults();
    void backgroundClickLeavesSearchBox();
    void switchTogglesDiscovery();
    void modernPicturesSwitchUnderTheFolder();
    void legalInformationOpensNewWindowEachTime();
    void showsFingerprintAndAddresses();
    void accountsPanelAddsAndRemoves();
    void accountsPanelRefusesBadNames_data();
    void accountsPanelRefusesBadNames();
    void failedSaveIsShown();
    void refusedLoginsAreListed();

private:
    QQuickItem *item(const QString &name) const;
    void click(QQuickItem *target);
    void type(QQuickItem *field, const QString &text);
    QQuickItem *openAccountsPanel();
    void closeAccountsPanel();
    QQuickItem *removeButtonOf(const QString &account) const;

    std::unique_ptr<QTemporaryDir> scratch;
    std::unique_ptr<MessageLog> log;
    std::unique_ptr<QQmlApplicationEngine> engine;
    // Root window of the loaded QML, taken from the engine's root objects.
    QQuickWindow *window = nullptr;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ShareSaver> saver;
    std::unique_ptr<AdvertisingThread> advertiser;
    std::unique_ptr<MainWindow> panels;
    QString configPath;
};

void ScreensTest::initTestCase()
{
    // The log is installed before anything else, so messages from setup are caught too.
    log = std::make_unique<MessageLog>();
    // As the program has; the folder chooser keeps its own settings, here in test folders.
    QCoreApplication::setOrganizationName("Tollivar");
    QCoreApplication::setOrganizationDomain("tollivar.app");
    QStandardPaths::setTestModeEnabled(true);
    scratch = makeScratchDir();
    QVERIFY(scratch->isValid());
    ConfigContents contents = uiTestConfig(scratch->path());
    // The certificate folder points at the test certificates, whose fingerprint and CA path
    // showsFingerprintAndAddresses checks.
    contents.server.certFolder = testCertDir();
    settings = std::make_unique<Settings>(contents);
    configPath = settings->config().configFile;
    log->clear(); // no configuration file yet, which is no fault of the screens

    initResources();
    saver = std::make_unique<ShareSaver>(*settings);
    advertiser = std::make_unique<AdvertisingThread>(settings->config());
    panels = std::make_unique<MainWindow>(*settings, *saver, *advertiser);
    // A clock that stands still: one search at most, however often the box asks.
    panels->search.setClock([] { return qint64(1000000); });
    engine = std::make_unique<QQmlApplicationEngine>();
    // Loading must produce exactly one root, a QQuickWindow titled as the program's window,
    // exposed on screen and with no warning logged.
    panels->load(*engine);
    QCOMPARE(engine->rootObjects().size(), 1);
    window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
    QVERIFY(window);
    QCOMPARE(window->title(), QString("Tollivar"));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(log->warnings(), QStringList());
}

void ScreensTest::cleanupTestCase()
{
    panels->switches.stopAdvertising();
    // The engine goes before the panels, so the QML is destroyed while the objects it reads still
    // exist.
    engine.reset();
    panels.reset();
    advertiser.reset();
    saver.reset();
    settings.reset();
    log.reset();
}

void ScreensTest::init()
{
    log->clear();
    // Other windows (the folder chooser, legal windows) may have taken the keyboard.
    window->requestActivate();
    // Key clicks in the cases are sent to this window, so it must be active before each one
    // starts.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Any QML warning or error fails the case that caused it.
void ScreensTest::cleanup()
{
    QStringList warnings = log->warnings();
    // Qt's animation timer says this when focus moves between windows under the
    // software renderer; it is no fault of the screens.
    warnings.removeAll("QUnifiedTimer::stopAnimationDriver: driver is not running");
    QCOMPARE(warnings, QStringList());
}

QQuickItem *ScreensTest::item(const QString &name) const
{
    const QList<QQuickItem *> found = itemsNamed(window->contentItem(), name);
    // Zero or several matches stop the whole run with qFatal, since a case cannot tell which item
    // is meant.
    if (found.size() != 1)
        qFatal("The main window has %d items named %s", int(found.size()), qPrintable(name));
    return found.first();
}

void ScreensTest::click(QQuickItem *target)
{
    QVERIFY(target);
    // The centre is mapped to scene coordinates and sent to the item's own window; for example, an
    // item 100 by 40 is clicked at its local point (50, 20).
    const QPointF centre = target->mapToScene({target->width() / 2, target->height() / 2});
    QTest::mouseClick(target->window(), Qt::LeftButton, {}, centre.toPoint());
}

void ScreensTest::showsServerIdentity()
{
    QCOMPARE(item("serverNameValue")->property("text").toString(), QSysInfo::prettyProductName());
    QVERIFY(!settings->config().deviceId.isEmpty());
    QCOMPARE(item("serverIdValue")->property("text").toString(), settings->config().deviceId);
    // Discovery is off and the switch unchecked until switchTogglesDiscovery runs.
    QCOMPARE(item("discoveryLabel")->property("text").toString(), QString("Discovery OFF"));
    QCOMPARE(item("disSwitch")->property("checked").toBool(), false);
}

void ScreensTest::folderLineFollowsSearchFolder()
{
    QQuickItem *line = item("searchFolderText");
    // No folder is set yet, so the line prompts in red; setting a folder on the share directly
    // turns it into the path in black.
    QCOMPARE(line->property("text").toString(), QString("Please select search folder."));
    QCOMPARE(line->property("color").value<QColor>(), QColor("red"));

    const QString folder = scratch->filePath("pictures");
    settings->share().setFolder(folder);
    QCOMPARE(line->property("text").toString(), folder);
    QCOMPARE(line->property("color").value<QColor>(), QColor("black"));
}

void ScreensTest::browseOpensFolderChooser()
{
    QObject *chooser = window->findChild<QObject *>("fileDialog");
    QVERIFY(chooser);
    QCOMPARE(chooser->property("title").toString(), QString("Choose Search Folder"));
    QCOMPARE(chooser->property("selectFolder").toBool(), true);
    QCOMPARE(chooser->property("visible").toBool(), false);

    click(item("browseButton"));

    QCOMPARE(chooser->property("visible").toBool(), true);
    // Closing through invokeMethod dismisses the chooser without choosing a folder, so the share
    // is left as it was.
    QMetaObject::invokeMethod(chooser, "close");
    QCOMPARE(chooser->property("visible").toBool(), false);
}

void ScreensTest::listsShowModelRows()
{
    QQuickItem *phones = item("listView");
    QQuickItem *results = item("searchListView");
    QCOMPARE(rowTexts(phones, "emailAddress"), QStringList());

    panels->phones.addClient({"pixel", "192.168.1.7"});
    panels->phones.addClient({"Unknown Device", "192.168.1.9"});
    QCOMPARE(rowTexts(phones, "emailAddress"), (QStringList{"pixel", "Unknown Device"}));
    QCOMPARE(rowTexts(phones, "ipAddress"), (QStringList{"192.168.1.7", "192.168.1.9"}));
    const QList<QQuickItem *> names = itemsNamed(phones, "emailAddress");
    // The name colour marks the device: red for "Unknown Device", green for any other name.
    for (QQuickItem *name : names) {
        const bool unknown = name->property("text").toString() == "Unknown Device";
        QCOMPARE(name->property("color").value<QColor>(), QColor(unknown ? "red" : "green"));
    }

    panels->search.onSearchDone(R"([{"path":"/d/a.pdf","content":"Annual report\nfigures for 2023"},
                             {"path":"/d/b.txt","content":"Notes"}])");
    // The first line of each content becomes the row's title and the rest its second line; content
    // with no newline, such as "Notes", leaves the second line empty.
    QCOMPARE(rowTexts(results, "fmtname"), (QStringList{"Annual report", "Notes"}));
    QCOMPARE(rowTexts(results, "ip"), (QStringList{"figures for 2023", ""}));

    // Rows are removed again so later cases start from empty lists.
    panels->phones.removeClient({"pixel", "192.168.1.7"});
    panels->phones.removeClient({"Unknown Device", "192.168.1.9"});
    panels->search.clearSearch();
    QCOMPARE(phones->property("count").toInt(), 0);
    QCOMPARE(results->property("count").toInt(), 0);
}

void ScreensTest::enterSearchesOnlyWithText()
{
    QQuickItem *box = item("searchInput");
    QSignalSpy search(&panels->search, &DesktopSearch::sigSearch);
    click(box);
    QVERIFY(box->hasActiveFocus());

    // Return on an empty box logs the editing event but sends no search.
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(log->texts().contains("onEditingFinished: "));
    QCOMPARE(search.count(), 0);

    for (const char key : QByteArray("report"))
        QTest::keyClick(window, key);
    QCOMPARE(box->property("text").toString(), QString("report"));
    // With text, Return sends exactly one search with that text and hands focus from the box to
    // the root item.
    QTest::keyClick(window, Qt::Key_Return);
    QCOMPARE(search.count(), 1);
    QCOMPARE(search.first().first().toString(), QString("report"));
    QVERIFY(!box->hasActiveFocus());
    QVERIFY(item("root")->hasActiveFocus());
}

void ScreensTest::statusLineUnderTheSearchBox()
{
    QQuickItem *status = item("searchStatusText");
    QQuickItem *box = item("searchInput");
    QQuickItem *results = item("searchListView");
    QVERIFY(!status->isVisible());
    // Position of the results before any status, used to show that the status line pushes them
    // down and that they return once it hides.
    const qreal resultsTop = results->y();

    panels->search.setStatus("Indexing 1,234 of 5,000 documents", false);
    QVERIFY(status->isVisible());
    QCOMPARE(status->property("text").toString(), QString("Indexing 1,234 of 5,000 documents"));
    QVERIFY(status->property("color").value<QColor>() != QColor("red"));
    QVERIFY(status->y() >= box->y() + box->height() - 10); // on the box's underline or below
    QVERIFY(results->y() >= status->y() + status->height() - 10);
    QVERIFY(results->y() > resultsTop);

    const QString unavailable = "Document search unavailable: Java not found at /opt/jdk/java";
    panels->search.setStatus(unavailable, true);
    QCOMPARE(status->property("text").toString(), unavailable);
    // An unavailable status is drawn in red, an ordinary one in some other colour.
    QCOMPARE(status->property("color").value<QColor>(), QColor("red"));

    panels->search.setStatus("", false);
    QVERIFY(!status->isVisible());
    QCOMPARE(results->y(), resultsTop);
}

void ScreensTest::documentTextIsNeverMarkup()
{
    // Markup and an image tag pointing at a URL, placed in both content lines and in the status.
    const QString markup = R"(<b>bold</b> <img src="http://example.org/track.png">)";
    panels->search.onSearchDone(
        QJsonDocument(
            QJsonArray{QJsonObject{{"path", "/d/a.html"}, {"content", markup + "\n" + markup}}})
            .toJson());
    panels->search.setStatus("Document search unavailable: " + markup, true);
    QQuickItem *results = item("searchListView");
    // The title shows the markup character for character, and every title, second line and the
    // status item use plain text format, so no tag is interpreted.
    QCOMPARE(rowTexts(results, "fmtname"), QStringList{markup});
    QList<QQuickItem *> texts = itemsNamed(results, "fmtname") + itemsNamed(results, "ip");
    texts << item("searchStatusText");
    for (QQuickItem *text : texts)
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
    // Results and status are emptied for later cases.
    panels->search.clearSearch();
    panels->search.setStatus("", false);
}

void ScreensTest::clickingResultOpensItsFile()
{
    panels->search.onSearchDone(R"([{"path":"/d/a.pdf","content":"one"},
                             {"path":"/d/b c.txt","content":"two"}])");
    QQuickItem *results = item("searchListView");
    QCOMPARE(rowTexts(results, "fmtname"), (QStringList{"one", "two"}));
    QQuickItem *second = nullptr;
    // The delegate showing "two" is the second row; clicking it opens that row's path, space
    // included, and makes it the current row.
    for (QQuickItem *line : itemsNamed(results, "fmtname")) {
        if (line->property("text").toString() == "two")
            second = line;
    }

    UiOpenedUrls opened;
    click(second);

    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile("/d/b c.txt")});
    QCOMPARE(results->property("currentIndex").toInt(), 1);
    panels->search.clearSearch();
}

void ScreensTest::crossEmptiesBoxAndResults()
{
    QQuickItem *box = item("searchInput");
    // The text is written directly and a one-row reply added, so the cross has something to empty
    // in both.
    box->setProperty("text", "annual");
    panels->search.onSearchDone(R"([{"path":"/d/a.pdf","content":"one"}])");
    QSignalSpy removed(panels->search.results(), &QAbstractItemModel::rowsRemoved);

    // The cross clears the box text and empties the results in a single removal.
    click(item("closeContainer"));

    QCOMPARE(box->property("text").toString(), QString());
    QCOMPARE(panels->search.results()->rowCount(), 0);
    QCOMPARE(removed.count(), 1);
}

void ScreensTest::backgroundClickLeavesSearchBox()
{
    QQuickItem *box = item("searchInput");
    click(box);
    QVERIFY(box->hasActiveFocus());

    // The panel's labels take no clicks: the background's mouse area gets them.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 15));

    // The background click moves focus from the box to the root item.
    QVERIFY(!box->hasActiveFocus());
    QVERIFY(item("root")->hasActiveFocus());
}

void ScreensTest::switchTogglesDiscovery()
{
    QQuickItem *toggle = item("disSwitch");
    QQuickItem *label = item("discoveryLabel");

    // Each click toggles advertising on the switches panel, and the label text follows.
    click(toggle);
    QVERIFY(panels->switches.isAdvertising());
    QCOMPARE(label->property("text").toString(), QString("Discovery ON"));

    click(toggle);
    QVERIFY(!panels->switches.isAdvertising());
    QCOMPARE(label->property("text").toString(), QString("Discovery OFF"));
}

// The switch sits under the shared folder, shows the setting and saves what it is turned to.
void ScreensTest::modernPicturesSwitchUnderTheFolder()
{
    QQuickItem *toggle = item("modernPicturesSwitch");
    QCOMPARE(item("modernPicturesLabel")->property("text").toString(),
             QString("Share HEIC, AVIF and WebP pictures"));
    // Below means a larger scene y than the folder line.
    QVERIFY(toggle->mapToScene({}).y() > item("searchFolderText")->mapToScene({}).y());
    QVERIFY(!toggle->property("checked").toBool());

    // Clicking saves modern_pictures to the file; a change made on the share then unchecks the
    // switch, and two more clicks check and uncheck it, the last one also clearing the setting.
    click(toggle);
    QVERIFY(settings->share().modernPictures());
    const QJsonObject saved = QJsonDocument::fromJson(readFile(configPath)).object();
    QCOMPARE(saved.value("modern_pictures"), QJsonValue(true));

    settings->share().setModernPictures(false);
    QVERIFY(!toggle->property("checked").toBool());
    click(toggle);
    QVERIFY(toggle->property("checked").toBool());
    click(toggle);
    QVERIFY(!settings->share().modernPictures());
    QVERIFY(!toggle->property("checked").toBool());
}

void ScreensTest::legalInformationOpensNewWindowEachTime()
{
    // Each click must open a window of its own: three clicks give three new top-level windows
    // titled as legal information.
    const int windowsBefore = QGuiApplication::topLevelWindows().size();
    QVERIFY(legalWindows().isEmpty());

    for (int i = 0; i < 3; ++i)
        click(item("button"));

    QCOMPARE(QGuiApplication::topLevelWindows().size(), windowsBefore + 3);
    const QList<QQuickWindow *> opened = legalWindows();
    QCOMPARE(opened.size(), 3);
    for (QQuickWindow *legal : opened) {
        QVERIFY(legal->isVisible());
        // Each window has exactly one detail text, which holds all four notices checked below.
        const QList<QQuickItem *> details = itemsNamed(legal->contentItem(), "ldetail");
        QCOMPARE(details.size(), 1);
        const QString text = details.first()->property("text").toString();
        QVERIFY(text.contains("Apache License"));
        QVERIFY(text.contains("GNU LESSER GENERAL PUBLIC LICENSE"));
        QVERIFY(text.contains("Unicode, Inc."));
        QVERIFY(text.contains("Graph Builder"));
    }
    // The windows are closed so they do not stay open into later cases.
    for (QQuickWindow *legal : opened)
        legal->close();
}

void ScreensTest::type(QQuickItem *field, const QString &text)
{
    // The field is focused by a click first; keys are then sent one Latin-1 character at a time,
    // and the field must end up holding exactly text.
    click(field);
    QVERIFY(field->hasActiveFocus());
    for (const char key : text.toLatin1())
        QTest::keyClick(window, key);
    QCOMPARE(field->property("text").toString(), text);
}

QQuickItem *ScreensTest::openAccountsPanel()
{
    click(item("accountsButton"));
    QObject *panel = window->findChild<QObject *>("accountsPanel");
    // The panel need not be open when the click returns, so the helper waits on its opened
    // property and stops the run if it never opens; the items inside lie under its contentItem.
    if (!QTest::qWaitFor([panel] { return panel->property("opened").toBool(); }))
        qFatal("The accounts panel did not open");
    return qvariant_cast<QQuickItem *>(panel->property("contentItem"));
}

void ScreensTest::closeAccountsPanel()
{
    QObject *panel = window->findChild<QObject *>("accountsPanel");
    QMetaObject::invokeMethod(panel, "close");
    // QTRY_VERIFY retries until the panel is hidden, failing the case on timeout.
    QTRY_VERIFY(!panel->property("visible").toBool());
}

QQuickItem *ScreensTest::removeButtonOf(const QString &account) const
{
    // Each account's name label shares a parent with its remove button; the first such button is
    // returned, or null when there is none or no row shows the account, and click then fails on
    // the null.
    for (QQuickItem *name : itemsNamed(item("accountList"), "accountName")) {
        if (name->property("text").toString() == account)
            return itemsNamed(name->parentItem(), "removeButton").value(0);
    }
    return nullptr;
}

void ScreensTest::showsFingerprintAndAddresses()
{
    const QString fingerprint = certificateFingerprint(testCertDir() + "/server-cert.pem");
    // The 79-character fingerprint is shown on two lines: its first 39 characters, then the 39
    // after index 39, the character at index 39 giving way to the line break.
    QCOMPARE(fingerprint.size(), 79);
    QCOMPARE(item("fingerprintText")->property("text").toString(),
             fingerprint.left(39) + '\n' + fingerprint.mid(40));
    // Beside it, the file a phone must trust.
    QVERIFY(item("caCertificateText")->isVisible());
    QCOMPARE(item("caCertificateText")->property("text").toString(),
             "Phones trust: " + testCertDir() + "/ca-cert.pem");

    // IPv6 addresses are shown in brackets before the port, IPv4 addresses bare.
    QList<QHostAddress> network{QHostAddress("192.168.1.20"), QHostAddress("fd00::20")};
    panels->facts.setAddressSource([&network] { return network; });
    const QString port = QString::number(settings->config().mediaPort);
    QCOMPARE(rowTexts(item("rootColumn"), "addressLine"),
             (QStringList{"192.168.1.20 : " + port, "[fd00::20] : " + port}));
    QVERIFY(!item("noAddressLine")->isVisible());
    // With no address, the address lines vanish and the line saying so appears; the real address
    // source is then restored for later cases.
    network.clear();
    panels->facts.refreshAddresses();
    QCOMPARE(rowTexts(item("rootColumn"), "addressLine"), QStringList());
    QVERIFY(item("noAddressLine")->isVisible());
    panels->facts.setAddressSource(&interfaceAddresses);
}

// The warning about an open server stays until the first account exists; the new
// account's password shows only while it is being added.
void ScreensTest::accountsPanelAddsAndRemoves()
{
    QQuickItem *warning = item("openAccessWarning");
    QVERIFY(warning->isVisible());
    QCOMPARE(warning->property("text").toString(),
             QString("Any phone on your network can connect. Add an account to choose who gets "
                     "in."));
    QCOMPARE(warning->property("color").value<QColor>(), QColor("red"));

    openAccountsPanel();
    QVERIFY(item("noAccountsText")->isVisible());
    QQuickItem *password = item("passwordField");
    // The panel offers a generated password of twelve characters from the class in the pattern.
    const QString offered = password->property("text").toString();
    QVERIFY2(QRegularExpression("^[2-9a-hjkmnp-z]{12}$").match(offered).hasMatch(),
             qPrintable(offered));
    type(item("nameField"), "anna");
    click(item("addButton"));

    QCOMPARE(rowTexts(item("accountList"), "accountName"), QStringList{"anna"});
    // Adding saves the name with the offered password, hides the open-access warning and the
    // empty-list text, and shows a count of one account.
    QCOMPARE(settings->whiteList().accounts(), (QVector<Account>{{"anna", offered}}));
    QVERIFY(!warning->isVisible());
    QVERIFY(!item("noAccountsText")->isVisible());
    QCOMPARE(item("accountCountText")->property("text").toString(), QString("1 Account"));
    // After adding, the password stays shown but read-only, and the copy button puts it on the
    // clipboard, which is emptied again.
    QCOMPARE(password->property("text").toString(), offered);
    QVERIFY(password->property("readOnly").toBool());
    click(item("copyButton"));
    QCOMPARE(QGuiApplication::clipboard()->text(), offered);
    QGuiApplication::clipboard()->clear();

    // The next account gets a password of its own, which the user may replace.
    click(item("addButton"));
    QVERIFY(!password->property("readOnly").toBool());
    QVERIFY(password->property("text").toString() != offered);
    type(item("nameField"), "ben");
    // Clearing the field first lets the typed text replace the offered password entirely.
    password->setProperty("text", QString());
    type(password, "ben's own");
    click(item("addButton"));
    QCOMPARE(rowTexts(item("accountList"), "accountName"), (QStringList{"anna", "ben"}));
    QCOMPARE(settings->whiteList().accounts().last(), (Account{"ben", "ben's own"}));

    closeAccountsPanel();
    // Once the panel is closed, neither password appears in any text of the main window.
    for (const QString &text : allTexts(window->contentItem())) {
        QVERIFY2(!text.contains(offered) && !text.contains("ben's own"), qPrintable(text));
    }

    openAccountsPanel();
    // Removing both accounts empties the list and the saved white list, and the warning returns.
    click(removeButtonOf("anna"));
    QCOMPARE(rowTexts(item("accountList"), "accountName"), QStringList{"ben"});
    click(removeButtonOf("ben"));
    QCOMPARE(rowTexts(item("accountList"), "accountName"), QStringList());
    QCOMPARE(settings->whiteList().accounts(), QVector<Account>());
    QVERIFY(warning->isVisible());
    closeAccountsPanel();
}

void ScreensTest::accountsPanelRefusesBadNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    // The empty row leaves the name field as it is, so the add click sees an empty name.
    QTest::newRow("empty") << ""
                           << "Enter a user name.";
    QTest::newRow("taken") << "anna"
                           << "There is an account with this user name already.";
    // 256 characters of one byte each exceed the 255-byte limit by one.
    QTest::newRow("too long") << QString(256, 'n')
                              << "The user name is too long: a phone can send at most 255 bytes.";
}

void ScreensTest::accountsPanelRefusesBadNames()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    // Each row starts with anna added through the accounts model, an empty result meaning success,
    // so the taken row has a name to clash with; anna is removed again at the end.
    QVERIFY(panels->access.accounts()->add("anna", "pw-anna").isEmpty());

    openAccountsPanel();
    if (!name.isEmpty())
        item("nameField")->setProperty("text", name);
    click(item("addButton"));

    // The problem text is shown, the list keeps only anna, and the name field stays enabled so the
    // user can correct the name.
    QCOMPARE(item("accountProblem")->property("text").toString(), problem);
    QVERIFY(item("accountProblem")->isVisible());
    QCOMPARE(rowTexts(item("accountList"), "accountName"), QStringList{"anna"});
    QCOMPARE(item("nameField")->property("enabled").toBool(), true);
    closeAccountsPanel();
    QCOMPARE(panels->access.accounts()->remove(0), QString());
}

void ScreensTest::failedSaveIsShown()
{
    openAccountsPanel();
    type(item("nameField"), "anna");
    // Snapshot to prove the failed save leaves the file as it was.
    const QByteArray before = readFile(configPath);
    {
        const FileSizeLimit full(16);
        click(item("addButton"));
    }
    // The same failure text appears in the panel and in the main window's problem list; no account
    // is added, and the open-access warning stays.
    const QString problem = "Cannot write the settings file " + configPath + ": File too large";
    QCOMPARE(item("accountProblem")->property("text").toString(), problem);
    QCOMPARE(rowTexts(item("accountList"), "accountName"), QStringList());
    QCOMPARE(readFile(configPath), before);
    QCOMPARE(rowTexts(item("rootColumn"), "problemLine"), QStringList{problem});
    QVERIFY(item("openAccessWarning")->isVisible());
    log->clear(); // the save's own warning

    // The name field still holds anna, so clicking again retries; this time the account is added
    // and both problem lines go.
    click(item("addButton"));
    QCOMPARE(rowTexts(item("accountList"), "accountName"), QStringList{"anna"});
    QVERIFY(!item("accountProblem")->isVisible());
    QCOMPARE(rowTexts(item("rootColumn"), "problemLine"), QStringList());
    // The account is removed again, so the server is back to having no accounts.
    click(removeButtonOf("anna"));
    closeAccountsPanel();
}

void ScreensTest::refusedLoginsAreListed()
{
    openAccountsPanel();
    QVERIFY(item("noRefusalsText")->isVisible());
    panels->access.onLoginRefused("<b>mallory</b>", "192.168.1.66");
    panels->access.onLoginRefused("anna", "192.168.1.7");

    // The newest refusal is listed first: anna, refused second, heads the list.
    QCOMPARE(rowTexts(item("refusedList"), "refusedName"), (QStringList{"anna", "<b>mallory</b>"}));
    const QStringList details = rowTexts(item("refusedList"), "refusedDetail");
    QCOMPARE(details.size(), 2);
    // Each detail line starts with the address followed by spaces.
    QVERIFY2(details.at(1).startsWith("192.168.1.66   "), qPrintable(details.at(1)));
    QVERIFY(!item("noRefusalsText")->isVisible());
    closeAccountsPanel();
}

// QTEST_MAIN provides the GUI application that windows, input events and the clipboard need.
QTEST_MAIN(ScreensTest)
#include "tst_screens.moc"
