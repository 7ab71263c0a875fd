/*
 * Runs a test function again in a child copy of the program that unshare -rn puts in new user and
 * network namespaces. An environment variable marks that child so it knows where it runs, and
 * interfaces inside the namespace are configured through the ip tool.
 */
#include "tests/common/NetworkNamespace.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char insideVariable[] = "TOLLIVAR_TEST_IN_NETWORK_NAMESPACE";
const QStringList systemFolders = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};

// Tools are looked up on PATH first, then in the usual system folders, which PATH may lack.
QString tool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, systemFolders) : onPath;
}

int run(const QString &program, const QStringList &arguments, int timeoutMs,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool ip(const QStringList &arguments)
{
    return run(tool("ip"), arguments, 10000) == 0;
}

} // namespace

namespace NetworkNamespace {

bool inside()
{
    return qEnvironmentVariableIsSet(insideVariable);
}

int runInside(const QString &testFunction)
{
    const QString unshare = tool("unshare");
    if (unshare.isEmpty() || tool("ip").isEmpty())
        return -1;
    // Running true in a throwaway namespace shows whether this machine allows unprivileged
    // namespaces; any failure gives -1, which the macro turns into a skip.
    QProcess probe;
    probe.start(unshare, {"-rn", "true"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        return -1;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(insideVariable, "1");
    // The child gets the test function's name as its argument, so it runs only that function,
    // within 240 seconds.
    return run(unshare, {"-rn", QCoreApplication::applicationFilePath(), testFunction}, 240000,
               environment);
}

bool addNetwork(const QString &name, int subnet)
{
    const QString desktopSide = name + "0";
    const QString phoneSide = name + "1";
    const QString prefix = QString("10.77.%1.").arg(subnet);
    QFile acceptLocal("/proc/sys/net/ipv4/conf/all/accept_local");
    return acceptLocal.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
           acceptLocal.write("1") == 1 && setLinkUp("lo", true) &&
           ip({"link", "add", desktopSide, "type", "veth", "peer", "name", phoneSide}) &&
           ip({"addr", "add", prefix + "1/24", "dev", desktopSide}) &&
           ip({"addr", "add", prefix + "2/24", "dev", phoneSide}) && setLinkUp(desktopSide, true) &&
           setLinkUp(phoneSide, true);
}

bool setLinkUp(const QString &interfaceName, bool up)
{
    return ip({"link", "set", interfaceName, up ? "up" : "down"});
}

} // namespace NetworkNamespace
