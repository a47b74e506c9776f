// SPDX-License-Identifier: GPL-3.0-or-later
#include "util.h"

#include <chrono>
#include <random>

namespace testutil
{

namespace fs = std::filesystem;

std::vector<std::string> listFolder(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that can't be opened gives an empty list, and an error midway ends the walk with
    // the names found so far. The order is unspecified, so sort before comparing.
    for (fs::directory_iterator it(fsPath(dir), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().u8string());
    return names;
}

ScratchDir::ScratchDir()
{
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    // dir stays empty on failure; callers can tell by path().
    if (ec)
        return;
    // A random name, tried again in the unlikely case another test run holds it already.
    std::mt19937_64 rng(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100 && dir.empty(); ++attempt) {
        const fs::path candidate = base / ("jcamp-test-" + std::to_string(rng()));
        // False for a folder that already exists, so dir only ever names one created here, which
        // the destructor may delete whole.
        if (fs::create_directory(candidate, ec))
            dir = candidate.u8string();
    }
}

ScratchDir::~ScratchDir()
{
    std::error_code ec;
    // The error_code overload reports failure without throwing, as a destructor must.
    if (!dir.empty())
        fs::remove_all(fsPath(dir), ec);
}

std::string ScratchDir::file(const std::string& name) const
{
    // An absolute name would replace dir rather than extend it.
    return (fsPath(dir) / fsPath(name)).u8string();
}

} // namespace testutil
