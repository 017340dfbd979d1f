// silent-fs [FUSE options] MOUNTPOINT: a file system that answers no question about its files, as a
// network share whose server is gone. Run it single-threaded in the foreground (-s -f), with
// -o subtype=sshfs,fsname=host:/dir to look like such a share; kill -9 ends it, and every call
// still waiting on it then fails.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <unistd.h>

namespace {

// Every lookup asks for attributes first, so this one stop holds every path below the mount.
int NeverAnswer(const char*, struct stat*, fuse_file_info*) {
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  fuse_operations operations{};
  operations.getattr = NeverAnswer;
  return fuse_main(argc, argv, &operations, nullptr);
}
