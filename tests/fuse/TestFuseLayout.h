// What the tests' own file system (varnelo-test-fuse) holds, for the tests that check what they
// see of it.
#pragma once

namespace testfuse {

// failing-listing: the root's files, each of one byte, named the prefix and five digits.
inline constexpr unsigned long kFailingListingFiles = 5000;
inline constexpr const char* kFailingListingPrefix = "entry-with-a-longish-name-";

// directories: the root's subdirectories, each empty, named the prefix and two digits.
inline constexpr unsigned long kShareDirectories = 30;
inline constexpr const char* kShareDirectoryPrefix = "dir-";

// tree: the root's subdirectories, named as in directories, each holding kTreeFiles files of one
// byte named the prefix and two digits.
inline constexpr unsigned long kTreeDirectories = 40;
inline constexpr unsigned long kTreeFiles = 40;
inline constexpr const char* kTreeFilePrefix = "file-";

}  // namespace testfuse
