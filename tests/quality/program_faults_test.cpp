// The whole program in a tmux pane when things go wrong: run-time errors
// during a job or a load, signals during the form and during a job, and a
// suspend in the middle of the form. Each way out must leave the terminal as
// the shell had it and keep what was written before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "quality/pane_checks.h"
#include "support/case_name.h"
#include "support/settings_fixture.h"

namespace {

std::string ErrorLine(int code) {
  char text[32];
  std::snprintf(text, sizeof text, "Runtime error %03d at ", code);
  return text;
}

// --- Run-time errors ---------------------------------------------------------------

struct StopCase {
  const char* Name;
  const char* Output;  // typed into the form
  bool Asked;          // the output exists: the overwrite question comes (OVERWRITE)
  int Code;
};

class JobStop : public testing::TestWithParam<StopCase> {};

TEST_P(JobStop, GivesTheRunTimeErrorOnARestoredTerminal) {
  SKIP_WITHOUT_TMUX();
  const StopCase& c = GetParam();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(3000));
  std::filesystem::create_directory("DIR");
  const auto before = FolderFiles();
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", c.Output);
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  if (c.Asked) {
    ASSERT_TRUE(p.T.WaitForText("already exists!")) << p.T.Screen();
    p.Type(Answer::Overwrite);
  }
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, c.Code);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_NE(p.T.Screen(true).find(ErrorLine(c.Code)), std::string::npos) << p.T.Screen(true);
  EXPECT_EQ(FolderFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Outputs, JobStop, testing::Values(StopCase{"disk full", "/dev/full", true, 101}), ByName());

// An output that does not open at the job's start is the user's to mend:
// the notice gives the name and the reason, the session goes on, and the
// program ends as usual.
TEST(JobStart, AnOutputThatDoesNotOpenGetsTheReasonAndTheSessionGoesOn) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(30));
  std::filesystem::create_directory("DIR");
  const auto before = FolderFiles();
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", "DIR");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  EXPECT_TRUE(p.T.WaitForText("DIR: IS A DIRECTORY")) << p.T.Screen();
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_EQ(FolderFiles(), before);
}

// A file system that fills up in the middle of the pages: the output keeps
// every byte that fitted. The program runs in a mount namespace of its own
// with a 64 KB tmpfs as its folder; the shell around it copies the output
// out before the namespace goes.
TEST(FullFileSystem, StopsWith101AndTheOutputKeepsWhatFitted) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string text = NumberedLines(5000);
  WriteBytes("IN.TXT", text);
  std::filesystem::create_directory("SMALL");
  const std::string script =
      "mount -t tmpfs -o size=64k tmpfs SMALL && touch MOUNTED && cd SMALL && \"$0\"; s=$?; "
      "cp OUT.TXT ../KEPT.TXT; exit $s";
  ASSERT_TRUE(p.T.Start("unshare -rm sh -c " + Tmux::Quote(script) + " " + Tmux::Quote(LeaftrimProgram)));
  if (!Tmux::WaitFor([] { return std::filesystem::exists("MOUNTED"); }, 2000))
    GTEST_SKIP() << "cannot mount a small file system here: " << p.T.Screen();
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("../IN.TXT", "OUT.TXT");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 101);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_NE(p.T.Screen(true).find(ErrorLine(101)), std::string::npos) << p.T.Screen(true);
  const std::string full = PagesOf(text), kept = ReadBytes("KEPT.TXT");
  ASSERT_GT(full.size(), 100000u);
  EXPECT_GE(kept.size(), 60000u);  // the file system's 64 KB, give or take its own needs
  EXPECT_LT(kept.size(), full.size());
  EXPECT_TRUE(kept == full.substr(0, kept.size())) << "the output is not the start of the pages";
}

