#include "util.h"

#include <dirent.h>
#include <ftw.h>

namespace testutil
{

std::vector<std::string> listFolder(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

ScratchDir::ScratchDir()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/jcamp-test-XXXXXX";
    if (::mkdtemp(pattern.data()))
        dir = pattern;
}

ScratchDir::~ScratchDir()
{
    if (dir.empty())
        return;
    ::nftw(
        dir.c_str(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
        16, FTW_DEPTH | FTW_PHYS);
}

} // namespace testutil
