// The text files' errors (files/textfile_errors.h): the error numbers of
// misuse and of the system, one pending error for all files, what its plain
// message names, and the I/O test after each operation.
#include "files/textfile_errors.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/textfile_fixture.h"
#include "files/textfile_reader.h"
#include "files/textfile_writer.h"
#include "process/program_stop.h"
#include "support/child_run.h"

namespace {

// Drives the text-file operations into failure and compares the error number, the file and system
// reason kept with it, or the exit code and message, with what is expected. Tests that hold an
// IoChecksOff let the operations return and then take the pending number with LastIoError, which
// also clears it. Where the checks stay on, a failing operation ends the program, so those tests
// run it in a child and judge the ChildResult, into which the child passes its findings through
// Report. An error left untaken in an IoState silences the operations that follow on it, so the
// order of operations and takes matters throughout.
TEST_F(TextFileTest, ModeErrors) {
  IoChecksOff guard(io);
  TextFile in, out, closed;
  BindFile(io, in, Make("in.txt", "line\n"));
  OpenRead(in);
  BindFile(io, out, Path("out.txt"));
  OpenCreate(out);
  // Bound to a file that exists but never opened, so its 103 comes from its mode and not from a
  // missing name.
  BindFile(io, closed, Path("in.txt"));

  struct Case {
    const char* Name;
    std::function<void()> Op;
    uint16_t Error;
  };
  // All rows share the three files and run in order: 103 for a file that is not open, 104 for
  // reading one open for output, 105 for writing one open for input. No row may change a file's
  // mode, or the rows after it would test something else.
  const std::vector<Case> cases = {
      {"close a closed file", [&] { CloseFile(closed); }, 103},
      {"read a closed file", [&] { ReadText(closed, 255); }, 103},
      {"end test of a closed file", [&] { AtEnd(closed); }, 103},
      {"write a closed file", [&] { PutText(closed, "x"); }, 103},
      {"read text from output", [&] { ReadText(out, 255); }, 104},
      {"read a number from output", [&] { ReadNumber(out); }, 104},
      {"read a character from output", [&] { ReadChar(out); }, 104},
      {"skip a line of output", [&] { SkipLine(out); }, 104},
      {"end test of output", [&] { AtEnd(out); }, 104},
      {"read a line of output",
       [&] {
         TextLine l;
         ReadLine(out, 255, l);
       },
       104},
      {"count the lines of output", [&] { SkipToEnd(out); }, 104},
      {"read a line of a closed file",
       [&] {
         TextLine l;
         ReadLine(closed, 255, l);
       },
       103},
      {"write a line to input", [&] { PutLine(in, "x"); }, 105},
      {"write text to input", [&] { PutText(in, "x"); }, 105},
      {"write a number to input", [&] { PutNumber(in, 1); }, 105},
      {"write a character to input", [&] { PutChar(in, 'x'); }, 105},
      {"end a line of input", [&] { EndLine(in); }, 105},
  };
  for (const Case& c : cases) {
    c.Op();
    // Taking the error here also clears it; otherwise the next row would be silenced and report
    // this row's number.
    EXPECT_EQ(LastIoError(io), c.Error) << c.Name;
  }
  CloseFile(in);
  CloseFile(out);
  // Zero after both closes shows that the refused operations left in and out open.
  EXPECT_EQ(LastIoError(io), 0);
  CloseFile(out);
  EXPECT_EQ(LastIoError(io), 103);
}

struct OpenCase {
  const char* Name;
  std::string Path;
  // The number expected from each way of opening the same path, 0 meaning success.
  uint16_t Read, Create, Append, Try;
};

TEST_F(TextFileTest, OpenErrorsFromTheSystem) {
  // Serves two rows: as an existing file, and as a path component that is not a folder.
  Make("plain.txt", "x");
  std::filesystem::create_directory(Path("sub"));
  const std::vector<OpenCase> cases = {
      {"missing file", Path("missing.txt"), 2, 0, 2, 2},
      {"missing folder", Path("nodir/file.txt"), 3, 3, 3, 3},
      {"missing folders", Path("no/such/dir/file.txt"), 3, 3, 3, 3},
      {"a file used as a folder", Path("plain.txt/file.txt"), 3, 3, 3, 3},
      {"a directory", Path("sub"), 5, 5, 5, 5},
      {"an existing file", Path("plain.txt"), 0, 0, 0, 0},
  };
  for (const OpenCase& c : cases) {
    IoChecksOff guard(io);
    TextFile f;
    BindFile(io, f, c.Path);
    OpenRead(f);
    EXPECT_EQ(LastIoError(io), c.Read) << c.Name;
    EXPECT_EQ(f.Mode, c.Read ? FileMode::Closed : FileMode::Reading) << c.Name;
    // For the existing file, f is still open for reading here, and opening it again for appending
    // is expected to give 0.
    OpenAppend(f);
    EXPECT_EQ(LastIoError(io), c.Append) << c.Name;
    EXPECT_EQ(TryOpen(c.Path), c.Try) << c.Name;
    EXPECT_EQ(LastIoError(io), 0) << c.Name;  // TryOpen leaves nothing pending
    // Create comes last because it makes missing.txt; any earlier and the 2 expected from the
    // other three ways could not occur.
    OpenCreate(f);
    EXPECT_EQ(LastIoError(io), c.Create) << c.Name;
    CloseFile(f);
    // Where the create failed, f is closed and CloseFile leaves 103. It is dropped here because io
    // outlives the loop pass and would carry it into the next row.
    LastIoError(io);
  }
  // TryOpen opens for writing, but creates nothing.
  EXPECT_FALSE(std::filesystem::exists(Path("missing.txt.try")));
  EXPECT_EQ(TryOpen(Path("missing.txt.try")), 2);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.txt.try")));
  EXPECT_EQ(TryOpen(""), 0);
}

// As root nothing below would be refused, so it runs as an unprivileged user.
TEST_F(TextFileTest, PermissionsGiveAccessDenied) {
  const std::string readOnly = Make("ro.txt", "kept\n", 0444);
  const std::string writeOnly = Make("wo.txt", "kept\n", 0200);
  std::filesystem::create_directory(Path("locked"));
  // Mode 0555 lets the user enter and list the folder but not make a file in it.
  chmod(Path("locked").c_str(), 0555);
  const std::string inLocked = Path("locked/new.txt");
  const ChildResult r = RunUnprivileged([&] {
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    std::string got;
    // Gathers the numbers in call order into one string, so a single comparison in the parent
    // covers them all.
    auto note = [&](uint16_t e) { got += std::to_string(e) + " "; };
    note(TryOpen(readOnly));
    note(TryOpen(writeOnly));
    BindFile(cio, f, readOnly);
    OpenRead(f);
    note(LastIoError(cio));
    OpenCreate(f);
    note(LastIoError(cio));
    OpenAppend(f);
    note(LastIoError(cio));
    BindFile(cio, f, writeOnly);
    OpenRead(f);
    note(LastIoError(cio));
    BindFile(cio, f, inLocked);
    OpenCreate(f);
    note(LastIoError(cio));
    Report(got);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot run as user 65534 here";
  ASSERT_TRUE(r.Exited);
  // In order: TryOpen of the read-only and of the write-only file, 5 each, so it needs both
  // rights; then reading ro.txt 0, creating it 5, appending to it 5, reading wo.txt 5, and
  // creating in the locked folder 5.
  EXPECT_EQ(r.Out, "5 5 0 5 5 5 5 ");
  // The refused create must not have emptied the file.
  EXPECT_EQ(Contents("ro.txt"), "kept\n");
}

TEST_F(TextFileTest, TooManyOpenFilesGives4) {
  const std::string p = Make("in.txt", "x");
  const ChildResult r = RunInChild([&] {
    // Allow no descriptor beyond those already open.
    const int next = dup(0);
    // dup returns the lowest free descriptor, and closing it frees that number again. With 0 to 2
    // open it gives 3, and a limit of 3 allows only 0 to 2, so the next open has no number left.
    close(next);
    const rlimit lim{static_cast<rlim_t>(next), static_cast<rlim_t>(next)};
    // Leaves with a code of its own, so the parent skips the test instead of counting it as
    // failed.
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0) _exit(ChildCannotSetUp);
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    BindFile(cio, f, p);
    OpenRead(f);
    Report(std::to_string(LastIoError(cio)) + " " + std::to_string(TryOpen(p)));
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot lower the descriptor limit";
  EXPECT_EQ(r.Out, "4 4");
}

// One error is pending for all files; until it is taken, reads give their
// empty results, writes and opens do nothing, and later errors are not kept.
TEST_F(TextFileTest, APendingErrorStopsAllFiles) {
  IoChecksOff guard(io);
  TextFile bad, in, out, other;
  BindFile(io, bad, Make("bad.txt", "x1\n"));
  BindFile(io, in, Make("in.txt", "first\r\n7\r\n"));
  BindFile(io, out, Path("out.txt"));
  BindFile(io, other, Path("other.txt"));
  OpenRead(bad);
  OpenRead(in);
  OpenCreate(out);
  PutText(out, "before");
  // The part below needs a clean start: an error from the setup would be kept in place of the 106.
  ASSERT_EQ(LastIoError(io), 0);

  // The text begins with x, so no number can be read. The error stays untaken until all the calls
  // below have run.
  ReadNumber(bad);  // 106
  EXPECT_EQ(ReadText(in, 255), "");
  SkipLine(in);
  // 26 is the end-of-text character, the empty result for a character.
  EXPECT_EQ(ReadChar(in), 26);
  EXPECT_EQ(ReadNumber(in), 0);
  // The empty result here is false even though nothing can be read, so a loop that runs until
  // AtEnd does not finish by itself while an error is pending.
  EXPECT_FALSE(AtEnd(in));
  TextLine line;
  EXPECT_FALSE(ReadLine(in, 255, line));
  EXPECT_EQ(SkipToEnd(in), 0u);
  PutLine(out, "while");
  PutText(out, "while");
  PutNumber(out, 5);
  PutChar(out, 'c');
  EndLine(out);
  OpenCreate(other);
  // Only the opens and writes are held back; this call still closes the file, which is why the
  // second one would be an error of its own.
  CloseFile(bad);
  CloseFile(bad);  // would be 103
  EXPECT_EQ(LastIoError(io), 106);
  // The first take emptied the single slot, and neither the 103 nor anything else was queued
  // behind the 106.
  EXPECT_EQ(LastIoError(io), 0);

  // Nothing moved or was written meanwhile.
  EXPECT_FALSE(std::filesystem::exists(Path("other.txt")));
  // The first line is still whole, so the ReadText and SkipLine calls made while the error was
  // pending did not move the input.
  EXPECT_EQ(ReadText(in, 255), "first");
  SkipLine(in);
  EXPECT_EQ(ReadNumber(in), 7);
  PutText(out, "after");
  CloseFile(out);
  CloseFile(in);
  EXPECT_EQ(LastIoError(io), 0);
  // The two texts meet directly: the writes in between left no bytes, not even a line end.
  EXPECT_EQ(Contents("out.txt"), "beforeafter");
}

// Closing while an error is pending still writes out what came before it.
TEST_F(TextFileTest, CloseWhilePendingKeepsEarlierText) {
  IoChecksOff guard(io);
  TextFile out, closed;
  BindFile(io, out, Path("out.txt"));
  BindFile(io, closed, Path("none.txt"));
  OpenCreate(out);
  PutText(out, "kept");
  CloseFile(closed);  // 103
  // Runs with 103 already pending, yet must write out the buffered text and close the file.
  CloseFile(out);
  EXPECT_EQ(LastIoError(io), 103);
  EXPECT_EQ(out.Mode, FileMode::Closed);
  EXPECT_EQ(Contents("out.txt"), "kept");
}

TEST_F(TextFileTest, DiskFullGives101) {
  IoChecksOff guard(io);
  TextFile f;
  // This device can be opened for writing, but each write to it fails for lack of space.
  BindFile(io, f, "/dev/full");
  OpenCreate(f);
  ASSERT_EQ(LastIoError(io), 0);
  PutText(f, "no room");
  CloseFile(f);
  // Taken only after the close, because a short text may stay in the buffer and meet the device no
  // earlier than that.
  EXPECT_EQ(LastIoError(io), 101);
  EXPECT_EQ(f.Mode, FileMode::Closed);
}

TEST_F(TextFileTest, DevFullAsOutputStopsWith101) {
  const ChildResult r = RunInChild([] {
    IoState cio;
    TextFile f;
    BindFile(cio, f, "/dev/full");
    OpenCreate(f);
    PutText(f, "lost");
    CloseFile(f);
    // Reached only if no operation stopped the program, so the empty r.Out below proves the stop.
    Report("not stopped");
  });
  EXPECT_EQ(r.Code, 101);
  // rfind from position 0 is a prefix test; the address after the prefix depends on the source
  // line and is not compared.
  EXPECT_EQ(r.Err.rfind("Runtime error 101 at ", 0), 0u) << r.Err;
  EXPECT_EQ(r.Out, "");
}

// The small file system goes away with the child, so what the output kept is
// copied out by the terminal clean-up, which the stop runs after writing out
// the open files.
std::string SmallOut, SmallCopy;
// Takes no arguments, so its paths come from the two globals. The error_code form keeps a failed
// copy from throwing during the stop; the parent then notices the missing copy by its size.
void CopySmallOut() {
  std::error_code e;
  std::filesystem::copy_file(SmallOut, SmallCopy, e);
}

TEST_F(TextFileTest, FullFileSystemKeepsWhatFitAndStopsWith101) {
  std::filesystem::create_directory(Path("small"));
  // Both names are set before the child starts, so that the child has them too.
  SmallOut = Path("small/out.txt");
  SmallCopy = Path("copy.txt");
  std::string text;
  // Line i holds i % 90 letters, starting at a letter that moves with i, so lost or shifted bytes
  // show in the comparison. The 200 KB total is over three times what the file system holds.
  for (size_t i = 0; text.size() < 200 * 1024; ++i) text += Pattern(i % 90, i) + "\r\n";
  const ChildResult r = RunOnSmallFileSystem(Path("small"), "size=64k", [&] {
    IoState cio;
    TextFile f;
    BindFile(cio, f, SmallOut);
    OpenCreate(f);
    // Must be in place before the writes, since one of them is expected to end the program.
    SetTerminalRestore(CopySmallOut);
    for (size_t at = 0; at < text.size(); at += 100) PutText(f, text.substr(at, 100));
    CloseFile(f);
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot mount a small file system here";
  ASSERT_TRUE(r.Exited);
  EXPECT_EQ(r.Code, 101);
  EXPECT_EQ(r.Err.rfind("Runtime error 101 at ", 0), 0u) << r.Err;
  const std::string kept = Contents("copy.txt");
  // The exact amount that fits is left open; half the size is enough to show that the output was
  // not thrown away.
  EXPECT_GT(kept.size(), 32u * 1024);
  // What was kept must be an unbroken beginning of the text, with no gap and nothing repeated.
  EXPECT_EQ(kept, text.substr(0, kept.size()));
}

TEST_F(TextFileTest, ReadOnlyFileSystemGives5) {
  std::filesystem::create_directory(Path("ro"));
  const std::string name = Path("ro/new.txt");
  // The helper looks for ro at the start of the options to mount read-only, so it has to come
  // first.
  const ChildResult r = RunOnSmallFileSystem(Path("ro"), "ro,size=64k", [&] {
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    BindFile(cio, f, name);
    OpenCreate(f);
    Report(std::to_string(LastIoError(cio)));
  });
  if (r.Exited && r.Code == ChildCannotSetUp) GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(r.Out, "5");
}

// --- What a plain message of the error names -----------------------------------------

struct FaultCase {
  const char* Name;
  std::function<void(IoState&, TextFile&, const std::string& dir)> Op;
  uint16_t Code;
  std::string File;  // "DIR" stands for the test's folder
  // The errno behind the failure, or 0 where no system call failed, as with a bad number or a
  // wrong mode.
  int SysError;
};

TEST_F(TextFileTest, APendingErrorKeepsItsFileAndTheSystemsReason) {
  Make("n", "abc\n");
  const FaultCase cases[] = {
      {"open a missing file",
       [](IoState& cio, TextFile& f, const std::string& d) {
         BindFile(cio, f, d + "/none");
         OpenRead(f);
       },
       IoFileNotFound, "DIR/none", ENOENT},
      {"read a folder",
       [](IoState& cio, TextFile& f, const std::string& d) {
         BindFile(cio, f, d);
         OpenRead(f);
       },
       IoAccessDenied, "DIR", EISDIR},
      {"write a full disk",
       [](IoState& cio, TextFile& f, const std::string&) {
         BindFile(cio, f, "/dev/full");
         OpenCreate(f);
         PutText(f, "x");
         CloseFile(f);
       },
       IoDiskFull, "/dev/full", ENOSPC},
      {"bad number",
       [](IoState& cio, TextFile& f, const std::string& d) {
         BindFile(cio, f, d + "/n");
         OpenRead(f);
         ReadNumber(f);
       },
       IoBadNumber, "DIR/n", 0},
      {"read standard output",
       [](IoState& cio, TextFile& f, const std::string&) {
         BindFile(cio, f, "");
         OpenCreate(f);
         ReadText(f, 9);
       },
       IoNotOpenForInput, "standard output", 0},
  };
  for (const FaultCase& c : cases) {
    // A fresh state for each case, so nothing kept from the case before can pass for this one's
    // fault.
    IoState cio;
    IoChecksOff guard(cio);
    TextFile f;
    c.Op(cio, f, Dir);
    // Only a leading DIR is replaced: DIR/n becomes the folder plus /n, while /dev/full stays as
    // it is.
    const std::string file = c.File.rfind("DIR", 0) == 0 ? Dir + c.File.substr(3) : c.File;
    const IoFault fault = TakeIoFault(cio);
    EXPECT_EQ(fault.Code, c.Code) << c.Name;
    EXPECT_EQ(fault.File, file) << c.Name;
    EXPECT_EQ(fault.SysError, c.SysError) << c.Name;
    // Taking the fault must clear the number, the file and the system reason together, or a later
    // error could be shown with an old name.
    EXPECT_EQ(cio.Pending, 0) << c.Name;
    EXPECT_EQ(cio.PendingFile, "") << c.Name;
    EXPECT_EQ(cio.PendingSysError, 0) << c.Name;
  }
}

// --- The I/O test ----------------------------------------------------------------

struct StopCase {
  const char* Name;
  uint16_t Code;
  // Filled by __LINE__, so each row must stay on one source line together with its failing call;
  // wrapping a row would break the match.
  int Line;  // of the failing call
  // A plain function pointer, so the rows capture nothing and get the file and the folder as
  // arguments.
  void (*Op)(TextFile& f, const std::string& dir);
};

// Each failing call stops the program at once, naming its own line.
// clang-format off
const StopCase StopCases[] = {
    {"open a missing file", 2, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/none"); OpenRead(f); }},
    {"create in a missing folder", 3, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/no/x"); OpenCreate(f); }},
    {"create a directory", 5, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d); OpenCreate(f); }},
    {"close a closed file", 103, __LINE__, [](TextFile& f, const std::string&) { CloseFile(f); }},
    {"read output", 104, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/o"); OpenCreate(f); ReadText(f, 9); }},
    {"write input", 105, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/n"); OpenRead(f); PutText(f, "x"); }},
    {"read a line of output", 104, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/o"); OpenCreate(f); TextLine l; ReadLine(f, 9, l); }},
    {"count the lines of output", 104, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/o"); OpenCreate(f); SkipToEnd(f); }},
    {"write a line to input", 105, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/n"); OpenRead(f); PutLine(f, "x"); }},
    {"bad number", 106, __LINE__, [](TextFile& f, const std::string& d) { BindFile(*f.Io, f, d + "/n"); OpenRead(f); ReadNumber(f); }},
    {"full disk", 101, __LINE__, [](TextFile& f, const std::string&) { BindFile(*f.Io, f, "/dev/full"); OpenCreate(f); PutText(f, "x"); CloseFile(f); }},
};
// clang-format on

TEST_F(TextFileTest, EachOperationRunsTheIoTest) {
  // Needed by the rows that open n: it must exist for them to get past OpenRead, and its letters
  // give the bad number.
  Make("n", "abc\n");
  for (const StopCase& c : StopCases) {
    const ChildResult r = RunInChild([&] {
      IoState cio;
      TextFile f;
      // Set by hand because the rows pass *f.Io to BindFile, and the row that closes a closed file
      // never binds f at all.
      f.Io = &cio;
      c.Op(f, Dir);
    });
    char expected[64];
    // The code has three decimal digits, the address two hexadecimal numbers of at least four:
    // code 2 prints as 002 and a Line of 300 as 012C. The rows and this call must share a source
    // file for __FILE__ to match.
    std::snprintf(expected, sizeof expected, "Runtime error %03u at %04X:%04X.\r\n", static_cast<unsigned>(c.Code),
                  static_cast<unsigned>(SourceFileCode(__FILE__)), static_cast<unsigned>(c.Line));
    ASSERT_TRUE(r.Exited) << c.Name;
    EXPECT_EQ(r.Code, c.Code) << c.Name;
    EXPECT_EQ(r.Err, expected) << c.Name;
    EXPECT_EQ(r.Out, "") << c.Name;
  }
}

TEST_F(TextFileTest, ChecksOffLeaveTheErrorForTheNextTest) {
  const ChildResult r = RunInChild([&] {
    IoState cio;
    TextFile f;
    BindFile(cio, f, Dir + "/none");
    {
      // The guard ends with the inner block, so the checks are on again while the 2 is still
      // pending.
      IoChecksOff guard(cio);
      OpenRead(f);
    }
    // Reads the field directly, because LastIoError would clear the error that the next operation
    // has to find.
    Report(std::to_string(cio.Pending) + ";");
    OpenCreate(f);  // does nothing while 2 is pending, then stops with it
    Report("not stopped");
  });
  EXPECT_EQ(r.Code, 2);
  EXPECT_EQ(r.Out.substr(0, 2), "2;");
  EXPECT_EQ(r.Out.find("not stopped"), std::string::npos);
  // The create that met the pending error must not have made the file before stopping.
  EXPECT_FALSE(std::filesystem::exists(Dir + "/none"));
}

}  // namespace
