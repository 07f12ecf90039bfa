// A job's life on the server: created, its document streamed, finished, or
// cancelled by a failure, by its caller or by a stop of the program.
#include "print/print_job.h"

#include "print/print_destinations.h"
#include "print/print_internal.h"
#include "process/program_stop.h"
#include "process/run_time_errors.h"
#include "text/utf8.h"

namespace {

// The wait for a connection that cancels: short, since a stop waits on it
// (and its alarm ends the process anyway).
constexpr int CancelMs = 5000;
// The longest name IPP takes (name(MAX)).
constexpr size_t MaxJobName = 255;

// The job that a stop of the program cancels: one at a time, process-wide
// like the stop itself.
PrintJob* sending = nullptr;

void CancelSending() {
  if (sending) CancelPrintJob(*sending);
}

void StartSending(PrintJob& job) {
  sending = &job;
  SetStopCancel(&CancelSending);
}

void StopSending(const PrintJob& job) {
  if (sending != &job) return;
  sending = nullptr;
  SetStopCancel(nullptr);
}

std::string JobName(std::string_view name) {
  std::string text = PrintableUtf8(name.empty() ? std::string_view("leaftrim") : name);
  if (text.size() > MaxJobName) {
    size_t cut = MaxJobName;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  return text;
}

std::string JobWords(const PrintJob& job) { return "job " + std::to_string(job.JobId); }

// The job fails with the server's words, and is cancelled.
PrintFault Fail(PrintJob& job, PrintFailure failure, const std::string& what) {
  job.Fault = Fault(failure, Printable(job.Destination.Name) + ": " + what);
  CancelPrintJob(job);
  return job.Fault;
}

// The job's state on the server now; 0 where it does not say.
int JobState(PrintConnection& c, int id) {
  const char* uri = cupsGetOption("printer-uri-supported", c.Dest->num_options, c.Dest->options);
  if (!uri) return 0;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
  ipp_t* response = cupsDoRequest(c.Http, request, "/");
  ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  const int state = a ? ippGetInteger(a, 0) : 0;
  ippDelete(response);
  return state;
}

bool HasInstance(http_t* http, const std::string& name, const std::string& instance) {
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(http, &dests);
  const bool found = cupsGetDest(name.c_str(), instance.c_str(), n, dests) != nullptr;
  cupsFreeDests(n, dests);
  return found;
}

// The destination's own options go with the job where it was given none of
// that name, as `lp` sends them: an instance's of lpoptions, the user's
// defaults there, the queue's. Only job attributes the destination takes
// at a job's creation go; the rest tell of the destination.
int AddDestinationOptions(PrintConnection& c, int n, cups_option_t** options) {
  ipp_attribute_t* creation = cupsFindDestSupported(c.Http, c.Dest, c.Info, "job-creation-attributes");
  if (!creation) return n;
  for (int i = 0; i < c.Dest->num_options; ++i) {
    const cups_option_t& o = c.Dest->options[i];
    if (cupsGetOption(o.name, n, *options) || !ippContainsString(creation, o.name)) continue;
    n = cupsAddOption(o.name, o.value, n, options);
  }
  return n;
}

}  // namespace

std::string_view PrintMimeType(PrintFormat format) {
  switch (format) {
    case PrintFormat::Pdf: return "application/pdf";
    case PrintFormat::PostScript: return "application/postscript";
    case PrintFormat::Raw: return "application/vnd.cups-raw";
  }
  return "";
}

PrintJob::PrintJob() = default;

PrintJob::~PrintJob() { CancelPrintJob(*this); }

bool PrintJob::Take(std::string_view bytes) {
  if (Fault) return false;
  if (!Cups || !Cups->Sending) {
    Fault = ::Fault(PrintFailure::Refused, Printable(Destination.Name) + ": no job begun");
    return false;
  }
  SigpipeHeld held;
  if (cupsWriteRequestData(Cups->Http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
    Fail(*this, PrintFailure::Refused, JobWords(*this) + " failed: " + LastCupsError());
    return false;
  }
  BytesSent += bytes.size();
  return true;
}

std::string PrintJob::Reason() const {
  const std::string queue = Printable(Destination.Name) + ": ";
  return Fault.Message.starts_with(queue) ? Fault.Message.substr(queue.size()) : Fault.Message;
}

PrintFault StartPrintJob(PrintJob& job, std::string_view name, PrintFormat format) {
  if (job.Fault) return job.Fault;
  if (!job.Cups || !job.Cups->Info || job.JobId != 0)
    return job.Fault = Fault(PrintFailure::Refused, "no destination found for a new job");
  PrintConnection& c = *job.Cups;
  SigpipeHeld held;
  const std::string title = JobName(name);
  cups_option_t* options = nullptr;
  int n = 0;
  for (const PrintOption& o : job.Options) n = cupsAddOption(o.Name.c_str(), o.Value.c_str(), n, &options);
  n = AddDestinationOptions(c, n, &options);
  int id = 0;
  const ipp_status_t status = cupsCreateDestJob(c.Http, c.Dest, c.Info, &id, title.c_str(), n, options);
  cupsFreeOptions(n, options);
  if (status > IPP_STATUS_OK_CONFLICTING || id <= 0) {
    // It may have stopped taking jobs since it was found.
    const bool rejects = status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    job.Fault =
        Fault(rejects ? PrintFailure::NotAccepting : PrintFailure::Refused,
              Printable(job.Destination.Name) +
                  (rejects ? ": not accepting jobs" : ": the print server refused the job: " + LastCupsError()));
    return job.Fault;
  }
  job.JobId = id;
  StartSending(job);
  if (cupsStartDestDocument(c.Http, c.Dest, c.Info, id, title.c_str(), std::string(PrintMimeType(format)).c_str(), 0,
                            nullptr, 1) != HTTP_STATUS_CONTINUE)
    return Fail(job, PrintFailure::Refused, JobWords(job) + " failed: " + LastCupsError());
  c.Sending = true;
  return job.Fault;
}

PrintFault FinishPrintJob(PrintJob& job) {
  if (job.Fault) return job.Fault;
  if (!job.Cups || !job.Cups->Sending)
    return job.Fault = Fault(PrintFailure::Refused, Printable(job.Destination.Name) + ": no job begun");
  PrintConnection& c = *job.Cups;
  SigpipeHeld held;
  const ipp_status_t status = cupsFinishDestDocument(c.Http, c.Dest, c.Info);
  c.Sending = false;
  if (status > IPP_STATUS_OK_CONFLICTING)
    return Fail(job, PrintFailure::Refused, JobWords(job) + " failed: " + LastCupsError());
  // A job cancelled on the server while its document came still ends the
  // document well: only its state tells.
  const int state = JobState(c, job.JobId);
  if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED) {
    job.Fault = Fault(PrintFailure::Cancelled, Printable(job.Destination.Name) + ": " + JobWords(job) +
                                                   (state == IPP_JSTATE_CANCELED ? " was cancelled on the print server"
                                                                                 : " was stopped by the print server"));
    httpClose(c.Http);
    c.Http = nullptr;
    StopSending(job);
    return job.Fault;
  }
  job.Finished = true;
  StopSending(job);
  return job.Fault;
}

void CancelPrintJob(PrintJob& job) {
  if (!job.Cups || job.JobId <= 0 || job.Finished || !job.Cups->Http) return;
  PrintConnection& c = *job.Cups;
  SigpipeHeld held;
  // The job's own connection may be in the middle of its document: the
  // cancel goes on a connection of its own, then the document's is closed
  // unfinished, so the server drops what it had of it.
  PrintFault unreached;
  if (http_t* http = ConnectToServer(CancelMs, unreached)) {
    cupsCancelDestJob(http, c.Dest, job.JobId);
    httpClose(http);
  }
  httpClose(c.Http);
  c.Http = nullptr;
  c.Sending = false;
  if (!job.Fault)
    job.Fault = Fault(PrintFailure::Cancelled, Printable(job.Destination.Name) + ": " + JobWords(job) + " cancelled");
  StopSending(job);
}

PrintFault FindDestination(PrintJob& job, std::string_view queue) {
  // A job found anew starts afresh: one begun before is called off.
  CancelPrintJob(job);
  job.Destination = {};
  job.Options.clear();
  job.JobId = 0;
  job.BytesSent = 0;
  job.Finished = false;
  job.Fault = {};
  job.Server = PrintServerName();
  job.Cups = std::make_unique<PrintConnection>();
  PrintConnection& c = *job.Cups;
  c.Http = ConnectToServer(ConnectMs, job.Fault);
  if (!c.Http) return job.Fault;
  SigpipeHeld held;
  const size_t slash = queue.find('/');
  const std::string name(queue.substr(0, slash));
  const std::string instance(slash == std::string_view::npos ? "" : queue.substr(slash + 1));
  c.Dest =
      cupsGetNamedDest(c.Http, name.empty() ? nullptr : name.c_str(), instance.empty() ? nullptr : instance.c_str());
  // An instance that lpoptions does not make is none: libcups would give
  // the queue itself, with none of the instance's options.
  if (c.Dest && !instance.empty() && !HasInstance(c.Http, name, instance)) {
    cupsFreeDests(1, c.Dest);
    c.Dest = nullptr;
    return job.Fault = NoSuchDestination(c.Http, queue);
  }
  if (!c.Dest) {
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) return job.Fault = NoSuchDestination(c.Http, queue);
    return job.Fault = Fault(PrintFailure::Refused,
                             (queue.empty() ? "the default destination" : Printable(queue)) + ": " + LastCupsError());
  }
  job.Destination = DestinationOf(*c.Dest);
  PrintDestination& d = job.Destination;
  if (!d.Accepting || d.State == PrinterState::Stopped) d.StateMessage = StateMessage(c.Http, *c.Dest);
  if (!d.Accepting)
    return job.Fault =
               Fault(PrintFailure::NotAccepting, Printable(d.Name) + ": not accepting jobs" +
                                                     (d.StateMessage.empty() ? "" : ": " + Printable(d.StateMessage)));
  c.Info = cupsCopyDestInfo(c.Http, c.Dest);
  if (!c.Info)
    return job.Fault = Fault(PrintFailure::Refused,
                             Printable(d.Name) + ": the print server does not say what it takes: " + LastCupsError());
  return job.Fault;
}
