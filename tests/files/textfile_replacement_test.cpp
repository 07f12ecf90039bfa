// Replacing a file whole (OpenReplacement, CommitReplacement): the old file
// stays until the commit, and keeps what it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "files/textfile.h"
#include "files/textfile_fixture.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/scratch_dir.h"

namespace {

TEST_F(TextFileTest, AReplacementTakesTheOldNameOnlyAtTheCommit) {
  std::filesystem::create_directory(Path("sub"));
  for (const char* name : {"sub/old.txt", "sub/new.txt"}) {
    SCOPED_TRACE(name);
    const bool old = std::string(name) == "sub/old.txt";
    if (old) Make(name, "old text\r\n", 0640);
    TextFile f;
    OpenReplacement(io, f, Path(name));
    PutText(f, std::string(TextBufferSize + 10, 'x'));  // past the buffer: some of it is written already
    EndLine(f);
    // Meanwhile the text goes to a file of its own with no name.
    const std::string base = std::string(name).substr(4);
    EXPECT_EQ(FolderNames(Path("sub")), old ? std::set<std::string>{base} : std::set<std::string>{});
    if (old) {
      EXPECT_EQ(Contents(name), "old text\r\n");
    }
    CommitReplacement(f);
    EXPECT_EQ(f.Mode, FileMode::Closed);
    EXPECT_EQ(Contents(name), std::string(TextBufferSize + 10, 'x') + "\r\n");
    EXPECT_EQ(FolderNames(Path("sub")), std::set<std::string>{base});
    struct stat st;
    ASSERT_EQ(stat(Path(name).c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 07777, old ? 0640u : 0666u & ~mask);
    std::filesystem::remove(Path("sub/old.txt"));
  }
  EXPECT_EQ(io.Pending, 0);
}

// Closed, bound anew or gone out of scope before its commit, a replacement
// is dropped: the old file keeps its text and nothing is left beside it.
TEST_F(TextFileTest, AReplacementNotCommittedIsDropped) {
  Make("old.txt", "old text\r\n");
  const std::vector<std::function<void(TextFile&)>> drops = {
      [](TextFile& f) { CloseFile(f); }, [&](TextFile& f) { BindFile(io, f, Path("other.txt")); },
      [](TextFile&) {},  // the file's end
  };
  for (size_t i = 0; i < drops.size(); ++i) {
    {
      TextFile f;
      OpenReplacement(io, f, Path("old.txt"));
      PutText(f, "new text");
      drops[i](f);
    }
    EXPECT_EQ(FolderNames(Dir), std::set<std::string>{"old.txt"}) << "way " << i;
    EXPECT_EQ(Contents("old.txt"), "old text\r\n") << "way " << i;
  }
  EXPECT_EQ(io.Pending, 0);
}

TEST_F(TextFileTest, CommittingAFileThatReplacesNothingGives103) {
  IoChecksOff guard(io);
  TextFile f;
  BindFile(io, f, Path("out.txt"));
  CommitReplacement(f);
  EXPECT_EQ(LastIoError(io), IoNotOpen);
  OpenCreate(f);
  CommitReplacement(f);
  EXPECT_EQ(LastIoError(io), IoNotOpen);
  EXPECT_EQ(f.Mode, FileMode::Writing);
}

// A write that fails stops nothing yet: the commit stops the program with
// its error, after it removed the temporary. The child may make files of
// 1000 bytes at most.
TEST_F(TextFileTest, AReplacementsWriteErrorStopsAtTheCommitAndKeepsTheOldFile) {
  Make("old.txt", "old text\r\n");
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    TextFile f;
    OpenReplacement(io, f, Path("old.txt"));
    PutText(f, std::string(TextBufferSize + 10, 'x'));
    Report(io.Pending == IoDiskFull ? "pending 101; " : "nothing pending; ");
    CommitReplacement(f);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out, "pending 101; ");
  EXPECT_EQ(r.Err.rfind("Runtime error 101 at ", 0), 0u) << r.Err;
  EXPECT_EQ(FolderNames(Dir), std::set<std::string>{"old.txt"});
  EXPECT_EQ(Contents("old.txt"), "old text\r\n");
}

// What a replacement must not change: a symbolic link stays a link and its
// target gets the text; a file keeps its owner, group and permissions and,
// where a new file could not be the same file (other hard links, an owner a
// new file cannot be given, a folder the user may not write), its inode: it
// is written in place.

// The owner the cases give the old files, where the test may (as root).
constexpr uid_t OtherUser = 1234;
constexpr gid_t OtherGroup = 5678;
constexpr uid_t Nobody = 65534;

// What a case lays out in the test's folder, as root.
struct Layout {
  std::string Dir;
  std::string Path(const std::string& name) const { return Dir + "/" + name; }
  void Own(const std::string& name, uid_t uid, gid_t gid) const {
    if (geteuid() == 0) {
      EXPECT_EQ(lchown(Path(name).c_str(), uid, gid), 0) << name;
    }
  }
  void Folder(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0) const {
    std::filesystem::create_directory(Path(name));
    chmod(Path(name).c_str(), mode);
    Own(name, uid, gid);
  }
  void File(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0) const {
    WriteBytes(Path(name), "old\r\n");
    chmod(Path(name).c_str(), mode);
    Own(name, uid, gid);
  }
  void Link(const std::string& to, const std::string& name) const { std::filesystem::create_symlink(to, Path(name)); }
};

// Every name in a folder and the folders below it, relative to it.
std::set<std::string> NamesBelow(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.insert(e.path().lexically_relative(dir).string());
  return names;
}

struct KeepCase {
  const char* Name;
  bool Unprivileged;  // replaced by user 65534 (as root nothing is refused)
  std::function<void(const Layout&)> Setup;
  std::string Named;           // the name replaced
  std::string Target;          // the file that must get the text
  bool InPlace;                // the target keeps its inode
  const char* Also = nullptr;  // another name that must show the text
};

const KeepCase KeepCases[] = {
    {"a plain file is replaced whole", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/leaftrim.dat", 0640, OtherUser, OtherGroup);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", false},
    {"a file of the user is replaced whole", true,
     [](const Layout& l) {
       l.Folder("s", 0700, Nobody, Nobody);
       l.File("s/leaftrim.dat", 0604, Nobody, Nobody);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", false},
    {"a folder the user may not write gets the file written in place", true,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/leaftrim.dat", 0666);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", true},
    {"a file of another user that the user may write is written in place", true,
     [](const Layout& l) {
       l.Folder("s", 0777);
       l.File("s/leaftrim.dat", 0666, OtherUser, OtherGroup);
     },
     "s/leaftrim.dat", "s/leaftrim.dat", true},
    {"a symbolic link stays and its target is replaced in its own folder", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.Folder("t", 0755);
       l.File("t/real.dat", 0604, OtherUser, OtherGroup);
       l.Link("../t/real.dat", "s/leaftrim.dat");
     },
     "s/leaftrim.dat", "t/real.dat", false},
    {"a chain of links, relative and absolute, leads to the file replaced", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.Folder("t", 0755);
       l.File("t/real.dat", 0600);
       l.Link(l.Path("t/real.dat"), "s/next.dat");
       l.Link("next.dat", "s/leaftrim.dat");
     },
     "s/leaftrim.dat", "t/real.dat", false},
    {"a link that leads nowhere gets the file it names created", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.Folder("t", 0755);
       l.Link("../t/new.dat", "s/leaftrim.dat");
     },
     "s/leaftrim.dat", "t/new.dat", false},
    {"a name of 255 bytes, the longest, is replaced whole", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/" + std::string(255, 'n'), 0640, OtherUser, OtherGroup);
     },
     "s/" + std::string(255, 'n'), "s/" + std::string(255, 'n'), false},
    {"a file of two names is written in place and both show the text", false,
     [](const Layout& l) {
       l.Folder("s", 0755);
       l.File("s/leaftrim.dat", 0640, OtherUser, OtherGroup);
       std::filesystem::create_hard_link(l.Path("s/leaftrim.dat"), l.Path("s/other.dat"));
     },
     "s/leaftrim.dat", "s/leaftrim.dat", true, "s/other.dat"},
};

