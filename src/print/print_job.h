// A print job through CUPS, one document streamed to the server as it is
// made: the destination found, the options checked against it, the job
// created and its document begun, the bytes sent as a writer makes them
// (the job is a ByteSink, so a TextFile opened on it with OpenOnSink takes
// the text pages and the documents alike; no copy is kept on disk), then
// finished with its job number, or cancelled so that no half job prints.
// While a job is begun and not finished, every stop of the program cancels
// it (SetStopCancel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/textfile.h"
#include "print/print_records.h"

// What the document is: a PDF, PostScript, or bytes the printer takes as
// they are (text pages, laid out already: form feeds and code page 437).
enum class PrintFormat : uint8_t { Pdf, PostScript, Raw };
// "application/pdf", "application/postscript", "application/vnd.cups-raw".
std::string_view PrintMimeType(PrintFormat format);

// A job attribute as `lp -o NAME=VALUE` gives one ("copies", "sides",
// "media", or any other). One that is not Required goes only where the
// destination takes it (the paper size as the job's media, say); a
// Required one the destination does not take fails the check.
struct PrintOption {
  std::string Name, Value;
  bool Required = true;
};

// The PWG names of the program's two papers, as a job's media.
constexpr std::string_view MediaA4 = "iso_a4_210x297mm";
constexpr std::string_view MediaLetter = "na_letter_8.5x11in";

struct PrintConnection;  // libcups's part

struct PrintJob final : ByteSink {
  std::unique_ptr<PrintConnection> Cups;  // from FindDestination on
  std::string Server;                     // as PrintServerName gave it
  PrintDestination Destination;           // as found
  std::vector<PrintOption> Options;       // as checked: what goes with the job
  int JobId = 0;                          // from StartPrintJob on
  uint64_t BytesSent = 0;
  bool Finished = false;  // the server has the whole job
  PrintFault Fault;       // what stopped the job

  PrintJob();
  ~PrintJob();  // cancels a job begun and not finished
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // The document's bytes, streamed to the server; false once the job has
  // failed (it is then cancelled) or before it is begun.
  bool Take(std::string_view bytes) override;
  // Why Take refused: the fault's line past the queue's name, which the
  // TextFile's message puts first.
  std::string Reason() const override;
};

// Connects to the server and finds queue ("QUEUE" or "QUEUE/INSTANCE"; the
// empty name: the default destination as `lp` finds it, from lpoptions,
// $LPDEST or $PRINTER, or the server's own). Fails, with nothing begun, when
// the server cannot be reached, there is no such destination, or it rejects
// jobs. A stopped destination is found: its jobs wait on the server.
PrintFault FindDestination(PrintJob& job, std::string_view queue);

// Checks options against the found destination (cupsCheckDestSupported):
// the first Required one it does not take is the fault; one not Required
// that it does not take is left out. A paper's legacy name ("A4") is taken
// as its PWG name. An option the destination names no values for, other
// than copies, sides and media, goes as given, as `lp -o` sends it. On
// success job.Options holds what goes with the job.
PrintFault CheckPrintOptions(PrintJob& job, const std::vector<PrintOption>& options);

// Creates the job, named name (any bytes: made printable and cut to what
// IPP takes), with job.Options and, for a name they do not give, the
// destination's own (an instance's options of lpoptions, as `lp` adds
// them), and begins its one document in format.
// From here until FinishPrintJob or CancelPrintJob a stop of the program
// cancels the job.
PrintFault StartPrintJob(PrintJob& job, std::string_view name, PrintFormat format);

// Ends the document: the server has the whole job (job.JobId) unless the
// fault says otherwise (a refusal, or a job cancelled on the server
// meanwhile); a job that failed is cancelled.
PrintFault FinishPrintJob(PrintJob& job);

// Calls off a job begun and not finished: cancelled on the server, so
// that none of it prints; nothing for any other.
void CancelPrintJob(PrintJob& job);
