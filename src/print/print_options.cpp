// A job's options against what its destination takes, before anything is
// sent (cupsCheckDestSupported).

#include <cstdlib>

#include "print/print_internal.h"
#include "print/print_job.h"
#include "process/run_time_errors.h"

namespace {

// What a message lists of the values a destination takes.
constexpr size_t ValuesShown = 200;

// The options the program itself gives a job: checked even where the
// destination names no values for them (a raw queue has no sides), since
// the pages would not come out as asked. Any other option without values
// goes as `lp -o` sends it.
bool IsJobOwn(std::string_view name) { return name == "copies" || name == "sides" || name == "media"; }

// A paper by its PWG name, from a legacy ("A4", "letter") or PPD one too.
std::string PwgMedia(const std::string& value) {
  const pwg_media_t* media = pwgMediaForPWG(value.c_str());
  if (!media) media = pwgMediaForLegacy(value.c_str());
  if (!media) media = pwgMediaForPPD(value.c_str());
  return media && media->pwg ? media->pwg : value;
}

std::string ValuesOf(ipp_attribute_t* supported) {
  char text[1024];
  ippAttributeString(supported, text, sizeof text);
  std::string values;
  for (const char* p = text; *p; ++p) values += *p == ',' ? std::string(", ") : std::string(1, *p);
  if (values.size() > ValuesShown) {
    const size_t cut = values.rfind(", ", ValuesShown);
    values.resize(cut == std::string::npos ? ValuesShown : cut);
    values += ", ...";
  }
  return Printable(values);
}

bool Takes(PrintConnection& c, ipp_attribute_t* supported, const PrintOption& o) {
  // A lone integer is the most it takes, from 1 (job-priority-supported);
  // libcups would take it for the one value.
  if (supported && ippGetValueTag(supported) == IPP_TAG_INTEGER && ippGetCount(supported) == 1) {
    char* end = nullptr;
    const long value = std::strtol(o.Value.c_str(), &end, 10);
    return !o.Value.empty() && *end == 0 && value >= 1 && value <= ippGetInteger(supported, 0);
  }
  return cupsCheckDestSupported(c.Http, c.Dest, c.Info, o.Name.c_str(), o.Value.c_str()) != 0;
}

}  // namespace

PrintFault CheckPrintOptions(PrintJob& job, const std::vector<PrintOption>& options) {
  job.Options.clear();
  if (job.Fault) return job.Fault;
  if (!job.Cups || !job.Cups->Info) return job.Fault = Fault(PrintFailure::Refused, "no destination found");
  PrintConnection& c = *job.Cups;
  SigpipeHeld held;
  for (const PrintOption& given : options) {
    PrintOption o = given;
    if (o.Name == "media") o.Value = PwgMedia(o.Value);
    ipp_attribute_t* supported = cupsFindDestSupported(c.Http, c.Dest, c.Info, o.Name.c_str());
    if ((!supported && !IsJobOwn(o.Name)) || Takes(c, supported, o)) {
      job.Options.push_back(o);
    } else if (o.Required) {
      job.Options.clear();
      return job.Fault = Fault(
                 PrintFailure::Unsupported,
                 Printable(job.Destination.Name) + ": " + Printable(given.Name + "=" + given.Value) +
                     " is not supported (" +
                     (supported ? "supported: " + ValuesOf(supported) : "the destination has no " + Printable(o.Name)) +
                     ")");
    }
  }
  return job.Fault;
}
