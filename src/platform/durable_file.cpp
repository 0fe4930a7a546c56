#include "platform/durable_file.h"

#include "platform/file_io.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace haulvane::platform {

namespace fs = std::filesystem;

void write_new_file_synced(const fs::path& path, std::string_view bytes) {
  OutputFile out = OutputFile::create_new(path);
  out.write(bytes);
  out.sync();
  out.close();
}

#ifndef _WIN32

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

#else

void sync_folder(const fs::path&) {}

#endif

}  // namespace haulvane::platform
