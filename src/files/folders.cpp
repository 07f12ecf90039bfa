/*
 * Answers questions about folders from the live file system, keeping no state between calls.
 * Failure comes back in three ways: false, an errno value, or an empty list. Both listings follow
 * links through stat and sort last, as the system gives names in no set order.
 */
#include "files/folders.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

bool MakeFolders(std::string_view path) {
  const std::string whole(path);
  // For "/a/b" the parts are "/a", then "/a/b"; starting at 1 skips the root's slash.
  for (size_t at = whole.find('/', 1);; at = whole.find('/', at + 1)) {
    const std::string part = whole.substr(0, at);
    struct stat st;
    // EEXIST passes because another process may make the folder between the two calls; the closing
    // stat refuses a plain file there.
    if (!part.empty() && stat(part.c_str(), &st) != 0 && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
      return false;
    if (at == std::string::npos) break;
  }
  struct stat st;
  return stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int FileNamesIn(std::string_view folder, std::string_view suffix, std::vector<std::string>& names) {
  names.clear();
  const std::string dir(folder);
  DIR* d = opendir(dir.c_str());
  if (!d) return errno;
  int err = 0;
  while (const dirent* entry = readdir(d)) {
    const std::string_view name(entry->d_name);
    // A name that is only the suffix is skipped, so no result is empty.
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) continue;
    struct stat st;
    if (stat((dir + "/" + std::string(name)).c_str(), &st) != 0) {
      // A link that leads nowhere, or round in a circle, is no file; a
      // folder that may be read but not searched hides what all are.
      if (errno == ENOENT || errno == ELOOP) continue;
      err = errno;
      break;
    }
    if (S_ISREG(st.st_mode)) names.emplace_back(name.substr(0, name.size() - suffix.size()));
  }
  closedir(d);
  if (err != 0) names.clear();
  // Sorted once stripped: "a" precedes "a-b", though "a-b.txt" precedes "a.txt".
  std::sort(names.begin(), names.end());
  return err;
}

bool HasWildcards(std::string_view name) { return name.find_first_of("*?[") != std::string_view::npos; }

std::vector<std::string> NamesMatching(std::string_view pattern) {
  const std::string whole(pattern);
  if (!HasWildcards(pattern)) return {whole};
  std::vector<std::string> names;
  glob_t found{};
  // GLOB_MARK ends each folder with '/', which tells them from the files.
  if (glob(whole.c_str(), GLOB_MARK | GLOB_NOSORT, nullptr, &found) == 0)
    for (size_t i = 0; i < found.gl_pathc; ++i)
      if (const std::string_view name(found.gl_pathv[i]); !name.ends_with('/')) names.emplace_back(name);
  globfree(&found);
  struct stat st;
  // "a[1].txt" matches "a1.txt" but not itself, hence this second look.
  if (names.empty() && stat(whole.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) names.push_back(whole);
  std::sort(names.begin(), names.end());
  return names;
}
