/*
 * Tests the phone accounts the main window edits, through the AccountModel and RefusedLoginModel
 * it reaches via window->access, against a real PhoneServer whose shared settings the window also
 * uses. initTestCase builds the server, advertiser, saver and window once, in that order, and
 * cleanupTestCase destroys them in reverse. init resets the accounts to a single saved one, and
 * cleanup scans the MessageLog for any test password or its MD5 hex digest. Checks read both the
 * in-memory white list and the saved config file, and log phones in over the network with
 * PhoneClient to see that a change applies to the next login. A settable clock makes the times of
 * refused logins predictable.
 */
#include "app/PhoneWiring.h"
#include "base/ShareSaver.h"
#include "client/AccessControl.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/common/MessageLog.h"
#include "tests/common/PhoneClient.h"
#include "tests/common/PhoneServer.h"
#include "tests/common/TestDirs.h"
#include "tests/common/UiSettings.h"
#include "ui/MainWindow.h"
#include "ui/PasswordGenerator.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

// The phone accounts as the window changes them: saved first, in force for the next
// login at once, and the logins they turn away.
class AccountsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void addChecksTheAccount_data();
    void addChecksTheAccount();
    void removeTakesTheAccountOut();
    void failedSaveChangesNothing();
    void nextLoginFollowsTheAccounts();
    void refusedLoginsAreListed();
    void refusedLoginsKeepTheLatestTwenty();
    void generatedPasswordsAreEasyToRead();

private:
    // The user names in the saved config file, in file order.
    QStringList savedUsers() const;
    bool admitted(PhoneClient &phone, const QString &user, const QString &password);
    bool refused(PhoneClient &phone, const QString &user, const QString &password);

    std::unique_ptr<MessageLog> log;
    std::unique_ptr<QTemporaryDir> scratch;
    // The phones and the window share its settings.
    std::unique_ptr<PhoneServer> server;
    std::unique_ptr<ShareSaver> saver;
    // Needed only because MainWindow is built with one.
    std::unique_ptr<AdvertisingThread> advertiser;
    std::unique_ptr<MainWindow> window;
    QString configPath;
    // Milliseconds since the epoch, returned by the clock installed in initTestCase; 0 until a
    // test sets it.
    qint64 now = 0;
};

// The passwords every test uses; none may reach the log.
const QString annaPassword = QStringLiteral("pw-anna-7q");
const QString benPassword = QStringLiteral("pw-ben-4k");

void AccountsTest::initTestCase()
{
    log = std::make_unique<MessageLog>();
    scratch = makeScratchDir();
    QVERIFY(scratch->isValid());
    ConfigContents contents = uiTestConfig(scratch->path());
    contents.server.certFolder = testCertDir();
    // Port 0 lets the system pick a free port.
    contents.server.mediaPort = 0;
    server = std::make_unique<PhoneServer>(contents);
    Settings &settings = server->shared().settings;
    // The file savedUsers reads back and the tests compare byte for byte before and after a
    // change.
    configPath = settings.config().configFile;
    advertiser = std::make_unique<AdvertisingThread>(settings.config());
    saver = std::make_unique<ShareSaver>(settings);
    // The window is built from the server's settings, the saver and the advertiser, so it is
    // created last.
    window = std::make_unique<MainWindow>(settings, *saver, *advertiser);
    // The lambda reads now at each call, so a test can change the time after the window is built.
    window->access.setClock([this] { return now; });
    connectPhones(server->listener(), *window, server->shared().connections);
}

void AccountsTest::cleanupTestCase()
{
    // Reverse order of creation: the window goes before the objects it was built from.
    window.reset();
    advertiser.reset();
    saver.reset();
    server.reset();
    log.reset();
}

// Every test starts from one saved account, anna, which the window's list shows.
void AccountsTest::init()
{
    AccountModel *accounts = window->access.accounts();
    // Removing row 0 again and again empties the list; each removal must report no problem.
    while (accounts->rowCount() > 0)
        QCOMPARE(accounts->remove(0), QString());
    QCOMPARE(accounts->add("anna", annaPassword), QString());
    // Cleared so the changes made here don't count in a test's log checks.
    log->clear();
}

// Neither a password nor its digest, which logs a phone in just as well, reaches the log.
void AccountsTest::cleanup()
{
    const QStringList secrets{annaPassword, benPassword, AccessControl::md5Hex(annaPassword),
                              AccessControl::md5Hex(benPassword)};
    for (const QString &text : log->texts()) {
        for (const QString &secret : secrets)
            QVERIFY2(!text.contains(secret), qPrintable(text));
    }
}

