// What the parts of the print floor (print_*.cpp) share and nothing else
// may use: libcups's handles, the connection to the server, SIGPIPE kept
// the program's, and the words of the faults.
#pragma once

#include <cups/cups.h>
#include <cups/pwg.h>
#include <signal.h>

#include <string>
#include <string_view>

#include "print/print_records.h"

// A connection to the server and, once found, the destination with what it
// supports. Freed with the job.
struct PrintConnection {
  http_t* Http = nullptr;
  cups_dest_t* Dest = nullptr;
  cups_dinfo_t* Info = nullptr;
  bool Sending = false;  // a document begun, its end not yet sent

  PrintConnection() = default;
  ~PrintConnection();
  PrintConnection(const PrintConnection&) = delete;
  PrintConnection& operator=(const PrintConnection&) = delete;
};

// libcups writes to its sockets with SIGPIPE raised where the peer has
// gone, and ignores SIGPIPE for the whole process at its first call; for
// the program SIGPIPE is standard output's reader gone. While one lives,
// SIGPIPE is held off; at its end a SIGPIPE raised meanwhile (the call's,
// which then saw EPIPE) is dropped and SIGPIPE's action is put back as it
// was.
class SigpipeHeld {
 public:
  SigpipeHeld();
  ~SigpipeHeld();
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t Was;
  struct sigaction Action;
  bool WasPending = false;
};

// A connection to the server, within msec; nullptr with fault NoServer.
http_t* ConnectToServer(int msec, PrintFault& fault);

// The fault, with its line.
PrintFault Fault(PrintFailure failure, std::string message);
// What libcups said of the last request, as a line may end with.
std::string LastCupsError();

// libcups's own wait for a server that answers slowly.
constexpr int ConnectMs = 30000;

// A destination as the server tells of it.
PrintDestination DestinationOf(const cups_dest_t& d);
// What the destination's keeper said of it (cupsdisable -r, cupsreject -r),
// which the destination as found does not hold; "" for nothing.
std::string StateMessage(http_t* http, const cups_dest_t& d);
// The fault for a queue the server does not have (the empty name: the
// default), naming those it has.
PrintFault NoSuchDestination(http_t* http, std::string_view queue);