// A number line that is no number stops the load with error 106.
TEST(BadSettingsFile, StopsTheLoadWith106OnARestoredTerminal) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string settings = Join(DefaultFileWith({{InputLine, "IN.TXT"}, {HeaderRowsLine, "3x"}}));
  WriteBytes("leaftrim.dat", settings);
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.T.WaitForText("Load old data?")) << p.T.Screen();
  p.Type(Answer::Yes);
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 106);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_NE(p.T.Screen(true).find(ErrorLine(106)), std::string::npos) << p.T.Screen(true);
  EXPECT_EQ(ReadBytes("leaftrim.dat"), settings);
}

// Names as long as the form's fields, with spaces in them: they reach the
// file system whole, and a character past the field's end is refused.
TEST(FileNames, OfTwentyCharactersWithSpacesWork) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string in = "in put file name.txt", out = "pages of the job.txt";
  ASSERT_EQ(in.size(), 20u);
  ASSERT_EQ(out.size(), 20u);
  const std::string text = NumberedLines(60);
  WriteBytes(in, text);
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames(in + "X", out + "Y");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(FolderFiles().size(), 2u);
  EXPECT_TRUE(ReadBytes(out) == PagesOf(text));
}

// --- Signals ------------------------------------------------------------------------

struct SignalCase {
  const char* Name;
  int Signal;       // sent with kill(), or 0
  const char* Key;  // typed instead: the terminal sends the signal
  int Status;
};

const SignalCase SignalCases[] = {
    {"ctrl c", 0, "C-c", 128 + SIGINT},
    {"sigterm", SIGTERM, nullptr, 128 + SIGTERM},
    {"sighup", SIGHUP, nullptr, 128 + SIGHUP},
};

void Send(ProgramPane& p, const SignalCase& c) {
  if (c.Signal)
    ASSERT_EQ(::kill(p.T.Pid(), c.Signal), 0);
  else
    p.T.Keys({c.Key});
}

class SignalDuringTheForm : public testing::TestWithParam<SignalCase> {};

// After one job, back on the form with a name half typed: the signal ends
// the program, the first job's pages stay as they were and nothing else is
// left in the folder.
TEST_P(SignalDuringTheForm, EndsWith128PlusTheSignalAndKeepsTheEarlierPages) {
  SKIP_WITHOUT_TMUX();
  const SignalCase& c = GetParam();
  ProgramPane p;
  const std::string text = NumberedLines(120);
  WriteBytes("IN.TXT", text);
  ASSERT_TRUE(p.Start());
  ASSERT_TRUE(p.RunJob("IN.TXT", "OUT.TXT")) << p.T.Screen();
  p.Type(Answer::BackToForm);
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Keys({"End"});
  p.T.Literal("2");
  ASSERT_TRUE(p.T.WaitForText("IN.TXT2")) << p.T.Screen();
  Send(p, c);
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, c.Status);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  const auto files = FolderFiles();
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(ReadBytes("IN.TXT"), text);
  EXPECT_TRUE(ReadBytes("OUT.TXT") == PagesOf(text));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheForm, testing::ValuesIn(SignalCases), ByName());

class SignalDuringAJob : public testing::TestWithParam<SignalCase> {};

// The pages go into a FIFO that the test reads slowly, so the job is surely
// under way (its bar on the screen) when the signal comes. The program
// stops after the line it is writing, and what it had written, held back
// text included, reaches the reader: a start of the pages that ends with a
// whole line.
TEST_P(SignalDuringAJob, EndsWith128PlusTheSignalAndWritesOutWhatItHeld) {
  SKIP_WITHOUT_TMUX();
  const SignalCase& c = GetParam();
  ProgramPane p;
  const std::string text = NumberedLines(30000);
  std::unique_ptr<FifoReader> fifo;
  ASSERT_TRUE(StartJobIntoFifo(p, text, fifo));
  FifoReader& pages = *fifo;
  ASSERT_TRUE(pages.ReadSlowlyUntil([&] { return p.T.Screen().find("\u2588") != std::string::npos; })) << p.T.Screen();
  ASSERT_NE(p.T.Screen().find("We be jammin..."), std::string::npos) << p.T.Screen();
  const size_t before = pages.Got.size();

  Send(p, c);
  ASSERT_TRUE(pages.ReadToEnd(10000));
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, c.Status);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  const std::string full = PagesOf(text), &got = pages.Got;
  EXPECT_GT(got.size(), before);
  EXPECT_LT(got.size(), full.size());
  EXPECT_TRUE(got == full.substr(0, got.size())) << "the output is not the start of the pages";
  EXPECT_EQ(got.substr(got.size() - 2), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringAJob, testing::ValuesIn(SignalCases), ByName());

