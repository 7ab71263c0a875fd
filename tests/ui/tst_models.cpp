/*
 * Tests ClientModel, SearchResultModel and searchResultRows: the values behind each role and row,
 * exactly which insert and remove ranges are announced (never a reset), what out-of-range and
 * stale indexes return, and how a JSON search reply becomes rows. The helpers in the anonymous
 * namespace flatten models, items and signal spies into plain lists of strings and ranges, so each
 * data row can state its expectations as a small table. Each test row builds a fresh model, so
 * rows do not affect one another.
 */
#include "ui/ClientModel.h"
#include "ui/SearchResultModel.h"
#include "ui/SearchResultRows.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Each client row as {name, address}; each result row as {path, line 1, line 2}.
using Rows = QList<QStringList>;
// "add" or "remove", and the client.
using Step = QPair<QString, QStringList>;
// The first and last row of each announcement.
using Ranges = QList<QPair<int, int>>;

// Reads each row through the name and address roles, because DisplayRole yields nothing in this
// model.
Rows clientRows(const ClientModel &model)
{
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows << QStringList{index.data(ClientModel::NameRole).toString(),
                            index.data(ClientModel::AddressRole).toString()};
    }
    return rows;
}

Rows resultRows(const SearchResultModel &model)
{
    Rows rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        rows << QStringList{index.data(SearchResultModel::PathRole).toString(),
                            index.data(SearchResultModel::ContentLine1Role).toString(),
                            index.data(SearchResultModel::ContentLine2Role).toString()};
    }
    return rows;
}

Rows itemRows(const QList<SearchResultItem> &items)
{
    Rows rows;
    for (const SearchResultItem &item : items)
        rows << QStringList{item.path, item.contentLine1, item.contentLine2};
    return rows;
}

// Turns three-string rows into SearchResultItem values; each row must hold at least three strings,
// or at() fails.
QList<SearchResultItem> items(const Rows &rows)
{
    QList<SearchResultItem> result;
    for (const QStringList &row : rows)
        result.append({row.at(0), row.at(1), row.at(2)});
    return result;
}

// Takes arguments 1 and 2 (first and last) of any row signal, after the parent index in argument
// 0, so one helper serves all four insert and remove spies.
Ranges ranges(const QSignalSpy &spy)
{
    Ranges result;
    for (const QList<QVariant> &arguments : spy)
        result << qMakePair(arguments.at(1).toInt(), arguments.at(2).toInt());
    return result;
}
} // namespace

class ModelsTest : public QObject
{
    Q_OBJECT
private slots:
    void clientChanges_data();
    void clientChanges();
    void clientData_data();
    void clientData();
    void resultChanges_data();
    void resultChanges();
    void resultData_data();
    void resultData();
    void staleIndexGivesNothing();
    void rowsFromReply_data();
    void rowsFromReply();
};

void ModelsTest::clientChanges_data()
{
    QTest::addColumn<QList<Step>>("before"); // applied before the spies start
    QTest::addColumn<Step>("step");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Ranges>("inserted");
    QTest::addColumn<Ranges>("removed");

    const QStringList pixel7{"pixel", "192.168.1.7"};
    const QStringList pixel8{"pixel", "192.168.1.8"};
    const QStringList other7{"galaxy", "192.168.1.7"};
    QTest::newRow("first phone appended")
        << QList<Step>{} << Step{"add", pixel7} << Rows{pixel7} << Ranges{{0, 0}} << Ranges{};
    // A client counts as a duplicate only when both name and address match.
    QTest::newRow("same name and address again ignored")
        << QList<Step>{{"add", pixel7}} << Step{"add", pixel7} << Rows{pixel7} << Ranges{}
        << Ranges{};
    // The second add of pixel7 in before is ignored, so pixel8 lands at row 1.
    QTest::newRow("same name, other address appended after")
        << QList<Step>{{"add", pixel7}, {"add", pixel7}} << Step{"add", pixel8}
        << Rows{pixel7, pixel8} << Ranges{{1, 1}} << Ranges{};
    QTest::newRow("other name, same address appended after")
        << QList<Step>{{"add", pixel7}} << Step{"add", other7} << Rows{pixel7, other7}
        << Ranges{{1, 1}} << Ranges{};
    QTest::newRow("removing the first row keeps the second")
        << QList<Step>{{"add", pixel7}, {"add", pixel8}} << Step{"remove", pixel7} << Rows{pixel8}
        << Ranges{} << Ranges{{0, 0}};
    QTest::newRow("removing the second row keeps the first")
        << QList<Step>{{"add", pixel7}, {"add", pixel8}} << Step{"remove", pixel8} << Rows{pixel7}
        << Ranges{} << Ranges{{1, 1}};
    // other7 shares pixel7's address but not its name, so nothing matches and nothing is removed.
    QTest::newRow("removing a missing phone announces nothing")
        << QList<Step>{{"add", pixel7}} << Step{"remove", other7} << Rows{pixel7} << Ranges{}
        << Ranges{};
    QTest::newRow("removing from an empty list announces nothing")
        << QList<Step>{} << Step{"remove", pixel7} << Rows{} << Ranges{} << Ranges{};
}

