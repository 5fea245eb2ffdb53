#include "tools/temp_files.hpp"

#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/random.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vellumo::tools {


TempFolder TempFolder::create() {
    const std::filesystem::path base = std::filesystem::absolute(platform::temp_dir());
    std::string pattern = (base / "vellumo_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category());
    return TempFolder(pattern);
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempFolder::name(std::string_view prefix, std::string_view extension) const {
    return path_ / (std::string(prefix) + platform::random_uuid_v4() + std::string(extension));
}

void write_new_file(const std::filesystem::path& path, std::string_view bytes) {
    platform::Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) throw std::system_error(errno, std::generic_category());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category());
        }
        done += static_cast<std::size_t>(w);
    }
    if (::close(fd.release()) != 0) throw std::system_error(errno, std::generic_category());
}

std::string failure_text(const std::exception& e) {
    if (const auto* s = dynamic_cast<const std::system_error*>(&e)) return s->code().message();
    return e.what();
}

}  // namespace vellumo::tools
