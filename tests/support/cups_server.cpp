/*
 * Runs a private cupsd on a loopback port, with queues whose jobs end up in a socket this process
 * listens on, so tests can see what a printer would receive. Start writes the configuration,
 * points the CUPS environment variables at the new server and waits until it accepts connections;
 * AddQueue, JobAttributes and Jobs then work through the command line tools, which find it there.
 * CapturedDevice collects the bytes of each connection on its own thread, sharing the results
 * under a lock. The environment is put back when the server object goes.
 */
#include "support/cups_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/shell.h"

namespace {

namespace fs = std::filesystem;

// A driver of two papers and two sides that hands a PDF to the device as
// it is, so that what arrives is what was sent (PostScript it would make a
// PDF of), and asks the device for no supplies (a wait of seconds).
constexpr const char* PaperDriver = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PAPER.PPD"
*Manufacturer: "Test"
*Product: "(Paper)"
*ModelName: "Paper Test"
*ShortNickName: "Paper Test"
*NickName: "Paper Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsSNMPSupplies: False
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 18 577 824"
*ImageableArea Letter/US Letter: "18 18 594 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

// Every attribute of a job.
constexpr const char* GetJobTest = R"({
  NAME "the job's attributes"
  OPERATION Get-Job-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri job-uri $uri
  ATTR name requesting-user-name $user
  ATTR keyword requested-attributes all
}
)";

// The variables the server's clients read, put back at the end.
const char* const ClientVariables[] = {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME", "LPDEST", "PRINTER"};

// Makes one shell word of s. Nothing is special inside single quotes but the quote itself, so that
// one closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// What cups-config says (the system's folders), or fallback.
std::string CupsConfig(const std::string& flag, const std::string& fallback) {
  std::string out;
  // A tool that succeeds but prints nothing counts as missing too, so the result is empty only if
  // fallback is.
  if (Shell("cups-config " + flag, out) == 0 && !Trimmed(out).empty()) return Trimmed(out);
  return fallback;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it took. The socket
// is closed again, so the port is a candidate and not a reservation; 0 means that none could be
// had.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  if (fd >= 0) ::close(fd);
  return port;
}

// A completed connect is the whole test; no request is sent, so this says that something listens
// on the port and no more.
bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool up = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (fd >= 0) ::close(fd);
  return up;
}

// The folders that stand for the user's home and the machine's client
// configuration: one for the whole test process, since libcups reads
// their names once, at its first call; emptied for each server.
const ScratchDir& ClientFolders() {
  static const ScratchDir folders;
  return folders;
}

JobState StateOf(const std::string& words) {
  static const std::map<std::string, JobState> states = {
      {"pending", JobState::Pending},       {"pending-held", JobState::Held},
      {"processing", JobState::Processing}, {"processing-stopped", JobState::Stopped},
      {"canceled", JobState::Cancelled},    {"aborted", JobState::Aborted},
      {"completed", JobState::Completed}};
  const auto it = states.find(words);
  // Words not in the table, and the empty text of an attribute that was not reported, count as
  // Pending, so a wait for a later state goes on polling.
  return it == states.end() ? JobState::Pending : it->second;
}

}  // namespace

// --- The device's other end --------------------------------------------------------

CapturedDevice::CapturedDevice(bool keepBytes) : keep(keepBytes) {
  // The socket listens before the thread exists, so the port is known when the constructor
  // returns, and a client that connects early waits in the backlog until Serve accepts it.
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(listener, 8) == 0 &&
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  server = std::thread([this] { Serve(); });
}

CapturedDevice::~CapturedDevice() {
  // Serve looks at stop between polls, so the join takes about 100 ms at most when no data comes.
  // The listener is closed only after it, since the thread still polls that descriptor.
  stop = true;
  server.join();
  if (listener >= 0) ::close(listener);
}