QStringList AccountsTest::savedUsers() const
{
    const QJsonObject config = QJsonDocument::fromJson(readFile(configPath)).object();
    QStringList users;
    // Each entry under "while_list" is an array whose first element is the user name.
    for (const QJsonValue &pair : config.value("while_list").toArray())
        users << pair.toArray().at(0).toString();
    return users;
}

// A phone that logs in on a new connection gets its token and answers to a liveness check.
bool AccountsTest::admitted(PhoneClient &phone, const QString &user, const QString &password)
{
    if (!phone.connectTo(server->port()) || !phone.login(user, password))
        return false;
    // The reply must come back with the same frame type that was sent.
    phone.send(2);
    const auto reply = phone.readFrame();
    return reply && reply->type == 2;
}

// A refused phone gets the refusal and loses its connection.
bool AccountsTest::refused(PhoneClient &phone, const QString &user, const QString &password)
{
    // login succeeds even when the account is refused; the refusal shows as a zero token and the
    // server closing the connection within five seconds.
    return phone.connectTo(server->port()) && phone.login(user, password) && phone.token() == 0 &&
           phone.waitForDisconnected(5000);
}

void AccountsTest::addChecksTheAccount_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem"); // empty: the account is added

    const QString euro(QChar(0x20ac)); // three bytes in UTF-8
    QTest::newRow("new name") << "ben" << benPassword << "";
    // Names are compared case-sensitively, so a name differing only in case is a new account.
    QTest::newRow("name differing in case only") << "Anna" << benPassword << "";
    // 85 euro signs take 85 × 3 = 255 bytes in UTF-8, the most a name may have; one more ASCII
    // letter makes 256 and is refused.
    QTest::newRow("255 bytes") << euro.repeated(85) << benPassword << "";
    QTest::newRow("256 bytes") << euro.repeated(85) + "x" << benPassword
                               << "The user name is too long: a phone can send at most 255 "
                                  "bytes.";
    QTest::newRow("empty name") << "" << benPassword << "Enter a user name.";
    QTest::newRow("taken name") << "anna" << benPassword
                                << "There is an account with this user name already.";
    QTest::newRow("empty password") << "ben"
                                    << ""
                                    << "Enter a password.";
}

void AccountsTest::addChecksTheAccount()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, problem);
    AccountModel *accounts = window->access.accounts();
    // Checks the model's signals and indexes stay consistent while the account is added.
    QAbstractItemModelTester tester(accounts);
    QSignalSpy counted(accounts, &AccountModel::countChanged);
    const QByteArray before = readFile(configPath);

    QCOMPARE(accounts->add(name, password), problem);

    const bool added = problem.isEmpty();
    // A new account is appended after the existing one.
    const QStringList users = added ? QStringList{"anna", name} : QStringList{"anna"};
    QCOMPARE(server->shared().whiteList.userNames(), users);
    QCOMPARE(savedUsers(), users);
    QCOMPARE(accounts->rowCount(), users.size());
    QCOMPARE(accounts->index(users.size() - 1).data(AccountModel::NameRole).toString(),
             users.last());
    QCOMPARE(counted.count(), added ? 1 : 0);
    if (!added)
        QCOMPARE(readFile(configPath), before);
    else
        QCOMPARE(server->shared().whiteList.accounts().last().password, password);
    // A successful add logs exactly one info line, a refused one none.
    QCOMPARE(log->texts(QtInfoMsg).size(), added ? 1 : 0);
}

void AccountsTest::removeTakesTheAccountOut()
{
    AccountModel *accounts = window->access.accounts();
    QCOMPARE(accounts->add("ben", benPassword), QString());
    QAbstractItemModelTester tester(accounts);

    // With two rows, index 2 is past the end and -1 is below it; both get the same answer.
    QCOMPARE(accounts->remove(2), QString("There is no such account."));
    QCOMPARE(accounts->remove(-1), QString("There is no such account."));
    QCOMPARE(accounts->remove(0), QString());
    QCOMPARE(server->shared().whiteList.userNames(), QStringList{"ben"});
    QCOMPARE(savedUsers(), QStringList{"ben"});
    QCOMPARE(accounts->index(0).data(AccountModel::NameRole).toString(), QString("ben"));
    QVERIFY(log->texts(QtInfoMsg).contains("Account removed: \"anna\""));
}

