// Makes a photo library of empty pictures for the library benchmarks: years of event
// folders of *.jpg files, each file and folder with a time of its own (seeded, so every
// run makes the same tree). Folders are dated last, so the tree counts as unchanged
// since any later picture list.
//
//   make_library_tree FOLDER [pictures=300000] [event folders=3000]
//
// 300,000 pictures in 3,000 folders and 1,000,000 in 10,000 are the sizes the
// benchmarks report. The folder must not lie under /tmp, which the picture walk skips.
// A finished tree leaves FOLDER/.tree-made, and is not made again.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int eventsPerYear = 100;

std::mt19937_64 random(18);

// A time between 2005 and 2024, to the nanosecond.
timespec someTime()
{
    std::uniform_int_distribution<long> seconds(1104537600, 1735603200);
    std::uniform_int_distribution<long> nanoseconds(0, 999999999);
    return {seconds(random), nanoseconds(random)};
}

bool setTime(int folderFd, const char *name)
{
    const timespec time = someTime();
    const timespec times[2] = {time, time};
    return ::utimensat(folderFd, name, times, 0) == 0;
}

bool makeFolder(const std::string &path)
{
    return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// The event's pictures, made and dated relative to the event's descriptor.
bool makePictures(const std::string &event, int count, int &next)
{
    const int fd = ::open(event.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool made = true;
    for (int i = 0; i < count && made; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%07d.jpg", next++);
        const int file = ::openat(fd, name, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        made = file >= 0 && ::close(file) == 0 && setTime(fd, name);
    }
    ::close(fd);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [pictures] [event folders]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const int pictures = argc > 2 ? std::atoi(argv[2]) : 300000;
    const int events = argc > 3 ? std::atoi(argv[3]) : 3000;
    const std::string marker = root + "/.tree-made";
    if (::access(marker.c_str(), F_OK) == 0) {
        std::printf("%s is already made\n", root.c_str());
        return 0;
    }
    if (pictures < 1 || events < 1 || !makeFolder(root)) {
        std::fprintf(stderr, "cannot make %s\n", root.c_str());
        return 1;
    }
    std::vector<std::string> folders;
    int next = 0;
    for (int e = 0; e < events; ++e) {
        const std::string year = root + "/" + std::to_string(2005 + e / eventsPerYear);
        const std::string event = year + "/event-" + std::to_string(e % eventsPerYear);
        if (e % eventsPerYear == 0)
            folders.push_back(year);
        folders.push_back(event);
        // The pictures are spread evenly; the first folders take the remainder.
        const int count = pictures / events + (e < pictures % events ? 1 : 0);
        if (!makeFolder(year) || !makeFolder(event) || !makePictures(event, count, next)) {
            std::fprintf(stderr, "cannot fill %s: %s\n", event.c_str(), std::strerror(errno));
            return 1;
        }
    }
    const int made = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (made < 0 || ::close(made) != 0)
        return 1;
    folders.push_back(root);
    for (const std::string &folder : folders)
        setTime(AT_FDCWD, folder.c_str());
    std::printf("made %d pictures in %d event folders under %s\n", next, events, root.c_str());
    return 0;
}
