#include "e2e/loopback_ssh_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "common/wavpack_fixture.h"
#include "e2e/program_runner.h"

namespace {

const char kServer[] = "/usr/sbin/sshd";
// sshd refuses to start without its privilege-separation folder, which
// Debian's service makes at boot; a machine that never ran the service
// (a container, CI) lacks it.
const char kPrivilegeFolder[] = "/run/sshd";

std::string UserName() {
  const passwd* user = getpwuid(geteuid());
  if (user == nullptr) throw std::runtime_error("the user running the test has no name");
  return user->pw_name;
}

void MakeKey(const std::string& path) {
  const ProgramResult made =
      RunCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "sonaudit-test", "-f", path}, ProgramRun());
  if (made.exitStatus != 0) throw std::runtime_error("ssh-keygen failed: " + made.err);
}

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

sockaddr_in Address(const std::string& address, int port) {
  sockaddr_in socketAddress = {};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, address.c_str(), &socketAddress.sin_addr) != 1)
    throw std::runtime_error("not an IPv4 address: " + address);
  return socketAddress;
}

// A port the system has free on the loopback interface right now.
int FreePort() {
  const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Address("127.0.0.1", 0);
  socklen_t length = sizeof address;
  if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (probe >= 0) close(probe);
    throw std::runtime_error("no free port on the loopback interface");
  }
  close(probe);
  return ntohs(address.sin_port);
}

bool Accepts(const std::string& address, int port) {
  const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return false;
  const sockaddr_in server = Address(address, port);
  const bool accepted = connect(connection, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0;
  close(connection);
  return accepted;
}

}  // namespace

LoopbackSshServer::LoopbackSshServer(const std::string& folder, const std::vector<std::string>& addresses,
                                     const std::vector<std::string>& sessionEnvironment)
    : folder_(folder), addresses_(addresses) {
  for (const std::string& address : addresses) {
    if (address.compare(0, 4, "127.") != 0) throw std::runtime_error("not a loopback address: " + address);
  }
  MakeKey(folder_ + "/host_key");
  MakeKey(folder_ + "/user_key");
  hostPublicKey_ = WithoutLineEnd(ReadWholeFile(folder_ + "/host_key.pub"));
  hostPublicKey_ = hostPublicKey_.substr(0, hostPublicKey_.rfind(' '));  // without the comment
  WriteWholeFile(folder_ + "/authorized_keys", ReadWholeFile(folder_ + "/user_key.pub"));

  std::string settings;
  for (const std::string& setting : sessionEnvironment) settings += " \"" + setting + "\"";
  // Each start puts its listening addresses with their port before this.
  configTemplate_ =
      "HostKey " + folder_ + "/host_key\n"
      "PidFile none\n"
      "AuthorizedKeysFile " + folder_ + "/authorized_keys\n"
      "AuthenticationMethods publickey\n"
      "PasswordAuthentication no\n"
      "KbdInteractiveAuthentication no\n"
      "PermitRootLogin prohibit-password\n"
      "AllowUsers " + UserName() + "\n"
      // Keeps the machine's PAM set-up (its environment files, session
      // modules and logs) out of the sessions.
      "UsePAM no\n"
      // The test's folders lie below the world-writable temporary folder,
      // which the strict checks of the key file's folders refuse.
      "StrictModes no\n"
      "UseDNS no\n"
      "PrintMotd no\n"
      "PrintLastLog no\n"
      "PermitTTY no\n"
      "X11Forwarding no\n"
      "AllowTcpForwarding no\n"
      "AllowAgentForwarding no\n"
      "SetEnv" + settings + "\n"
      "LogLevel VERBOSE\n";

  TakePrivilegeFolder();
  // The free port can be taken by another program before sshd binds it.
  try {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (Start()) return;
    }
  } catch (...) {
    Stop();
    throw;
  }
  const std::string log = Log();
  Stop();
  throw std::runtime_error("sshd did not start:\n" + log);
}

LoopbackSshServer::~LoopbackSshServer() { Stop(); }