class SignalWhileStuck : public testing::TestWithParam<SignalCase> {};

// Nobody reads the FIFO the pages go to: once the pipe is full the program
// waits for its write to go on, which a stop signal does not cut short (the
// pages are to end on a whole line). A stop signal still ends it by the
// stop's alarm (the program with a short one), terminal restored, and the
// pipe keeps the pages written so far.
TEST_P(SignalWhileStuck, WritingToAFifoNobodyReads) {
  SKIP_WITHOUT_TMUX();
  const SignalCase& c = GetParam();
  ProgramPane p;
  const std::string text = NumberedLines(30000);
  std::unique_ptr<FifoReader> fifo;
  ASSERT_TRUE(StartJobIntoFifo(p, text, fifo, Tmux::Quote(LeaftrimQuickStop)));
  FifoReader& pages = *fifo;
  ASSERT_TRUE(WaitUntilFull(pages));

  Send(p, c);
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status, 10000)) << p.T.Screen();
  EXPECT_EQ(status, c.Status);
  EXPECT_EQ(Modes(p.T), "0 0 0");
  ASSERT_TRUE(pages.ReadToEnd(5000));
  const std::string full = PagesOf(text);
  EXPECT_GE(pages.Got.size(), static_cast<size_t>(pages.Size));
  EXPECT_LT(pages.Got.size(), full.size());
  EXPECT_TRUE(pages.Got == full.substr(0, pages.Got.size())) << "the output is not the start of the pages";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileStuck, testing::ValuesIn(SignalCases), ByName());

// The opens and closes of one file that have ended so far, as words
// ("open close "); an open that still waits is not among them.
struct OpensAndCloses {
  int Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  std::string Seen;

  explicit OpensAndCloses(const char* path) {
    if (Fd >= 0 && ::inotify_add_watch(Fd, path, IN_OPEN | IN_CLOSE) < 0) {
      ::close(Fd);
      Fd = -1;
    }
  }
  ~OpensAndCloses() {
    if (Fd >= 0) ::close(Fd);
  }
  OpensAndCloses(const OpensAndCloses&) = delete;
  OpensAndCloses& operator=(const OpensAndCloses&) = delete;

  const std::string& Now() {
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(Fd, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        Seen += e->mask & IN_OPEN ? "open " : "close ";
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    return Seen;
  }
};

// Nobody reads the FIFO for a while: the program waits in its write with
// the bar's frame whole on the screen (caption and bar together; the first
// frame had row 24 cleared and no caption, and showed so for the whole
// wait), and it redraws when the terminal is resized meanwhile. Once the
// reader reads, the job ends with every page.
TEST(OutputThatWaits, ShowsAWholeFrameAndRedrawsOnAResize) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string text = NumberedLines(30000);
  std::unique_ptr<FifoReader> fifo;
  ASSERT_TRUE(StartJobIntoFifo(p, text, fifo));
  FifoReader& pages = *fifo;
  ASSERT_TRUE(WaitUntilFull(pages));
  const auto wholeFrame = [&] {
    const std::string screen = p.T.Screen();
    return screen.find("We be jammin...") != std::string::npos && screen.find("\u2591") != std::string::npos;
  };
  EXPECT_TRUE(Tmux::WaitFor(wholeFrame, 2000)) << p.T.Screen();

  p.T.Resize(70, 22);
  EXPECT_TRUE(p.T.WaitForText("Terminal too small", 2000)) << p.T.Screen();
  p.T.Resize(80, 25);
  EXPECT_TRUE(Tmux::WaitFor(wholeFrame, 2000)) << p.T.Screen();

