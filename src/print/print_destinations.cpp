// The destinations a server has: as a list, and what a job's search for one
// needs (its state, why it is stopped or rejects jobs, and the words for
// one that is not there).
#include "print/print_destinations.h"

#include <algorithm>
#include <cstdlib>

#include "print/print_internal.h"
#include "process/run_time_errors.h"

PrintDestination DestinationOf(const cups_dest_t& d) {
  PrintDestination found;
  found.Name = d.name;
  if (d.instance) found.Name += "/" + std::string(d.instance);
  found.Default = d.is_default != 0;
  const char* state = cupsGetOption("printer-state", d.num_options, d.options);
  if (state && std::atoi(state) == IPP_PSTATE_PROCESSING) found.State = PrinterState::Printing;
  if (state && std::atoi(state) == IPP_PSTATE_STOPPED) found.State = PrinterState::Stopped;
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
  found.Accepting = !accepting || std::string_view(accepting) != "false";
  return found;
}

namespace {

// At most this many names in a message, then how many more.
constexpr size_t NamesShown = 8;

// The default that $LPDEST or $PRINTER names, as libcups looks for it
// ("lp" in $PRINTER is the old way of saying none); empty for none.
std::string DefaultFromEnvironment(std::string& variable) {
  for (const char* name : {"LPDEST", "PRINTER"}) {
    const char* value = std::getenv(name);
    if (!value || !*value || (std::string_view(name) == "PRINTER" && std::string_view(value) == "lp")) continue;
    variable = name;
    return value;
  }
  return std::string();
}

// "A, B and 3 more": the destinations for a message, or "" for none.
std::string NamesForMessage(const PrintDestinations& found) {
  std::string names;
  const size_t shown = std::min(found.List.size(), NamesShown);
  for (size_t i = 0; i < shown; ++i) names += (i > 0 ? ", " : "") + Printable(found.List[i].Name);
  if (found.List.size() > shown) names += " and " + std::to_string(found.List.size() - shown) + " more";
  return names;
}

void Collect(http_t* http, PrintDestinations& found) {
  SigpipeHeld held;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(http, &dests);
  const ipp_status_t status = cupsLastError();
  if (n == 0 && status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND)
    found.Fault = Fault(PrintFailure::Refused, "the print server at " + Printable(PrintServerName()) +
                                                   " lists no destinations: " + LastCupsError());
  for (int i = 0; i < n; ++i) found.List.push_back(DestinationOf(dests[i]));
  cupsFreeDests(n, dests);
}

}  // namespace

std::string StateMessage(http_t* http, const cups_dest_t& d) {
  const char* uri = cupsGetOption("printer-uri-supported", d.num_options, d.options);
  if (!uri) return std::string();
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
  ipp_t* response = cupsDoRequest(http, request, "/");
  std::string message;
  if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
    if (const char* text = ippGetString(a, 0, nullptr)) message = text;
  ippDelete(response);
  return message;
}

PrintFault NoSuchDestination(http_t* http, std::string_view queue) {
  std::string what;
  if (!queue.empty()) {
    what = Printable(queue) + ": no such destination";
  } else {
    std::string variable;
    const std::string named = DefaultFromEnvironment(variable);
    what = named.empty() ? "no default destination"
                         : Printable(named) + " (the default, from $" + variable + "): no such destination";
  }
  PrintDestinations there;
  Collect(http, there);
  const std::string names = NamesForMessage(there);
  return Fault(PrintFailure::NoDestination,
               what + (names.empty() ? "; the print server at " + Printable(PrintServerName()) + " has none"
                                     : "; the destinations are " + names));
}

std::string PrintServerName() {
  // Looked up afresh: CUPS_SERVER may have changed since the last job.
  cupsSetServer(nullptr);
  const std::string host = cupsServer();
  if (host.starts_with("/")) return host;
  return host + ":" + std::to_string(ippPort());
}

PrintDestinations ListDestinations() {
  PrintDestinations found;
  http_t* http = ConnectToServer(ConnectMs, found.Fault);
  if (!http) return found;
  Collect(http, found);
  SigpipeHeld held;
  httpClose(http);
  return found;
}