struct ReplacementKeeps : TextFileTest, testing::WithParamInterface<KeepCase> {};

TEST_P(ReplacementKeeps, WhatTheFileIs) {
  const KeepCase& c = GetParam();
  if (c.Unprivileged && geteuid() != 0) GTEST_SKIP() << "needs root to set up files of other users";
  c.Setup(Layout{Dir});
  const std::string named = Path(c.Named), target = Path(c.Target);
  struct stat link, before;
  ASSERT_EQ(lstat(named.c_str(), &link), 0);
  const bool existed = stat(target.c_str(), &before) == 0;
  std::set<std::string> names = NamesBelow(Dir);
  names.insert(c.Target);
  const std::string text = "new settings\r\n" + std::string(100, 'n');

  const auto body = [&] {
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, named);
    PutText(f, text);
    CommitReplacement(f);
    Report("saved");
  };
  const ChildResult r = c.Unprivileged ? RunUnprivileged(body) : RunInChild(body);
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as user 65534 here";
  ASSERT_EQ(r.Code, ChildReturned) << r.Out;
  EXPECT_EQ(r.Out, "saved");

  EXPECT_EQ(Contents(c.Target), text);
  if (c.Also) {
    EXPECT_EQ(Contents(c.Also), text);
  }
  struct stat linkAfter, after;
  ASSERT_EQ(lstat(named.c_str(), &linkAfter), 0);
  EXPECT_EQ(linkAfter.st_mode & S_IFMT, link.st_mode & S_IFMT) << "the name changed its kind";
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  if (existed) {
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(after.st_ino == before.st_ino, c.InPlace) << (c.InPlace ? "replaced" : "written in place");
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(after.st_mode & 07777, 0666u & ~mask);
  }
  EXPECT_EQ(NamesBelow(Dir), names) << "something was left beside the files";
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacementKeeps, testing::ValuesIn(KeepCases), ByName());

