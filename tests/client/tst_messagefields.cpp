/*
 * Table-driven tests of ReplyWriter and RequestReader at the byte level. Each writer row gives a
 * room size, a lambda that writes fields, the expected bytes and whether the writer should report
 * failure. writer() runs the lambda on a zeroed buffer of exactly that room, followed by guard
 * bytes, and checks the bytes, failed() and the untouched guard. Each reader row gives a payload,
 * a reading lambda, the expected values and isShort(). reader() gives the reader only the
 * payload's length, with the guard just after it in memory.
 */
#include "client/ReplyWriter.h"
#include "client/RequestReader.h"

#include <QtTest>

#include <functional>

using Write = std::function<void(ReplyWriter &)>;
using Read = std::function<QVariantList(RequestReader &)>;
// Registering both function types lets the lambdas travel through QTest's data columns, which hold
// their cells as QVariant.
Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(Read)

// The payload fields as bytes on the wire, written and read, spelled out byte by byte,
// and what happens at the end of the room or of the payload.
class MessageFieldsTest : public QObject
{
    Q_OBJECT
private slots:
    void writer_data();
    void writer();
    void reader_data();
    void reader();
};

namespace {

// Bytes after a writer's room that must survive every write.
const QByteArray guard(16, '\x5a');

// Casting each int to char keeps its low eight bits, so values from 0x80 to 0xff can be written
// plainly, as in bytes({0x81, 2}).
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(static_cast<char>(value));
    return out;
}

} // namespace

void MessageFieldsTest::writer_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<Write>("write");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("failed");

    QTest::newRow("u8") << 8 << Write([](ReplyWriter &w) { w.u8(0xab); }) << bytes({0xab}) << false;
    QTest::newRow("u16 big-endian")
        << 8 << Write([](ReplyWriter &w) { w.u16(0x1234); }) << bytes({0x12, 0x34}) << false;
    QTest::newRow("u64 big-endian, top bit set")
        << 8 << Write([](ReplyWriter &w) { w.u64(0x8102030405060708ull); })
        << bytes({0x81, 2, 3, 4, 5, 6, 7, 8}) << false;
    // The é takes two bytes in UTF-8, so "/é" is three bytes and its big-endian length prefix is
    // 0, 3.
    QTest::newRow("path: u16 byte length, then UTF-8")
        << 16 << Write([](ReplyWriter &w) { w.path(QStringLiteral("/é")); })
        << bytes({0, 3, '/', 0xc3, 0xa9}) << false;
    QTest::newRow("empty path") << 8 << Write([](ReplyWriter &w) { w.path(QString()); })
                                << bytes({0, 0}) << false;
    QTest::newRow("bytes as they are")
        << 8 << Write([](ReplyWriter &w) { w.bytes(QByteArray("a\0b", 3)); })
        << QByteArray("a\0b", 3) << false;
    // The chained fields add up to 14 bytes within a room of 16: 1 for the u8, 8 for the u64
    // (ending 1, 2), 2 for the path length and 3 for "/ab".
    QTest::newRow("fields back to back, a folder record")
        << 16 << Write([](ReplyWriter &w) { w.u8(1).u64(0x0102).path(QStringLiteral("/ab")); })
        << bytes({1, 0, 0, 0, 0, 0, 0, 1, 2, 0, 3, '/', 'a', 'b'}) << false;
    QTest::newRow("exactly full") << 10 << Write([](ReplyWriter &w) { w.u64(1).u16(2); })
                                  << bytes({0, 0, 0, 0, 0, 0, 0, 1, 0, 2}) << false;

    // A field that does not fit is left out, and so is everything after it.
    QTest::newRow("u64 past the room")
        << 9 << Write([](ReplyWriter &w) { w.u16(7).u64(1).u8(9); }) << bytes({0, 7}) << true;
    // The u64 row above needs 2 + 8 bytes, more than 9, so even the later u8 is dropped. Here 1 +
    // 2 + 5 exceeds 6, leaving only the first byte.
    QTest::newRow("path past the room")
        << 6 << Write([](ReplyWriter &w) { w.u8(1).path(QStringLiteral("/abcd")); }) << bytes({1})
        << true;
    // 0x10000 bytes is one more than a u16 length can hold. The room is big enough, so the failure
    // comes from the length field alone, and not even the prefix is written.
    QTest::newRow("path too long for its length field")
        << 0x10010 << Write([](ReplyWriter &w) { w.path(QString(0x10000, 'p')); }) << QByteArray()
        << true;
    QTest::newRow("bytes past the room")
        << 2 << Write([](ReplyWriter &w) { w.bytes(QByteArray("abc")); }) << QByteArray() << true;
    QTest::newRow("no room") << 0 << Write([](ReplyWriter &w) { w.u8(1); }) << QByteArray() << true;

    // A record that did not fit is taken back; the writer goes on from there.
    QTest::newRow("truncate takes back a failed record") << 6 << Write([](ReplyWriter &w) {
        // In a room of 6, the two u8 fields take 2 bytes and the path needs 2 + 8 more, so it
        // fails. truncate(1) cuts back to the first byte, and the row expects failed() false at
        // the end, so u8(3) lands at offset 1.
        w.u8(2).u8(1).path(QStringLiteral("/toolong"));
        w.truncate(1);
        w.u8(3);
    }) << bytes({2, 3}) << false;
    QTest::newRow("a count filled in afterwards") << 8 << Write([](ReplyWriter &w) {
        // size() taken before writing is the offset of the placeholder byte; u8At later overwrites
        // it, turning {0, 0, 5} into {9, 0, 5}.
        const int count = w.size();
        w.u8(0).u16(5);
        w.u8At(count, 9);
    }) << bytes({9, 0, 5}) << false;
    // Offset 0 lies beyond the zero bytes written so far, so u8At must fail and write nothing.
    QTest::newRow("a count where nothing was written")
        << 8 << Write([](ReplyWriter &w) { w.u8At(0, 9); }) << QByteArray() << true;
}