void AccountsTest::failedSaveChangesNothing()
{
    AccountModel *accounts = window->access.accounts();
    const QByteArray before = readFile(configPath);
    const QString expected = "Cannot write the settings file " + configPath + ": File too large";
    QString addProblem;
    QString removeProblem;
    {
        // While this limit lives, writing more than 16 bytes to a file fails with "File too
        // large", so both saves fail; the scope ends it before the next add.
        const FileSizeLimit full(16);
        addProblem = accounts->add("ben", benPassword);
        removeProblem = accounts->remove(0);
    }
    QCOMPARE(addProblem, expected);
    QCOMPARE(removeProblem, expected);
    // Because the file is saved first, a failed save leaves the in-memory list and the model
    // unchanged too.
    QCOMPARE(server->shared().whiteList.userNames(), QStringList{"anna"});
    QCOMPARE(accounts->rowCount(), 1);
    QCOMPARE(readFile(configPath), before);
    // The failure is shown in the window, and the next successful save clears it.
    QCOMPARE(window->problems.texts(), QStringList{expected});

    QCOMPARE(accounts->add("ben", benPassword), QString());
    QCOMPARE(window->problems.texts(), QStringList());
}

void AccountsTest::nextLoginFollowsTheAccounts()
{
    AccountModel *accounts = window->access.accounts();
    PhoneClient early;
    // The account does not exist yet, so the login is refused.
    QVERIFY(refused(early, "ben", benPassword));

    QCOMPARE(accounts->add("ben", benPassword), QString());
    PhoneClient added;
    QVERIFY(admitted(added, "ben", benPassword));

    // Row 1 is the account just added.
    QCOMPARE(accounts->remove(1), QString());
    PhoneClient removed;
    QVERIFY(refused(removed, "ben", benPassword));
    PhoneClient stillAnna;
    QVERIFY(admitted(stillAnna, "anna", annaPassword));

    // The phone that logged in before the removal keeps its session and its token.
    added.send(10, added.withToken());
    const auto reply = added.readFrame();
    QVERIFY(reply && reply->type == 10);
    QVERIFY(added.isConnected());
}

void AccountsTest::refusedLoginsAreListed()
{
    RefusedLoginModel *refusedLogins = window->access.refusedLogins();
    const int before = refusedLogins->rowCount();
    // A fixed local time, so the time of the refusal can be compared with its text form.
    now = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 5)).toMSecsSinceEpoch();

    PhoneClient typo;
    QVERIFY(refused(typo, "anna", "pw-anna-7g"));
    // The refusal reaches the model asynchronously, after the server turns the phone away.
    QTRY_COMPARE(refusedLogins->rowCount(), before + 1);

    // The newest refusal is at row 0.
    const QModelIndex newest = refusedLogins->index(0);
    QCOMPARE(newest.data(RefusedLoginModel::NameRole).toString(), QString("anna"));
    QCOMPARE(newest.data(RefusedLoginModel::AddressRole).toString(), QString("127.0.0.1"));
    QCOMPARE(newest.data(RefusedLoginModel::TimeRole).toString(), QString("2024-05-17 09:30:05"));
}

void AccountsTest::refusedLoginsKeepTheLatestTwenty()
{
    RefusedLoginModel *refusedLogins = window->access.refusedLogins();
    QAbstractItemModelTester tester(refusedLogins);
    // The refusals are fed in directly, without any phone connecting.
    for (int i = 0; i < 25; ++i)
        window->access.onLoginRefused("guess" + QString::number(i), "192.168.1.9");

    // Only the latest twenty are kept: guess24 at row 0 down to guess5 at row 19, so the first
    // five are dropped.
    QCOMPARE(refusedLogins->rowCount(), 20);
    QCOMPARE(refusedLogins->index(0).data(RefusedLoginModel::NameRole).toString(),
             QString("guess24"));
    QCOMPARE(refusedLogins->index(19).data(RefusedLoginModel::NameRole).toString(),
             QString("guess5"));
}

void AccountsTest::generatedPasswordsAreEasyToRead()
{
    // Twelve characters from digits 2 to 9 and lowercase letters without i, l and o.
    const QRegularExpression readable("^[2-9a-hjkmnp-z]{12}$");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString password = window->access.accounts()->newPassword();
        QVERIFY2(readable.match(password).hasMatch(), qPrintable(password));
        seen << password;
    }
    // All 200 passwords in this sample must be different.
    QCOMPARE(seen.size(), 200);
}

QTEST_GUILESS_MAIN(AccountsTest)
#include "tst_accounts.moc"