// Three vectors run in parallel: the descriptor, the bytes kept and the count of bytes for one
// connection share an index. Index 0 is the listener, with an empty text and a zero count as
// placeholders, so each addition or removal must be made in all three.
void CapturedDevice::Serve() {
  std::vector<pollfd> fds = {{listener, POLLIN, 0}};
  std::vector<std::string> open = {std::string()};
  std::vector<size_t> counted = {0};
  while (!stop) {
    // The timeout bounds how long a set stop flag goes unnoticed while nothing arrives.
    if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
    if (fds[0].revents & POLLIN) {
      const int c = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        fds.push_back({c, POLLIN, 0});
        open.emplace_back();
        counted.push_back(0);
      }
    }
    // Going backwards, an erase moves only entries already visited, and the listener at 0 is never
    // reached. A connection accepted just above has revents 0 and waits for the next poll.
    for (size_t i = fds.size() - 1; i > 0; --i) {
      if (fds[i].revents == 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      // Taken after the read, so a slow read never keeps Jobs or Sizes waiting. It guards done,
      // sizes and arriving; open, counted and fds belong to this thread alone.
      std::lock_guard<std::mutex> hold(lock);
      if (n > 0) {
        // Without keep, the counts still grow but the text stays empty: a job of 5000 bytes then
        // shows as "" in Jobs and 5000 in Sizes.
        if (keep) open[i].append(buf, static_cast<size_t>(n));
        counted[i] += static_cast<size_t>(n);
        arriving += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ::close(fds[i].fd);
      // The connection has ended, by a close or a read error, and counts as one job. Its bytes
      // leave the arriving total as its size is recorded: with 3000 and 500 bytes under way, the
      // end of the first leaves 500 arriving.
      arriving -= counted[i];
      done.push_back(std::move(open[i]));
      sizes.push_back(counted[i]);
      fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
      counted.erase(counted.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  // Connections still open when stop is seen are dropped without being recorded as jobs.
  for (size_t i = 1; i < fds.size(); ++i) ::close(fds[i].fd);
}

std::vector<std::string> CapturedDevice::Jobs() {
  std::lock_guard<std::mutex> hold(lock);
  return done;
}

std::vector<size_t> CapturedDevice::Sizes() {
  std::lock_guard<std::mutex> hold(lock);
  return sizes;
}

size_t CapturedDevice::BytesArriving() {
  std::lock_guard<std::mutex> hold(lock);
  return arriving;
}

// Waits until n connections have ended or the time is up, and then gives whatever is there, which
// may be fewer or more than n; the caller has to check the size. The count is looked at before the
// clock, so a wait of zero still sees jobs already done.
std::vector<std::string> CapturedDevice::WaitForJobs(size_t n, std::chrono::milliseconds within) {
  const auto until = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (Sizes().size() >= n || std::chrono::steady_clock::now() >= until) return Jobs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// --- The server ----------------------------------------------------------------------

CupsServer::~CupsServer() {
  Stop();
  // A Start that gave up before touching the environment saved nothing to put back.
  if (!environmentSet) return;
  for (const auto& [name, value] : savedEnvironment)
    if (value == "\x01unset")
      ::unsetenv(name.c_str());
    else
      ::setenv(name.c_str(), value.c_str(), 1);
}

// Gives true once the server accepts connections. Otherwise WhyNot tells what was lacking, so a
// test can say why it did not run.
bool CupsServer::Start() {
  std::string cupsd = "/usr/sbin/cupsd";
  if (::access(cupsd.c_str(), X_OK) != 0) {
    std::string out;
    if (Shell("command -v cupsd", out) != 0) {
      WhyNot = "cupsd is not installed (Debian's cups-daemon has it)";
      return false;
    }
    cupsd = Trimmed(out);
  }
  for (const char* tool : {"lpadmin", "cupsdisable", "lpstat", "ipptool"})
    if (!Have(tool)) {
      WhyNot = std::string(tool) + " is not installed (Debian's cups-client and cups-ipp-utils have the tools)";
      return false;
    }
  const std::string serverBin = CupsConfig("--serverbin", "/usr/lib/cups");
  if (::access((serverBin + "/backend/socket").c_str(), X_OK) != 0) {
    WhyNot = "no socket backend in " + serverBin + "/backend (Debian's cups package has it)";
    return false;
  }
  const std::string f = Folder();
  // The backends run as the user lp when the server runs as root: the
  // spool under this folder must be reachable for them.
  ::chmod(f.c_str(), 0755);
  for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "root"}) fs::create_directories(f + "/" + sub);
  const std::string client = ClientFolders().File("client"), home = ClientFolders().File("home");
  // These folders outlive a single server, so what an earlier one's clients left there must go
  // first.
  for (const std::string& folder : {client, home}) {
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  // Whatever the server writes stays under Folder(); only its programs and data come from the
  // system's folders.
  WriteBytes(f + "/root/cups-files.conf",
             "ServerRoot " + f + "/root\nRequestRoot " + f + "/spool\nTempDir " + f + "/spool/tmp\nCacheDir " + f +
                 "/cache\nStateDir " + f + "/state\nErrorLog " + f + "/log/error_log\nAccessLog " + f +
                 "/log/access_log\nPageLog " + f + "/log/page_log\nPrintcap " + f + "/printcap\nServerBin " +
                 serverBin + "\nDataDir " + CupsConfig("--datadir", "/usr/share/cups") + "\nFileDevice Yes\n");
  WriteBytes(f + "/get-job.test", GetJobTest);

  // The clients (this process, the tools) reach this server alone, and read
  // no configuration or default of the machine's or the user's.
  for (const char* name : ClientVariables) {
    // The marker keeps a variable that was not set apart from one set to the empty string, so the
    // destructor knows whether to unset or to restore.
    const char* value = std::getenv(name);
    savedEnvironment[name] = value ? value : "\x01unset";
  }
  environmentSet = true;
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");
  ::setenv("CUPS_SERVERROOT", client.c_str(), 1);
  ::setenv("HOME", home.c_str(), 1);

  // A port found free may be taken again before the server binds it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port = FreePort();
    // Rewritten for each attempt, because the port changes, and CUPS_SERVER follows it below. The
    // open policy and the absent authentication let lpadmin add queues without asking for a
    // password.
    WriteBytes(f + "/root/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port) +
                                           "\nLogLevel info\nBrowsing No\nBrowseLocalProtocols none\n"
                                           "WebInterface No\nDefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                           "    Allow all\n  </Limit>\n</Policy>\n");
    ::setenv("CUPS_SERVER", Address().c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      // A test or benchmark that dies leaves no server behind.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      // Appended to, so the output of a failed attempt is still there for Log when all three have
      // failed.
      const int out = ::open((f + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(out, STDERR_FILENO);
      const int none = ::open("/dev/null", O_RDONLY);
      ::dup2(none, STDIN_FILENO);
      ::execl(cupsd.c_str(), "cupsd", "-f", "-c", (f + "/root/cupsd.conf").c_str(), "-s",
              (f + "/root/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (child < 0) {
      WhyNot = "cannot start cupsd: " + std::string(std::strerror(errno));
      return false;
    }
    pid = child;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      if (Answers(port)) return true;
      int status = 0;
      // A server that died at once, as when its port was taken, is noticed here instead of after
      // 15 seconds. It is reaped by this call, so pid becomes -1 and the Stop after the loop has
      // nothing to do.
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A server that still runs but never answered must end before the next attempt uses the same
    // folders.
    Stop();
  }
  WhyNot = "cupsd would not run here: " + Log();
  return false;
}

// Asks the server to end and gives it 250 waits of 20 ms, about 5 seconds, before killing it.
// Either way the child is reaped and pid is reset, so a second call, such as the destructor's,
// does nothing.
void CupsServer::Stop() {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 250; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// The error log comes last, so its end survives the cut: with 500 characters of output and 3000 of
// error log, only the last 2000 of the error log are given.
std::string CupsServer::Log() const {
  std::string text = ReadBytes(Folder() + "/log/cupsd.out") + ReadBytes(Folder() + "/log/error_log");
  constexpr size_t tail = 2000;
  return text.size() > tail ? text.substr(text.size() - tail) : text;
}

bool CupsServer::AddQueue(const std::string& name, const CapturedDevice& device, Driver driver) {
  std::string driverArgs = "-m raw";
  if (driver == Driver::Paper) {
    const std::string ppd = Folder() + "/paper.ppd";
    WriteBytes(ppd, PaperDriver);
    driverArgs = "-P " + Quote(ppd);
  }
  std::string out;
  // After -p, lpadmin's -E enables the queue and makes it accept jobs; placed before, it would ask
  // for encryption instead.
  return Tool("lpadmin -p " + Quote(name) + " -E -v " + Quote(device.Uri()) + " " + driverArgs, out) == 0;
}

int CupsServer::Tool(const std::string& command, std::string& output) const { return Shell(command, output); }

// Asks ipptool for the job and picks the attributes out of its verbose listing. A failed call
// gives an empty or partial map, not an error.
std::map<std::string, std::string> CupsServer::JobAttributes(int id) const {
  std::string out;
  const char* user = std::getenv("USER");
  Shell("ipptool -tv -d user=" + Quote(user ? user : "root") + " " +
            Quote("ipp://127.0.0.1:" + std::to_string(port) + "/jobs/" + std::to_string(id)) + " " +
            Quote(Folder() + "/get-job.test"),
        out);
  std::map<std::string, std::string> attributes;
  // Matches an indented line of name, type in brackets and value: "    job-state (enum) =
  // completed" gives job-state and completed. Lines of any other form are passed over, and a name
  // met twice keeps its last value.
  const std::regex line(R"(^\s+([a-z0-9-]+) \([^)]*\) = (.*)$)");
  std::istringstream lines(out);
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    // ipptool writes some characters of a text with a backslash before them.
    std::string value;
    const std::string shown = m[2];
    // The character after a backslash is taken as it is, so a\"b becomes a"b; a backslash at the
    // very end has nothing to escape and stays.
    for (size_t i = 0; i < shown.size(); ++i) value += shown[i] == '\\' && i + 1 < shown.size() ? shown[++i] : shown[i];
    attributes[m[1]] = value;
  }
  return attributes;
}

JobState CupsServer::WaitForJob(int id, JobState state, std::chrono::milliseconds within) const {
  const auto until = std::chrono::steady_clock::now() + within;
  for (;;) {
    const JobState now = StateOf(JobAttributes(id)["job-state"]);
    // Relies on JobState listing the ended states from Cancelled on. A job that has ended cannot
    // change any more, so a wait for Completed returns Aborted at once instead of using up its
    // time; callers must compare the result with the state they asked for.
    const bool ended = now >= JobState::Cancelled && state >= JobState::Cancelled;
    if (now == state || ended || std::chrono::steady_clock::now() >= until) return now;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string CupsServer::Jobs() const {
  std::string out;
  // "-W all" lists completed jobs as well as those still waiting, where lpstat alone would show
  // only the latter.
  Shell("lpstat -W all -o", out);
  return out;
}
