// Media code that calls into the client layer without its header: must not link.
#include <QString>

namespace AccessControl {
QString md5Hex(const QString &text);
}

int main()
{
    return AccessControl::md5Hex(QStringLiteral("x")).isEmpty() ? 1 : 0;
}
