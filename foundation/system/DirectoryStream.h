// An open directory stream that closes itself.
#pragma once

#include <dirent.h>

#include <memory>

namespace Kestravion::Utils {

struct DirectoryCloser
{
    void operator()(DIR* directory) const { closedir(directory); }
};
using DirectoryStream = std::unique_ptr<DIR, DirectoryCloser>;

} // namespace Kestravion::Utils
