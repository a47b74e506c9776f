// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files the writer tests share: replacing a file whole, and the temporary names left in a folder.

#include "jcamp/platform.h"
#include "tools/jdxencode/jdxencode.h"
#include "util.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testutil
{

inline bool replace(const std::string& path, const std::string& content, platform::Failure* why = nullptr)
{
    return platform::replaceFileIfChanged(path, content.data(), content.size(), why);
}

inline std::vector<std::string> temporaryFiles(const std::string& dir)
{
    std::vector<std::string> names;
    for (const std::string& name : listFolder(dir))
        if (platform::isTemporaryName(name))
            names.push_back(name);
    return names;
}

// A DIFDUP spectrum of that many points from 4400 to 450 cm-1.
inline std::string spectrumOf(std::size_t points)
{
    std::vector<std::int64_t> y(points);
    for (std::size_t i = 0; i < points; ++i)
        y[i] = static_cast<std::int64_t>((i * 7919) % 20000);
    return encodeJcamp(y, 4400, 450, 0.0001, JdxForm::DifDup, "spectre");
}

} // namespace testutil
