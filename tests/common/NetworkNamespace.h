#pragma once

#include <QString>
#include <QStringList>

// Lets a test build virtual networks without privileges on the host: the test
// function runs again, in a child copy of the test program, inside a new user and
// network namespace (unshare -rn), where it may add and remove interfaces freely.
namespace NetworkNamespace {

// True in the child copy that runs inside the namespace.
bool inside();

// Runs `testFunction` of this test program inside a new network namespace, with the
// child's output forwarded, and returns its exit status; -1 when this machine cannot
// make namespaces.
int runInside(const QString &testFunction);

// Inside: adds a network made of a virtual Ethernet pair, "<name>0" with address
// 10.77.<subnet>.1/24 (this desktop's side) and "<name>1" with 10.77.<subnet>.2/24
// (the side a phone would listen on), both up. Both ends live in the same namespace,
// so datagrams are accepted even though their source address is local. Also brings
// the namespace's loopback up.
bool addNetwork(const QString &name, int subnet);

// Inside: brings an interface up or down.
bool setLinkUp(const QString &interfaceName, bool up);

} // namespace NetworkNamespace

// Runs the calling test function inside a network namespace and ends it, unless it
// already runs there; skips it where namespaces cannot be made.
#define RUN_IN_NETWORK_NAMESPACE()                                                                 \
    do {                                                                                           \
        if (!NetworkNamespace::inside()) {                                                         \
            const int status = NetworkNamespace::runInside(QTest::currentTestFunction());          \
            if (status < 0)                                                                        \
                QSKIP("This machine cannot make network namespaces (unshare -rn)");                \
            QCOMPARE(status, 0);                                                                   \
            return;                                                                                \
        }                                                                                          \
    } while (false)