void ModelsTest::clientChanges()
{
    QFETCH(QList<Step>, before);
    QFETCH(Step, step);
    QFETCH(Rows, rows);
    QFETCH(Ranges, inserted);
    QFETCH(Ranges, removed);

    ClientModel model;
    // Any step that is not "add" is a removal.
    const auto apply = [&model](const Step &change) {
        const ClientItem item{change.second.at(0), change.second.at(1)};
        if (change.first == "add")
            model.addClient(item);
        else
            model.removeClient(item);
    };
    for (const Step &change : before)
        apply(change);
    // The spies start after the before steps, so only the signals from the step under test are
    // compared.
    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    apply(step);

    QCOMPARE(clientRows(model), rows);
    QCOMPARE(ranges(aboutToInsert), inserted);
    QCOMPARE(ranges(insertedSpy), inserted);
    QCOMPARE(ranges(aboutToRemove), removed);
    QCOMPARE(ranges(removedSpy), removed);
    // Every change must be announced as row inserts or removals, never as a model reset.
    QCOMPARE(reset.count(), 0);
}

void ModelsTest::clientData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");

    // Role numbers start at Qt::UserRole + 1, which is 257; 259 and DisplayRole have no value.
    QTest::newRow("name") << 0 << 257 << QVariant(QString("pixel"));
    QTest::newRow("ip") << 0 << 258 << QVariant(QString("192.168.1.7"));
    QTest::newRow("second row") << 1 << 257 << QVariant(QString("Unknown Device"));
    QTest::newRow("role after the last") << 0 << 259 << QVariant();
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("row after the last") << 2 << 257 << QVariant();
    // Rows outside 0..rowCount-1 give an invalid QVariant.
    QTest::newRow("negative row") << -1 << 257 << QVariant();
}

void ModelsTest::clientData()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, value);

    ClientModel model;
    model.addClient({"pixel", "192.168.1.7"});
    model.addClient({"Unknown Device", "192.168.1.9"});
    QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{{257, "name"}, {258, "ip"}}));
    QCOMPARE(model.data(model.index(row), role), value);
}

void ModelsTest::resultChanges_data()
{
    QTest::addColumn<Rows>("before");
    QTest::addColumn<QString>("action"); // "set" or "clear"
    QTest::addColumn<Rows>("results");
    QTest::addColumn<Ranges>("removed");
    QTest::addColumn<Ranges>("inserted");

    const QStringList a{"/d/a.pdf", "one", "two"};
    const QStringList b{"/d/b.txt", "three", ""};
    const QStringList c{"/d/c.doc", "", ""};
    QTest::newRow("set on empty inserts all")
        << Rows{} << "set" << Rows{a, b} << Ranges{} << Ranges{{0, 1}};
    QTest::newRow("set replaces all")
        << Rows{a, b} << "set" << Rows{c} << Ranges{{0, 1}} << Ranges{{0, 0}};
    // Identical rows are still replaced: setResults removes row 0 and then inserts row 0 without
    // comparing contents.
    QTest::newRow("set with same rows replaces")
        << Rows{a} << "set" << Rows{a} << Ranges{{0, 0}} << Ranges{{0, 0}};
    QTest::newRow("set empty empties")
        << Rows{a, b, c} << "set" << Rows{} << Ranges{{0, 2}} << Ranges{};
    QTest::newRow("set empty on empty emits nothing")
        << Rows{} << "set" << Rows{} << Ranges{} << Ranges{};
    QTest::newRow("clear empties") << Rows{a, b} << "clear" << Rows{} << Ranges{{0, 1}} << Ranges{};
    QTest::newRow("clear on empty emits nothing")
        << Rows{} << "clear" << Rows{} << Ranges{} << Ranges{};
}

void ModelsTest::resultChanges()
{
    QFETCH(Rows, before);
    QFETCH(QString, action);
    QFETCH(Rows, results);
    QFETCH(Ranges, removed);
    QFETCH(Ranges, inserted);

    SearchResultModel model;
    model.setResults(items(before));
    QSignalSpy aboutToRemove(&model, &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy aboutToInsert(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Rows count at each announcement: removal sees the old rows, insertion none.
    QList<int> countsSeen;
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&] { countsSeen << model.rowCount(); });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&] { countsSeen << model.rowCount(); });

    if (action == "set")
        model.setResults(items(results));
    else
        model.clear();

    QCOMPARE(resultRows(model), results);
    QCOMPARE(ranges(aboutToRemove), removed);
    QCOMPARE(ranges(removedSpy), removed);
    QCOMPARE(ranges(aboutToInsert), inserted);
    QCOMPARE(ranges(insertedSpy), inserted);
    QCOMPARE(reset.count(), 0);
    QList<int> expectedCounts;
    // Worked case "set replaces all": the removal of rows 0..1 sees 0 rows, then the insertion of
    // 0..0 sees 1, so countsSeen is {0, 1}.
    if (!removed.isEmpty())
        expectedCounts << 0;
    if (!inserted.isEmpty())
        expectedCounts << results.size();
    QCOMPARE(countsSeen, expectedCounts);
}

