// Loading a library by the descriptor its check was made on.
#include "platform/TrustedLibrary.h"
#include "platform/FdCloser.h"
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::function<void()>& BeforeLoad()
{
    static std::function<void()> hook;
    return hook;
}

std::string DescriptorName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

using TFileId = std::pair<dev_t, ino_t>;

// The file each descriptor name was last loaded from. The loader knows a library by its name and
// hands back one still in memory under the same name (a library that cannot be unloaded stays),
// so a name that served another file which is still loaded is not used again.
std::mutex NamesLock;
std::map<std::string, TFileId>& LoadedNames()
{
    static std::map<std::string, TFileId> names;
    return names;
}

} // namespace

TTrustedLibrary::TTrustedLibrary(const std::string& fileName)
{
    int fd = OpenTrustedFile(fileName, trust_);
    if (fd < 0)
        return;
    if (BeforeLoad())
        BeforeLoad()();
    struct stat st {};
    ::fstat(fd, &st);
    const TFileId id{st.st_dev, st.st_ino};
    const std::lock_guard<std::mutex> lock(NamesLock);
    // Every descriptor tried is held until the load is over, so that no name comes back.
    std::vector<TFdCloser> held;
    held.emplace_back(fd);
    for (int tries = 0; tries < 16 && fd >= 0; ++tries) {
        const std::string name = DescriptorName(fd);
        const auto used = LoadedNames().find(name);
        if (used != LoadedNames().end() && used->second != id) {
            if (void* stale = ::dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
                ::dlclose(stale);
                fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
                held.emplace_back(fd);
                continue;
            }
        }
        handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle_)
            LoadedNames()[name] = id;
        break;
    }
}

TTrustedLibrary::~TTrustedLibrary()
{
    if (handle_)
        ::dlclose(handle_);
}

void* TTrustedLibrary::Symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

void TTrustedLibrary::SetBeforeLoadForTest(std::function<void()> hook) { BeforeLoad() = std::move(hook); }
