// The print server a job goes to and the destinations it lists.
#include "print/print_destinations.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "print/print_fixture.h"
#include "print/print_job.h"
#include "support/case_name.h"

namespace {

// A destination as one line: its name, "*" for the default, its state and
// whether it takes jobs.
std::string Line(const PrintDestination& d) {
  // The star comes before the state and the last word is added only when Accepting is false, so a
  // default queue that refuses jobs would read "raw * idle rejecting".
  return d.Name + (d.Default ? " *" : "") + " " + std::string(PrinterStateWords(d.State)) +
         (d.Accepting ? "" : " rejecting");
}

struct ListCase {
  const char* Name;
  std::string Setup;  // CUPS tools run first
  std::vector<std::string> Expected;
};

// The order within Expected counts. The fixture adds raw before paper, yet the rows name paper
// first, so the list does not follow the order of creation. The last row removes both queues and
// expects an empty list without a fault, unlike a server that cannot be reached.
const ListCase ListCases[] = {
    {"two idle queues", "", {"paper idle", "raw idle"}},
    {"the default marked", "lpadmin -d raw", {"paper idle", "raw * idle"}},
    {"the user's default marked", "lpadmin -d raw && lpoptions -d paper", {"paper * idle", "raw idle"}},
    {"a stopped queue", "cupsdisable raw", {"paper idle", "raw stopped"}},
    {"a queue that rejects jobs", "cupsreject raw", {"paper idle", "raw idle rejecting"}},
    {"an instance of lpoptions",
     "lpoptions -p paper/duplex -o sides=two-sided-long-edge",
     {"paper idle", "paper/duplex idle", "raw idle"}},
    {"none", "lpadmin -x raw && lpadmin -x paper", {}},
};

class PrintList : public PrintTest, public testing::WithParamInterface<ListCase> {};

TEST_P(PrintList, NamesEachWithItsDefaultMarkAndState) {
  const ListCase& c = GetParam();
  if (!c.Setup.empty()) Admin(c.Setup);
  const PrintDestinations found = ListDestinations();
  EXPECT_FALSE(found.Fault) << found.Fault.Message;
  std::vector<std::string> lines;
  for (const PrintDestination& d : found.List) lines.push_back(Line(d));
  EXPECT_EQ(lines, c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintList, testing::ValuesIn(ListCases), ByName());

TEST_F(PrintTest, NoListFromAServerThatIsNotThere) {
  // SetUp had the server running, so the address is a real one where nothing listens any more.
  // Address() still answers after Stop, which the expected message relies on.
  Cups.Stop();
  const PrintDestinations found = ListDestinations();
  EXPECT_EQ(found.Fault.Failure, PrintFailure::NoServer);
  EXPECT_EQ(found.Fault.Message, "cannot reach the print server at " + Cups.Address() + ": Connection refused");
  EXPECT_TRUE(found.List.empty());
}

// Which server, as $CUPS_SERVER names it, and why one that is not there
// cannot be reached: the system's reason, not libcups's one for all.
struct ServerCase {
  const char* Name;
  std::string Variable;  // $CUPS_SERVER
  std::string Server;
  // Empty: only the name is checked, since whether anything answers at that address depends on the
  // machine.
  std::string Message;
};

const ServerCase ServerCases[] = {
    {"a host and port", "127.0.0.1:1", "127.0.0.1:1",
     "cannot reach the print server at 127.0.0.1:1: Connection refused"},
    {"a host alone is at IPP's port", "127.0.0.1", "127.0.0.1:631", ""},
    {"a local socket that is not there", "/nonexistent/cups.sock", "/nonexistent/cups.sock",
     "cannot reach the print server at /nonexistent/cups.sock: No such file or directory"},
};

// Starts no print server: each case only points CUPS_SERVER somewhere and puts the variable back
// afterwards.
class PrintServer : public testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    const char* was = getenv("CUPS_SERVER");
    Had = was != nullptr;
    // Copied before the setenv below, which may invalidate the string getenv returned.
    if (was) Was = was;
    setenv("CUPS_SERVER", GetParam().Variable.c_str(), 1);
  }
  // Had tells a variable that was unset from one set to an empty string, so either comes back as
  // it was.
  void TearDown() override {
    if (Had)
      setenv("CUPS_SERVER", Was.c_str(), 1);
    else
      unsetenv("CUPS_SERVER");
  }
  bool Had = false;
  std::string Was;
};

TEST_P(PrintServer, IsNamedAndItsAbsenceExplained) {
  const ServerCase& c = GetParam();
  EXPECT_EQ(PrintServerName(), c.Server);
  if (c.Message.empty()) return;
  PrintJob job;
  const PrintFault f = FindDestination(job, "raw");
  EXPECT_EQ(f.Failure, PrintFailure::NoServer);
  EXPECT_EQ(f.Message, c.Message);
  // Finding one destination and listing them all must explain the same unreachable server in the
  // same words.
  EXPECT_EQ(ListDestinations().Fault.Message, c.Message);
}

INSTANTIATE_TEST_SUITE_P(Table, PrintServer, testing::ValuesIn(ServerCases), ByName());

}  // namespace