bool LoopbackSshServer::Start() {
  port_ = FreePort();
  std::string config;
  for (const std::string& address : addresses_) config += "ListenAddress " + address + ":" + std::to_string(port_) + "\n";
  WriteWholeFile(folder_ + "/sshd_config", config + configTemplate_);

  // Everything the child needs is made before the fork.
  const std::string configPath = folder_ + "/sshd_config";
  const std::string logPath = folder_ + "/sshd.log";
  const char* const arguments[] = {kServer, "-D", "-e", "-f", configPath.c_str(), nullptr};
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Ends with the test program, should that die without stopping it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int nothing = open("/dev/null", O_RDWR);
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (nothing < 0 || log < 0) _exit(127);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(log, 2);
    execv(kServer, const_cast<char* const*>(arguments));
    _exit(127);
  }
  process_ = child;

  // Ready when every address takes a connection; gone when sshd ended.
  for (int tenth = 0; tenth < 300; ++tenth) {
    int status = 0;
    if (waitpid(process_, &status, WNOHANG) == process_) {
      process_ = -1;
      return false;
    }
    bool ready = true;
    for (const std::string& address : addresses_) ready = ready && Accepts(address, port_);
    if (ready) return true;
    usleep(100000);
  }
  EndProcess();
  return false;
}

void LoopbackSshServer::Stop() {
  EndProcess();
  if (privilegeFolder_ >= 0) {
    if (madePrivilegeFolder_) rmdir(kPrivilegeFolder);
    close(privilegeFolder_);  // and with it the lock
    privilegeFolder_ = -1;
    madePrivilegeFolder_ = false;
  }
}

// A server of this kind in another test program (ctest runs tests side by
// side) must not lose the folder to this one's removing it: each holds the
// folder locked for its whole life, so such servers run one after another,
// and the one that made the folder removes it before it lets go.
void LoopbackSshServer::TakePrivilegeFolder() {
  for (;;) {
    madePrivilegeFolder_ = mkdir(kPrivilegeFolder, 0755) == 0;
    if (!madePrivilegeFolder_ && errno != EEXIST)
      throw std::runtime_error("cannot make " + std::string(kPrivilegeFolder));
    privilegeFolder_ = open(kPrivilegeFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (privilegeFolder_ >= 0 && flock(privilegeFolder_, LOCK_EX) == 0) {
      // The server that held the lock may have removed the folder meanwhile.
      struct stat held, named;
      if (fstat(privilegeFolder_, &held) == 0 && stat(kPrivilegeFolder, &named) == 0 && held.st_ino == named.st_ino &&
          held.st_dev == named.st_dev)
        return;
    }
    if (privilegeFolder_ >= 0) close(privilegeFolder_);
    privilegeFolder_ = -1;
  }
}

void LoopbackSshServer::EndProcess() {
  if (process_ > 0) {
    kill(process_, SIGTERM);
    int status = 0;
    int waited = 0;
    while (waitpid(process_, &status, WNOHANG) == 0) {
      if (++waited == 100) kill(process_, SIGKILL);  // after ten seconds
      usleep(100000);
    }
    process_ = -1;
  }
}

void LoopbackSshServer::WriteClientConfig(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& namesAndAddresses) const {
  const std::string knownHosts = path.substr(0, path.rfind('/') + 1) + "known_hosts";
  std::string known;
  std::string config;
  for (const auto& host : namesAndAddresses) {
    known += "[" + host.second + "]:" + std::to_string(port_) + " " + hostPublicKey_ + "\n";
    config += "Host " + host.first + "\n  HostName " + host.second + "\n";
  }
  config +=
      "Host *\n"
      "  Port " + std::to_string(port_) + "\n"
      "  User " + UserName() + "\n"
      "  IdentityFile " + folder_ + "/user_key\n"
      "  IdentitiesOnly yes\n"
      "  IdentityAgent none\n"
      "  UserKnownHostsFile " + knownHosts + "\n"
      "  GlobalKnownHostsFile /dev/null\n"
      "  StrictHostKeyChecking yes\n"
      "  UpdateHostKeys no\n"
      "  BatchMode yes\n"
      "  ControlPath none\n";
  WriteWholeFile(knownHosts, known);
  WriteWholeFile(path, config);
}

std::string LoopbackSshServer::Log() const {
  try {
    return ReadWholeFile(folder_ + "/sshd.log");
  } catch (const std::runtime_error&) {
    return "";
  }
}