void MessageFieldsTest::writer()
{
    QFETCH(int, room);
    QFETCH(Write, write);
    QFETCH(QByteArray, expected);
    QFETCH(bool, failed);

    // The writer is told of only room bytes; the guard right after them in the same allocation
    // exposes any write past the room.
    QByteArray memory = QByteArray(room, '\0') + guard;
    ReplyWriter writer(memory.data(), room);
    write(writer);
    QCOMPARE(QByteArray(writer.data(), writer.size()), expected);
    QCOMPARE(writer.failed(), failed);
    QCOMPARE(memory.mid(room), guard);
}

void MessageFieldsTest::reader_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<Read>("read");
    QTest::addColumn<QVariantList>("expected");
    QTest::addColumn<bool>("isShort");

    // 1 + 2 + 8 bytes use the whole 11-byte payload, so left() is 0 without running short.
    QTest::newRow("numbers big-endian")
        << bytes({0xab, 0x12, 0x34, 0x81, 2, 3, 4, 5, 6, 7, 8}) << Read([](RequestReader &r) {
               return QVariantList{r.u8(), r.u16(), r.u64(), r.left()};
           })
        << QVariantList{0xab, 0x1234, 0x8102030405060708ull, 0} << false;
    QTest::newRow("text of a given length, then the rest")
        << bytes({'/', 0xc3, 0xa9, 'x', 'y'}) << Read([](RequestReader &r) {
               return QVariantList{r.text(3), r.rest()};
           })
        << QVariantList{QStringLiteral("/é"), QStringLiteral("xy")} << false;
    // The u8 is the argument of text(), so each length prefix is read before the text it measures.
    QTest::newRow("a length prefix and its text")
        << bytes({3, 'a', 'n', 'n', 2, 'p', 'w'}) << Read([](RequestReader &r) {
               const QString user = r.text(r.u8());
               return QVariantList{user, r.text(r.u8())};
           })
        << QVariantList{QStringLiteral("ann"), QStringLiteral("pw")} << false;
    QTest::newRow("nothing left reads empty") << bytes({1}) << Read([](RequestReader &r) {
        return QVariantList{r.u8(), r.rest()};
    }) << QVariantList{1, QString()} << false;

    // Past the end of the payload: never read, a number is 0, text is cut.
    QTest::newRow("u64 past the end") << bytes({1, 2, 3, 4, 5}) << Read([](RequestReader &r) {
        // Only 5 of the 8 bytes exist: the u64 reads as 0, and left() then reports 0 as well.
        return QVariantList{r.u64(), r.left()};
    }) << QVariantList{0ull, 0} << true;
    QTest::newRow("u16 past the end")
        << bytes({7}) << Read([](RequestReader &r) { return QVariantList{r.u16()}; })
        << QVariantList{0} << true;
    // The prefix promises 5 bytes but only 2 remain: text() returns those 2 and the reader is
    // short.
    QTest::newRow("text cut at the end") << bytes({5, 'a', 'b'}) << Read([](RequestReader &r) {
        return QVariantList{r.text(r.u8()), r.left()};
    }) << QVariantList{QStringLiteral("ab"), 0}
                                         << true;
    // Running short on the u64 ends all reading: the u8 after it is 0 although 3 bytes were in the
    // payload.
    QTest::newRow("after running short, everything is past the end")
        << bytes({1, 2, 3}) << Read([](RequestReader &r) {
               return QVariantList{r.u64(), r.u8()};
           })
        << QVariantList{0ull, 0} << true;
}

void MessageFieldsTest::reader()
{
    QFETCH(QByteArray, payload);
    QFETCH(Read, read);
    QFETCH(QVariantList, expected);
    QFETCH(bool, isShort);

    // The payload ends where the message does; the bytes after it must never be read.
    const QByteArray message = payload + guard;
    RequestReader reader(message.constData(), payload.size());
    const QVariantList values = read(reader);
    QCOMPARE(values.size(), expected.size());
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(values.at(i).toString(), expected.at(i).toString());
    QCOMPARE(reader.isShort(), isShort);
}

QTEST_GUILESS_MAIN(MessageFieldsTest)
#include "tst_messagefields.moc"