void ModelsTest::resultData_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("name is the path") << 0 << 257 << QVariant(QString("/d/a.pdf"));
    QTest::newRow("fmtname is line 1") << 0 << 258 << QVariant(QString("one"));
    QTest::newRow("ip is line 2") << 0 << 259 << QVariant(QString("two"));
    QTest::newRow("single line leaves ip empty") << 1 << 259 << QVariant(QString(""));
    QTest::newRow("role after the last") << 0 << 260 << QVariant();
    QTest::newRow("role before the first") << 0 << 256 << QVariant();
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole) << QVariant();
    QTest::newRow("row after the last") << 2 << 257 << QVariant();
}

void ModelsTest::resultData()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(QVariant, value);

    SearchResultModel model;
    model.setResults(searchResultRows(R"([{"path":"/d/a.pdf","content":"one\ntwo"},
                                          {"path":"/d/b.txt","content":"only"}])"));
    QCOMPARE(model.roleNames(),
             (QHash<int, QByteArray>{{257, "name"}, {258, "fmtname"}, {259, "ip"}}));
    const QVariant actual = model.data(model.index(row), role);
    QCOMPARE(actual, value);
    // Valid values must be QString itself, not another type that would still compare equal.
    if (value.isValid())
        QCOMPARE(actual.userType(), int(QMetaType::QString));
}

// An index kept across a removal points past the remaining rows.
void ModelsTest::staleIndexGivesNothing()
{
    ClientModel clients;
    clients.addClient({"pixel", "192.168.1.7"});
    // The index is taken while row 0 exists and kept across the removal.
    const QModelIndex client = clients.index(0);
    clients.removeClient({"pixel", "192.168.1.7"});
    // After the removal, row 0 is past the end, so data returns an invalid QVariant instead of a
    // value.
    QCOMPARE(clients.data(client, ClientModel::NameRole), QVariant());

    SearchResultModel results;
    results.setResults({{"/d/a.pdf", "one", "two"}});
    const QModelIndex result = results.index(0);
    results.clear();
    QCOMPARE(results.data(result, SearchResultModel::PathRole), QVariant());
}

void ModelsTest::rowsFromReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<Rows>("rows");

    // Builds a one-hit reply by pasting content into the JSON text as it stands, so "\\n" in the C
    // string becomes the JSON escape for a newline.
    const auto hit = [](const char *content) {
        return QByteArray(R"([{"path":"p","content":")") + content + R"("}])";
    };
    QTest::newRow("empty array") << QByteArray("[]") << Rows{};
    // Content is split into lines and only the first two are kept.
    QTest::newRow("three lines keep two")
        << QByteArray(R"([{"path":"/d/a.pdf","content":"one\ntwo\nthree"}])")
        << Rows{{"/d/a.pdf", "one", "two"}};
    QTest::newRow("one line") << hit("one") << Rows{{"p", "one", ""}};
    QTest::newRow("empty content") << hit("") << Rows{{"p", "", ""}};
    QTest::newRow("leading newline keeps empty first line") << hit("\\nx") << Rows{{"p", "", "x"}};
    QTest::newRow("carriage return stays") << hit("a\\r\\nb") << Rows{{"p", "a\r", "b"}};
    QTest::newRow("several hits in order")
        << QByteArray(R"([{"path":"a","content":"1"},{"path":"b","content":"2\n3"}])")
        << Rows{{"a", "1", ""}, {"b", "2", "3"}};
    // A missing or non-string path or content reads as an empty string, and the element still
    // makes a row.
    QTest::newRow("missing and non-string members")
        << QByteArray(R"([{"content":5},{"path":["x"]}])") << Rows{{"", "", ""}, {"", "", ""}};
    // Each array element gives one row even when it is not an object; such rows are all empty.
    QTest::newRow("elements that are no objects")
        << QByteArray(R"([3, "text", null])") << Rows{{"", "", ""}, {"", "", ""}, {"", "", ""}};
    // Anything that is not a JSON array, including an empty reply, gives no rows.
    QTest::newRow("not JSON") << QByteArray("no results") << Rows{};
    QTest::newRow("object instead of array")
        << QByteArray(R"({"path":"p","content":"c"})") << Rows{};
    QTest::newRow("empty reply") << QByteArray() << Rows{};
}

void ModelsTest::rowsFromReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(Rows, rows);

    QCOMPARE(itemRows(searchResultRows(reply)), rows);
}

QTEST_GUILESS_MAIN(ModelsTest)
#include "tst_models.moc"
