#include "ui/ProblemList.h"

#include <algorithm>

QStringList ProblemList::texts() const
{
    QStringList result;
    for (const auto &line : lines)
        result << line.second;
    return result;
}

void ProblemList::report(const QString &source, const QString &text)
{
    const auto line = std::find_if(lines.begin(), lines.end(),
                                   [&source](const auto &line) { return line.first == source; });
    const bool listed = line != lines.end();
    if ((listed ? line->second : QString()) == text)
        return;
    if (!listed)
        lines.append({source, text});
    else if (text.isEmpty())
        lines.erase(line);
    else
        line->second = text;
    emit textsChanged();
}
