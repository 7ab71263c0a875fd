// The picture walk alone, in this process: on the calling thread only and with helper
// threads reading ahead, each paired in every round with find over the same tree, the
// three run in turn in an order that moves on each round. Prints the median ratios, the
// processor time of each walk and the load average before and after, and checks that
// both walks found the same list.
//
//   library_walk TREE [rounds=7] [helpers=one per further core]
//
// "find" is find TREE -printf '%T@ %p\n' | sort -rn, as library_scale runs it. TREE
// comes from make_library_tree and must not lie under /tmp, which the walk skips.

#include "LoadAverage.h"

#include "media/FolderReadAhead.h"
#include "media/NamePatterns.h"
#include "media/PictureWalk.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

struct Took
{
    double seconds;
    double cpuSeconds;
};

// This process's, its helper threads' and its ended children's.
double cpuSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        for (const timeval &time : {usage.ru_utime, usage.ru_stime})
            total += time.tv_sec + time.tv_usec / 1e6;
    }
    return total;
}

Took measure(const std::function<void()> &work)
{
    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1e9, cpuSeconds() - cpuBefore};
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::size_t(q * (values.size() - 1) + 0.5)];
}

double median(const std::vector<double> &values)
{
    return quantile(values, 0.5);
}

bool sameList(const PictureSnapshot &a, const PictureSnapshot &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.path(i) != b.path(i))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TREE [rounds] [helpers]\n", argv[0]);
        return 2;
    }
    const QString tree = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const int helpers =
        argc > 3 ? std::atoi(argv[3]) : FolderReadAhead::Helpers::forThisMachine().count;
    const QStringList names = pictureNameFilters(false);
    const std::atomic<bool> running{false};
    std::printf("load average before: %s\n", loadAverage().constData());

    std::shared_ptr<const PictureSnapshot> alone, ahead;
    std::vector<double> aloneRatio, aheadRatio, aheadToAlone, aloneCpu, aheadCpu, findTimes,
        findCpu;
    for (int round = 0; round < rounds; ++round) {
        Took find{}, one{}, many{};
        const std::function<void()> runs[] = {
            [&] {
                find = measure([&] {
                    QProcess::execute(
                        "sh",
                        {"-c", "find \"$0\" -printf '%T@ %p\\n' | sort -rn > /dev/null", tree});
                });
            },
            [&] {
                one = measure(
                    [&] { alone = walkPictures(tree, names, FolderReader::read, running, {0}); });
            },
            [&] {
                many = measure([&] {
                    ahead = walkPictures(tree, names, FolderReader::read, running, {helpers});
                });
            },
        };
        for (int i = 0; i < 3; ++i)
            runs[(round + i) % 3]();
        findTimes.push_back(find.seconds);
        findCpu.push_back(find.cpuSeconds);
        aloneRatio.push_back(one.seconds / find.seconds);
        aheadRatio.push_back(many.seconds / find.seconds);
        aheadToAlone.push_back(many.seconds / one.seconds);
        aloneCpu.push_back(one.cpuSeconds);
        aheadCpu.push_back(many.cpuSeconds);
    }
    if (!sameList(*alone, *ahead)) {
        std::fprintf(stderr, "the walks found different lists\n");
        return 1;
    }
    std::printf("pictures: %d; find | sort: %.2f s, processor %.2f s (median of %d rounds)\n",
                alone->size(), median(findTimes), median(findCpu), rounds);
    std::printf("walk on one thread: %.3f x find, processor %.2f s\n", median(aloneRatio),
                median(aloneCpu));
    std::printf("walk with %d helper(s): %.3f x find, processor %.2f s; %.3f x one thread "
                "(quartiles %.3f to %.3f)\n",
                helpers, median(aheadRatio), median(aheadCpu), median(aheadToAlone),
                quantile(aheadToAlone, 0.25), quantile(aheadToAlone, 0.75));
    std::printf("load average after: %s\n", loadAverage().constData());
    return 0;
}