// A replacement that cannot be written whole stops the program with 101.
// Replaced whole, the old text stays and nothing is left beside it; written
// in place, the file keeps what was written before the failure. The child
// may make files of 1000 bytes at most.
struct FailCase {
  const char* Name;
  std::function<void(const Layout&)> Setup;
  const char* Named;
  const char* Target;
  bool InPlace;
};

const FailCase FailCases[] = {
    {"a symbolic link's target keeps its old text",
     [](const Layout& l) {
       l.Folder("t", 0755);
       l.File("t/real.dat", 0644);
       l.Link("t/real.dat", "leaftrim.dat");
     },
     "leaftrim.dat", "t/real.dat", false},
    {"a file of two names is left cut",
     [](const Layout& l) {
       l.File("leaftrim.dat", 0644);
       std::filesystem::create_hard_link(l.Path("leaftrim.dat"), l.Path("other.dat"));
     },
     "leaftrim.dat", "leaftrim.dat", true},
};

struct FailedReplacement : TextFileTest, testing::WithParamInterface<FailCase> {};

TEST_P(FailedReplacement, StopsWith101) {
  const FailCase& c = GetParam();
  c.Setup(Layout{Dir});
  struct stat before;
  ASSERT_EQ(lstat(Path(c.Named).c_str(), &before), 0);
  const std::set<std::string> names = NamesBelow(Dir);
  const std::string text(TextBufferSize + 10, 'x');
  const ChildResult r = RunInChild([&] {
    signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing the process
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, Path(c.Named));
    PutText(f, text);
    CommitReplacement(f);
  });
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Err.rfind("Runtime error 101 at ", 0), 0u) << r.Err;
  EXPECT_EQ(Contents(c.Target), c.InPlace ? text.substr(0, 1000) : "old\r\n");
  EXPECT_EQ(NamesBelow(Dir), names);
  struct stat after;
  ASSERT_EQ(lstat(Path(c.Named).c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReplacement, testing::ValuesIn(FailCases), ByName());

// What the full file system holds when the stop comes, reported by the
// terminal clean-up, which the stop runs before its message: the small file
// system goes away with the child.
std::string SmallFolder;
void ReportSmallFolder() {
  for (const std::string& name : FolderNames(SmallFolder)) Report(name + " ");
  Report("[" + ReadBytes(SmallFolder + "/leaftrim.dat") + "] ");
}

TEST_F(TextFileTest, AReplacementOnAFullFileSystemKeepsTheOldFile) {
  std::filesystem::create_directory(Path("small"));
  SmallFolder = Path("small");
  const ChildResult r = RunOnSmallFileSystem(SmallFolder, "size=64k", [&] {
    WriteBytes(SmallFolder + "/leaftrim.dat", "old\r\n");
    const int fill = open((SmallFolder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string block(4096, 'f');
    while (write(fill, block.data(), block.size()) > 0) {
    }
    close(fill);
    SetTerminalRestore(ReportSmallFolder);
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, SmallFolder + "/leaftrim.dat");
    PutText(f, "new settings");
    CommitReplacement(f);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot mount a small file system here";
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, IoDiskFull);
  EXPECT_EQ(r.Out, "filler leaftrim.dat [old\r\n] ");
  EXPECT_EQ(r.Err.rfind("Runtime error 101 at ", 0), 0u) << r.Err;
}

// --- A replacement that is not whole, however the process ends -------------

// Hides /proc in a mount namespace of the child's own, where a file with no
// name could not be given one: the text then goes to a file with a name of
// the program's own. False where that cannot be set up.
bool WithoutProc() {
  return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0;
}

struct EndCase {
  const char* Name;
  bool NoProc;  // the file aside has a name of its own
  std::function<void()> End;
};

const EndCase EndCases[] = {
    {"killed, with no name", false, [] { kill(getpid(), SIGKILL); }},
    {"a stop signal's stop, with no name", false, [] { StopProgram(128 + SIGTERM); }},
    {"a run-time error elsewhere, with no name", false, [] { RunTimeError(IoDiskRead); }},
    {"a stop signal's stop, with a name of its own", true, [] { StopProgram(128 + SIGTERM); }},
    {"a run-time error elsewhere, with a name of its own", true, [] { RunTimeError(IoDiskRead); }},
};

struct ReplacementEnd : TextFileTest, testing::WithParamInterface<EndCase> {};

// The folder holds what it held before, the old file its old text: nothing
// of the new text is left anywhere, whatever the name of the old file (here
// one of 255 bytes, the longest a name may be).
TEST_P(ReplacementEnd, LeavesTheFolderAsItWas) {
  const EndCase& c = GetParam();
  const std::string name(255, 'n');
  Make(name, "old text\r\n");
  Make(name.substr(0, 200), "a neighbour\r\n");
  const std::map<std::string, std::string> before = FolderFiles(Dir);
  const ChildResult r = RunInChild([&] {
    if (c.NoProc && !WithoutProc()) _exit(ChildCannotSetUp);
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, Path(name));
    PutText(f, std::string(TextBufferSize + 10, 'x'));  // some of it written aside already
    PutText(f, "held");
    Report(c.NoProc && FolderNames(Dir).size() == before.size() + 1 ? "named; " : "");
    c.End();
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot hide /proc here (needs root)";
  EXPECT_EQ(r.Out.rfind(c.NoProc ? "named; " : "", 0), 0u) << r.Out;
  EXPECT_EQ(FolderFiles(Dir), before);
}

INSTANTIATE_TEST_SUITE_P(Table, ReplacementEnd, testing::ValuesIn(EndCases), ByName());

// Written in place (a file of two names), the file is emptied only by the
// first write out: a stop before it leaves the old text.
TEST_F(TextFileTest, AReplacementInPlaceIsUntouchedUntilItsTextComes) {
  Make("two.txt", "old text\r\n");
  std::filesystem::create_hard_link(Path("two.txt"), Path("other.txt"));
  const ChildResult r = RunInChild([&] {
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, Path("two.txt"));
    PutText(f, "held, not written");
    Report(WayOf(f) == ReplacementWay::InPlace ? "in place" : "not in place");
    StopProgram(128 + SIGTERM);
  });
  EXPECT_EQ(r.Code, 128 + SIGTERM);
  EXPECT_EQ(r.Out, "in place");
  EXPECT_EQ(Contents("two.txt"), "old text\r\n");
  // The empty text empties it all the same.
  TextFile f;
  OpenReplacement(io, f, Path("two.txt"));
  CommitReplacement(f);
  EXPECT_EQ(Contents("other.txt"), "");
}

// Only new: what took the name while the text was written stays, and the
// commit says so (5, "File exists"); nothing is left beside it.
struct TakenCase {
  const char* Name;
  bool NoProc;
  std::function<void(const std::string&)> Take;
};

const TakenCase TakenCases[] = {
    {"a file, with no name", false, [](const std::string& p) { WriteBytes(p, "theirs"); }},
    {"a link that leads nowhere, with no name", false,
     [](const std::string& p) { std::filesystem::create_symlink("nowhere", p); }},
    {"a file, with a name of its own", true, [](const std::string& p) { WriteBytes(p, "theirs"); }},
};

struct TakenName : TextFileTest, testing::WithParamInterface<TakenCase> {};

TEST_P(TakenName, IsLeftAsItIs) {
  const TakenCase& c = GetParam();
  const std::string target = Path("new.pdf");
  const ChildResult r = RunInChild([&] {
    if (c.NoProc && !WithoutProc()) _exit(ChildCannotSetUp);
    IoState cio;
    cio.Checks = false;
    TextFile f;
    OpenReplacement(cio, f, target, ReplaceMode::OnlyNew);
    PutText(f, "mine");
    c.Take(target);
    CommitReplacement(f);
    const IoFault fault = TakeIoFault(cio);
    Report(std::to_string(fault.Code) + " " + std::to_string(fault.SysError == EEXIST));
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot hide /proc here (needs root)";
  EXPECT_EQ(r.Out, "5 1");
  EXPECT_EQ(FolderNames(Dir), std::set<std::string>{"new.pdf"});
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    EXPECT_EQ(std::filesystem::read_symlink(target), "nowhere");
  } else {
    EXPECT_EQ(Contents("new.pdf"), "theirs");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TakenName, testing::ValuesIn(TakenCases), ByName());

// What is no regular file is written through, never replaced or emptied:
// standard output (the empty name, here a pipe), the proc file system's
// names for it, a FIFO, a device.
TEST_F(TextFileTest, WhatIsNoRegularFileIsWrittenThrough) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/proc/self/fd/1", Path("to-stdout"));
  const ChildResult r = RunInChild([&] {
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    for (const std::string& name :
         {std::string(), std::string("/dev/stdout"), Path("to-stdout"), fifo, std::string("/dev/null")}) {
      IoState cio;
      TextFile f;
      OpenReplacement(cio, f, name);
      PutText(f, WayOf(f) == ReplacementWay::Through ? "[through]" : "[not through]");
      CommitReplacement(f);
    }
    char got[64] = "";
    const ssize_t n = read(reader, got, sizeof got);
    Report(" fifo " + std::string(got, static_cast<size_t>(n > 0 ? n : 0)));
  });
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "[through][through][through] fifo [through]");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("to-stdout")));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A descriptor's name leads to no path that could be replaced: here one of
// a file that has no name any more, whose link reads "... (deleted)".
TEST_F(TextFileTest, ADescriptorsNameIsWrittenThroughEvenToARegularFile) {
  const ChildResult r = RunInChild([&] {
    const int gone = open(Path("gone.txt").c_str(), O_RDWR | O_CREAT, 0644);
    unlink(Path("gone.txt").c_str());
    dup2(gone, 9);
    IoState cio;
    TextFile f;
    OpenReplacement(cio, f, "/proc/self/fd/9");
    PutText(f, "text");
    CommitReplacement(f);
    char got[16] = "";
    const ssize_t n = pread(gone, got, sizeof got, 0);
    Report(std::string(got, static_cast<size_t>(n > 0 ? n : 0)));
  });
  EXPECT_EQ(r.Code, ChildReturned);
  EXPECT_EQ(r.Out, "text");
  EXPECT_EQ(FolderNames(Dir), std::set<std::string>{});
}

}  // namespace