  ASSERT_TRUE(pages.ReadToEnd(20000));
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status)) << p.T.Screen();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(pages.Got == PagesOf(text)) << pages.Got.size() << " bytes read";
}

// An output that is a FIFO nobody reads: the job's open waits for a
// reader. Ctrl-C still ends the program, by the stop's alarm (the program
// with a short one). (An input FIFO gets its notice at once: the form reads
// only regular files.)
TEST(SignalWhileStuck, OpeningAFifoNobodyReads) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  WriteBytes("IN.TXT", NumberedLines(20));
  ASSERT_EQ(::mkfifo("OUT.FIFO", 0666), 0);
  OpensAndCloses fifo("OUT.FIFO");
  ASSERT_GE(fifo.Fd, 0);
  ASSERT_TRUE(p.T.Start(Tmux::Quote(LeaftrimQuickStop)));
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.FillNames("IN.TXT", "OUT.FIFO");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  // The existence test opens the FIFO for reading and writing, which does not
  // wait, and closes it; the question follows. The job's open comes next:
  // while it has not ended and the program sleeps, it is waiting for a reader.
  ASSERT_TRUE(p.Choose("OUT.FIFO already exists!", Answer::Overwrite)) << p.T.Screen();
  ASSERT_TRUE(Tmux::WaitFor([&] { return fifo.Now() == "open close " && ProcessState(p.T.Pid()) == 'S'; }))
      << "opens and closes: " << fifo.Seen << "; state " << ProcessState(p.T.Pid());
  p.T.Keys({"C-c"});
  int status = -1;
  ASSERT_TRUE(p.T.WaitForExit(status, 10000)) << p.T.Screen();
  EXPECT_EQ(status, 128 + SIGINT);
  EXPECT_EQ(Modes(p.T), "0 0 0");
}

// Ctrl-Z on the form hands the terminal back to the shell; fg brings the
// form back exactly as it was, typing included, and the job runs on.
TEST(SuspendDuringTheForm, FgRedrawsTheFormAndTheProgramGoesOn) {
  SKIP_WITHOUT_TMUX();
  ProgramPane p;
  const std::string text = NumberedLines(120);
  WriteBytes("IN.TXT", text);
  ASSERT_TRUE(p.StartShell()) << p.T.Screen();
  p.T.Literal(Tmux::Quote(LeaftrimProgram));
  p.T.Keys({"Enter"});
  ASSERT_TRUE(p.WaitForForm()) << p.T.Screen();
  p.T.Literal("IN.TXT");
  ASSERT_TRUE(p.T.WaitForText("IN.TXT")) << p.T.Screen();
  const std::string form = p.T.Screen();

  p.T.Keys({"C-z"});
  ASSERT_TRUE(Tmux::WaitFor([&] { return Modes(p.T) == "0 0 0"; })) << Modes(p.T) << "\n" << p.T.Screen();
  EXPECT_TRUE(p.T.WaitForText("Stopped")) << p.T.Screen();
  p.T.Literal("fg");
  p.T.Keys({"Enter"});
  ASSERT_TRUE(Tmux::WaitFor([&] { return p.T.Screen() == form; })) << p.T.Screen();
  EXPECT_EQ(p.T.Query("#{alternate_on} #{keypad_cursor_flag}"), "1 1");
  EXPECT_EQ(p.T.Query("#{cursor_x},#{cursor_y}"), "20,2");  // after "IN.TXT"

  p.T.Keys({"Tab"});
  p.T.Literal("OUT.TXT");
  ASSERT_TRUE(p.LeaveForm()) << p.T.Screen();
  p.Type(Answer::Yes);
  ASSERT_TRUE(p.QuitWithoutSaving()) << p.T.Screen();
  ASSERT_TRUE(p.T.WaitForText("shell>")) << p.T.Screen();
  EXPECT_EQ(Modes(p.T), "0 0 0");
  EXPECT_TRUE(ReadBytes("OUT.TXT") == PagesOf(text));
}

}  // namespace
