// An output whose bytes go to a sink instead of a file: what arrives, in what
// pieces, what a refusal leaves, and that it is taken for no file at all.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/textfile.h"
#include "files/textfile_fixture.h"
#include "files/textfile_writer.h"
#include "process/run_time_errors.h"
#include "support/case_name.h"

namespace {

// Takes bytes until it has taken Limit of them, then refuses.
struct RecordingSink final : ByteSink {
  std::string Bytes;
  std::vector<size_t> Pieces;
  size_t Limit = SIZE_MAX;
  bool Take(std::string_view bytes) override {
    Pieces.push_back(bytes.size());
    if (Bytes.size() + bytes.size() > Limit) return false;
    Bytes += bytes;
    return true;
  }
  std::string Reason() const override { return "the server went away"; }
};

TEST_F(TextFileTest, ASinkGetsEveryByteInOrderInBufferSizedPieces) {
  const auto before = FolderNames(Dir);
  RecordingSink sink;
  TextFile f;
  OpenOnSink(io, f, "laser", sink, SrcLoc::current());
  EXPECT_EQ(f.Mode, FileMode::Writing);
  std::string expected;
  for (int i = 0; expected.size() < 2 * TextBufferSize + 1000; ++i) {
    const std::string line = Pattern(static_cast<size_t>(i % 300), static_cast<size_t>(i));
    PutLine(f, line);
    expected += line + "\r\n";
  }
  PutChar(f, 12);
  PutChar(f, 0xC4);
  expected += "\f\xC4";
  EXPECT_LT(sink.Bytes.size(), expected.size()) << "the last part is held until the close";
  SyncFile(f);
  EXPECT_EQ(sink.Bytes, expected) << "a sync hands over what is held";
  PutText(f, "tail");
  expected += "tail";
  CloseFile(f);
  EXPECT_EQ(sink.Bytes, expected);
  for (size_t i = 0; i + 2 < sink.Pieces.size(); ++i) EXPECT_EQ(sink.Pieces[i], TextBufferSize) << i;
  EXPECT_EQ(io.Pending, 0);
  EXPECT_EQ(f.Mode, FileMode::Closed);
  EXPECT_EQ(FolderNames(Dir), before);
}

TEST_F(TextFileTest, ASinkThatRefusesLeavesItsReasonPendingAndTakesNoMore) {
  RecordingSink sink;
  sink.Limit = TextBufferSize;
  IoChecksOff quiet(io);
  TextFile f;
  OpenOnSink(io, f, "laser", sink, SrcLoc::current());
  const std::string line = Pattern(1000);
  for (int i = 0; i < 1000; ++i) PutText(f, line);
  CloseFile(f);
  const IoFault fault = TakeIoFault(io);
  EXPECT_EQ(fault.Code, IoDiskFull);
  EXPECT_EQ(fault.File, "laser");
  EXPECT_EQ(fault.Reason, "the server went away");
  EXPECT_EQ(sink.Bytes.size(), TextBufferSize);
  EXPECT_EQ(sink.Pieces.size(), 2u) << "nothing is offered once it refused";
  EXPECT_EQ(PlainRunTimeErrorMessage("leaftrim", fault.Code, {fault.File, fault.SysError, fault.Reason}),
            "leaftrim: laser: the server went away (error 101)");
}

// An output with no descriptor is no file, even where standard output is a
// regular file: a check that the input is not the output, or a size, must
// not look at standard output instead.
struct NoFileCase {
  const char* Name;
  bool Sink;  // else into memory
};

const NoFileCase NoFileCases[] = {
    {"into a sink", true},
    {"into memory", false},
};

class TextFileNoFile : public TextFileTest, public testing::WithParamInterface<NoFileCase> {};

TEST_P(TextFileNoFile, IsNotStandardOutputsRegularFile) {
  const std::string out = Make("stdout.txt", "already here\n");
  const ChildResult r = RunInChild([&] {
    const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) _exit(ChildCannotSetUp);
    IoState cio;
    RecordingSink sink;
    std::string memory;
    TextFile f;
    if (GetParam().Sink)
      OpenOnSink(cio, f, "laser", sink, SrcLoc::current());
    else
      OpenInMemory(cio, f, &memory);
    PutText(f, "bytes");
    std::string seen;
    if (OnRegularFile(f)) seen += "regular ";
    if (SameFile(f, "")) seen += "standard-output ";
    if (SameFile(f, out)) seen += "same-as-file ";
    seen += std::to_string(FileBytes(f));
    CloseFile(f);
    ::dprintf(STDERR_FILENO, "%s", seen.c_str());
    _exit(0);
  });
  ASSERT_NE(r.Code, ChildCannotSetUp);
  EXPECT_EQ(r.Err, "0");
  EXPECT_EQ(Contents("stdout.txt"), "already here\n");
}

INSTANTIATE_TEST_SUITE_P(Table, TextFileNoFile, testing::ValuesIn(NoFileCases), ByName());

}  // namespace
