// The print server and its destinations, through CUPS: which server a job
// goes to and the destinations it has. Only this floor knows libcups.
#pragma once

#include <string>
#include <vector>

#include "print/print_records.h"

// The server a job goes to, as messages name it: "HOST:PORT", or the path
// of a local socket; CUPS_SERVER, then client.conf, then the system's, as
// libcups finds it afresh at each call here.
std::string PrintServerName();

struct PrintDestinations {
  std::vector<PrintDestination> List;  // as the server and lpoptions give them
  PrintFault Fault;                    // NoServer, or Refused when it would not say
};
// The destinations there are, with the default marked.
PrintDestinations ListDestinations();
