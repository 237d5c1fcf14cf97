#pragma once
#include <string>
#include <utility>
#include <vector>

// An SSH server of the test's own: Debian's sshd, with a configuration, a
// host key and a user key made for it in a folder of the test, listening on
// a free port of the given loopback addresses (127.0.0.0/8) and nowhere
// else. It lets in the user running the test, by that key only, and reads
// nothing of the machine's own SSH set-up: a system sshd is neither needed
// nor disturbed. It is stopped when the object goes (also when the test
// fails), and killed with the test program should that die first.
// Every failure throws std::runtime_error, which fails the calling test.
class LoopbackSshServer {
 public:
  // folder: an existing folder for its files and its log. sessionEnvironment:
  // "NAME=value" settings every session gets (PATH, HOME, TMPDIR), over the
  // server's defaults.
  LoopbackSshServer(const std::string& folder, const std::vector<std::string>& addresses,
                    const std::vector<std::string>& sessionEnvironment);
  ~LoopbackSshServer();
  LoopbackSshServer(const LoopbackSshServer&) = delete;
  LoopbackSshServer& operator=(const LoopbackSshServer&) = delete;

  int Port() const { return port_; }

  // Writes a client configuration (for `ssh -F`) that reaches each address
  // by its host name, with the user key, the server's host key as the only
  // known one and never a prompt; and the known-hosts file beside it.
  void WriteClientConfig(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& namesAndAddresses) const;

  // What the server logged so far: each connection, with the address it came in on.
  std::string Log() const;

 private:
  bool Start();
  void Stop();
  void EndProcess();
  void TakePrivilegeFolder();

  std::string folder_;
  std::vector<std::string> addresses_;
  std::string configTemplate_;  // sshd_config without its listening addresses
  std::string hostPublicKey_;  // "ssh-ed25519 AAAA..."
  int port_ = 0;
  int process_ = -1;
  int privilegeFolder_ = -1;  // sshd's own folder, locked while this server runs
  bool madePrivilegeFolder_ = false;
};
